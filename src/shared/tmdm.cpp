/*
 * Holds small look-up tables in memory and answers searches on them by key or by text found inside
 * a longer text. Load reads one table from a tab-separated list under the base folder, then builds
 * what its look-ups rely on: a sort order, a key index or lower-case needles. Indexes and needles
 * refer to table rows by number, so they must be rebuilt or cleared along with the rows.
 * GetCategory and FindAdDescription load their table when needed, while the const look-ups just
 * search what is already loaded.
 */
#include "shared/tmdm.h"

#include "base/ascii.h"
#include "platform/paths/paths.h"

namespace orv::shared {
namespace {

using K = FieldKind;

// Field positions, in the order of the definitions below.
enum CountryField { kCountryCode, kCountryName, kRegion };
// These values are positions in the field lists of the constructor. A field added or moved there
// needs the same change here, or reads by position take the wrong column.
enum ExtField { kTypePlusExt, kExtensionType, kExtension };
enum CategoryField { kCategoryIndex, kCategoryName, kInclude, kExclude, kAcceptable };
enum AttackField { kFootprint, kAttackDescription };
enum AdField { kAdDescription, kAdFilename, kAdClickString };
enum BrField { kBrowserShort, kBrSearchEngine, kBrowserType };

}  // namespace

// Defines the fields of the tables and reads no file; rows arrive with Load.
TMDM::TMDM()
    : country_(
          "TableCountry",
          {{"CountryCode", K::kText, 8}, {"CountryName", K::kText, 30}, {"Region", K::kText, 15}}),
      search_("TableSearch", {{"Engine", K::kText, 15},
                              {"ID", K::kText, 15},
                              {"Indicator1", K::kText, 15},
                              {"Indicator2", K::kText, 15},
                              {"Indicator3", K::kText, 15},
                              {"URL", K::kText, 180},
                              {"ShowRank", K::kLogical, 0},
                              {"RankRecog", K::kText, 80},
                              {"ResLeft", K::kText, 30},
                              {"ResRight", K::kText, 30},
                              {"RecogPPC", K::kText, 80}}),
      exttypes_("TableExttypes", {{"TypePlusExt", K::kText, 20},
                                  {"ExtensionType", K::kText, 10},
                                  {"Extension", K::kText, 10}}),
      category_("TableCategory", {{"CategoryIndex", K::kInteger, 0},
                                  {"CategoryName", K::kText, 25},
                                  {"Include", K::kText, 1200},
                                  {"Exclude", K::kText, 1200},
                                  {"Acceptable", K::kLogical, 0}}),
      attacks_("TableServerAttacks", {{"Footprint", K::kText, 30}, {"Description", K::kText, 50}}),
      adview_("TableAdView", {{"Description", K::kText, 40},
                              {"Filename", K::kText, 50},
                              {"ClickString", K::kText, 50}}),
      brtypes_("TableBrTypes", {{"BrowserShort", K::kText, 40},
                                {"SearchEngine", K::kText, 40},
                                {"BrowserType", K::kText, 30}}),
      format_("TableFormat", {{"LogFileFormat", K::kText, 50},
                              {"Traffic", K::kLogical, 0},
                              {"Proxy", K::kLogical, 0},
                              {"Media", K::kLogical, 0},
                              {"LogFileFields", K::kText, 36},
                              {"DateFormat", K::kText, 12},
                              {"Separator", K::kText, 3},
                              {"HomePage", K::kText, 50}}) {}

// Delegates so that the tables are defined in one place. A delegating constructor can have no
// other initialiser, hence the assignment in the body.
TMDM::TMDM(std::filesystem::path base_folder) : TMDM() { base_ = std::move(base_folder); }

// ---- loading ----

Status TMDM::Load(MemTable& table, std::string_view list_path) {
  // Closed first, so when the path cannot be resolved the old rows are gone and the next
  // EnsureLoaded tries again.
  table.Close();
  Result<std::filesystem::path> file = paths::Resolve(base_, list_path);
  if (!file.ok()) return file.status();
  ORV_RETURN_IF_ERROR(table.LoadFromFile(*file, '\t'));
  // The member passed in is recognised by its address, as the work after reading differs from
  // table to table.
  if (&table == &exttypes_) exttypes_.SortBy(kTypePlusExt, false);
  if (&table == &category_) category_.SortBy(kAcceptable, true);
  // What follows stores row numbers, so a sort added for one of these tables would have to run
  // before this point.
  if (&table == &country_) IndexCountries();
  if (&table == &brtypes_) IndexBrowserTypes();
  if (&table == &adview_ || &table == &attacks_) FoldNeedles();
  return Status::Ok();
}

// An active table is not read again, so a changed list file takes effect just after CloseTables or
// a direct Load.
Status TMDM::EnsureLoaded(MemTable& table, std::string_view list_path) {
  return table.active() ? Status::Ok() : Load(table, list_path);
}

// Cleared first so that no row number of an earlier load survives. Codes go in trimmed, as
// FindCountry trims the code it looks for.
void TMDM::IndexCountries() {
  country_index_.Clear();
  for (std::size_t r = 0; r < country_.RecordCount(); ++r)
    country_index_.Add(country_.Trimmed(r, kCountryCode), r);
}

void TMDM::IndexBrowserTypes() {
  brtypes_index_.Clear();
  for (std::size_t r = 0; r < brtypes_.RecordCount(); ++r)
    brtypes_index_.Add(brtypes_.Trimmed(r, kBrowserShort), r);
}

namespace {

// Byte pairs hashed into 4096 bits: a needle can only occur in a text that holds all its pairs.
constexpr std::size_t kPairBits = 4096;
// The unsigned casts keep bytes above 127 from turning negative. "ad" gives 97 * 31 + 100 = 3107.
// Other pairs can share a value ("c&" is 3107 too), which costs an extra search but never hides a
// match.
constexpr std::uint16_t PairHash(char a, char b) {
  return static_cast<std::uint16_t>(
      (static_cast<unsigned char>(a) * 31u + static_cast<unsigned char>(b)) % kPairBits);
}
// Limits the stack space FindNeedle takes. Longer texts use its slower branch, which gives the
// same kind of answer.
constexpr std::size_t kFoldBuffer = 2048;

}  // namespace

// Pairs are taken from the folded text, because FindNeedle hashes folded text as well. A needle of
// one character has no pairs. The row leads from a match back to its table record.
TMDM::Needle TMDM::MakeNeedle(std::string_view text, std::size_t row) {
  Needle n;
  n.folded = ascii::Lower(text);
  for (std::size_t i = 0; i + 1 < n.folded.size(); ++i)
    n.pairs.push_back(PairHash(n.folded[i], n.folded[i + 1]));
  n.row = row;
  return n;
}

// The first needle that occurs in text without regard to case, or nullptr. No allocation: the
// text is folded into a stack buffer (a longer text is searched folding as it goes).
const TMDM::Needle* TMDM::FindNeedle(const std::vector<Needle>& needles,
                                     std::string_view text) noexcept {
  if (needles.empty()) return nullptr;
  if (text.size() > kFoldBuffer) {
    // Needles are tried in list order here as below, so the first one in the list wins, not the
    // one that occurs earliest in the text.
    for (const Needle& n : needles)
      if (ascii::FindIgnoreCase(text, n.folded) != std::string_view::npos) return &n;
    return nullptr;
  }
  char buf[kFoldBuffer];
  std::uint64_t present[kPairBits / 64] = {};
  for (std::size_t i = 0; i < text.size(); ++i) {
    buf[i] = ascii::ToLower(text[i]);
    if (i > 0) {
      const std::uint16_t h = PairHash(buf[i - 1], buf[i]);
      // One bit for each hash value: 3107 is bit 35 of word 48.
      present[h / 64] |= std::uint64_t{1} << (h % 64);
    }
  }
  const std::string_view folded(buf, text.size());
  for (const Needle& n : needles) {
    // A needle longer than the text is ruled out at once. One without pairs passes this filter and
    // is decided by the search below.
    bool possible = n.folded.size() <= folded.size();
    for (std::size_t k = 0; possible && k < n.pairs.size(); ++k)
      possible = (present[n.pairs[k] / 64] >> (n.pairs[k] % 64)) & 1u;
    // Having all pairs is necessary but not enough: "ab bc" holds both pairs of "abc" without
    // containing it, so the real search decides.
    if (possible && folded.find(n.folded) != std::string_view::npos) return &n;
  }
  return nullptr;
}

// Rebuilds both lists whichever of the two tables was just loaded. Blank cells are skipped because
// an empty needle would be found in every text. An ad row can give two needles, file name before
// click string.
void TMDM::FoldNeedles() {
  ad_needles_.clear();
  for (std::size_t r = 0; r < adview_.RecordCount(); ++r)
    for (int f : {kAdFilename, kAdClickString})
      if (const std::string_view v = adview_.Trimmed(r, f); !v.empty())
        ad_needles_.push_back(MakeNeedle(v, r));
  attack_needles_.clear();
  for (std::size_t r = 0; r < attacks_.RecordCount(); ++r)
    if (const std::string_view v = attacks_.Trimmed(r, kFootprint); !v.empty())
      attack_needles_.push_back(MakeNeedle(v, r));
}

// Stops at the first list that fails; those before it stay loaded and those after it are not
// touched. The extension types are not part of this set.
Status TMDM::LoadLookupTables() {
  list_form_ = false;
  ORV_RETURN_IF_ERROR(LoadCountryTable());
  ORV_RETURN_IF_ERROR(LoadSearchEngineTable());
  ORV_RETURN_IF_ERROR(LoadCategoryTable());
  ORV_RETURN_IF_ERROR(LoadServerAttacksTable());
  ORV_RETURN_IF_ERROR(LoadAdViewTable());
  return LoadBrowserTypesTable();
}

Status TMDM::LoadCountryTable() { return Load(country_, kCountryList); }
Status TMDM::LoadSearchEngineTable() { return Load(search_, kSearchEngineList); }
Status TMDM::LoadExtTypesTable() { return Load(exttypes_, kExtTypesList); }
Status TMDM::LoadCategoryTable() { return Load(category_, kCategoryList); }
Status TMDM::LoadServerAttacksTable() { return Load(attacks_, kServerAttacksList); }
Status TMDM::LoadAdViewTable() { return Load(adview_, kAdViewList); }
Status TMDM::LoadBrowserTypesTable() { return Load(brtypes_, kBrTypesList); }

// Needles and indexes go together with the rows. A needle left behind would make
// FindAttackDescription read a row that is no longer there.
void TMDM::CloseTables() {
  ad_needles_.clear();
  attack_needles_.clear();
  for (MemTable* t :
       {&country_, &search_, &exttypes_, &category_, &attacks_, &adview_, &brtypes_, &format_})
    t->Close();
  country_index_.Clear();
  brtypes_index_.Clear();
}

// ---- look-ups that load ----

Result<CategoryInfo> TMDM::GetCategory(std::int64_t index) {
  ORV_RETURN_IF_ERROR(EnsureLoaded(category_, kCategoryList));
  // Scans in the order left by the sort on Acceptable in Load, so if an index occurs twice, the
  // first row in that order answers.
  for (std::size_t r = 0; r < category_.RecordCount(); ++r) {
    if (category_.Integer(r, kCategoryIndex) == index)
      return CategoryInfo{std::string(category_.Trimmed(r, kCategoryName)),
                          category_.Logical(r, kAcceptable)};
  }
  // An unknown index gives a default CategoryInfo and not an error; errors come just from loading.
  return CategoryInfo{};
}

// Tries rows and fields in the same order as FoldNeedles, but reads the table itself. Empty text
// means no match or a matching row with a blank description.
Result<std::string> TMDM::FindAdDescription(std::string_view text) {
  ORV_RETURN_IF_ERROR(EnsureLoaded(adview_, kAdViewList));
  for (std::size_t r = 0; r < adview_.RecordCount(); ++r) {
    for (int f : {kAdFilename, kAdClickString}) {
      const std::string_view v = adview_.Trimmed(r, f);
      if (!v.empty() && ascii::FindIgnoreCase(text, v) != std::string_view::npos)
        return std::string(adview_.Trimmed(r, kAdDescription));
    }
  }
  return std::string();
}

// "unknown" in any letter case accepts every row, so GetExtensionList then returns the extensions
// of all types.
bool TMDM::ExtRowMatches(std::size_t row, std::string_view type) const {
  return ascii::EqualsIgnoreCase(type, "unknown") ||
         ascii::EqualsIgnoreCase(exttypes_.Trimmed(row, kExtensionType), ascii::Trim(type));
}

Result<std::string> TMDM::GetExtensionList(std::string_view type) {
  ORV_RETURN_IF_ERROR(EnsureExtTypes());
  std::string out;
  for (std::size_t r = 0; r < exttypes_.RecordCount(); ++r) {
    if (!ExtRowMatches(r, type)) continue;
    out += exttypes_.Trimmed(r, kExtension);
    out += "\r\n";
  }
  // Removes the line end after the last entry, so two rows give "gif\r\njpg".
  return std::string(ascii::Trim(out));
}

// ---- look-ups by key ----

std::int64_t TMDM::FindCountry(std::string_view code) const noexcept {
  return country_index_.Find(ascii::Trim(code));
}

// A code that is not in the index gives "Unknown", while a listed country with a blank region
// gives empty text. The view points into the table, so it must not be kept across a reload or
// CloseTables.
std::string_view TMDM::RegionOf(std::string_view code) const noexcept {
  const std::int64_t row = FindCountry(code);
  if (row < 0) return "Unknown";
  return country_.Trimmed(static_cast<std::size_t>(row), kRegion);
}

std::int64_t TMDM::FindBrowserType(std::string_view browser_short) const noexcept {
  return brtypes_index_.Find(ascii::Trim(browser_short));
}

// Loads nothing: until the ad list has been loaded there are no needles and the answer is false.
bool TMDM::IsAdFile(std::string_view text) const noexcept {
  return FindNeedle(ad_needles_, text) != nullptr;
}

// The first matching footprint in table order gives the description. No match and a blank
// description both read as empty, and the view lasts just as long as the loaded rows.
std::string_view TMDM::FindAttackDescription(std::string_view file_name) const noexcept {
  const Needle* n = FindNeedle(attack_needles_, file_name);
  return n == nullptr ? std::string_view() : attacks_.Trimmed(n->row, kAttackDescription);
}

}  // namespace orv::shared
