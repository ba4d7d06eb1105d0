/*
 * Opens the per-site tables on demand and keeps two sets of language rows sorted in memory. Table
 * picks the language or the profile database, which must have been set before, and caches the
 * opened table in its slot. CloseTables empties the profile slots but leaves the language
 * originals open until destruction. Post normalises a row before placing it by key, and Find
 * relies on that order for its binary search.
 */
#include "reportserver/data/tdm2.h"

#include <algorithm>

#include "base/ascii.h"

namespace orv::report {

namespace {

// Indexed by the enum value, so the order must follow the Tdm2Table enumerators.
constexpr std::string_view kNames[] = {
    "AuthUser",  "Content",    "sWatch",   "IPMain",     "IP",      "Complete",  "Campaign",
    "transtype", "Conversion", "Filnames", "srcphrases", "ranking", "Lang1Orig", "Lang2Orig"};

void Cut(std::string& s, std::size_t width) {
  if (s.size() > width) s.resize(width);
}

void EmptyToMark(std::string& s) {
  if (ascii::Trim(s).empty()) s = "(Empty)";
}

bool LessNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = ascii::ToLower(a[i]);
    const char y = ascii::ToLower(b[i]);
    // Compared as unsigned bytes, so characters above 127 sort after ASCII whether or not char is
    // signed.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  // With an equal beginning the shorter text comes first: "ab" sorts before "ABC".
  return a.size() < b.size();
}

std::vector<xbase::FieldDef> LangFields(bool first) {
  using namespace xbase;
  if (first)
    return {CharField("SUBLINK", 60), IntegerField("NUM"),     CharField("DESCRIPT", 100),
            MemoField("COMMENT"),     MemoField("DEFINITION"), MemoField("TIPS")};
  return {CharField("SUBLINK", 60), IntegerField("NUM"), CharField("DESCRIPT", 100),
          CharField("NWDESCRIPT", 100), MemoField("GLOSSARY")};
}

}  // namespace

std::string_view Tdm2TableName(Tdm2Table t) { return kNames[static_cast<std::size_t>(t)]; }

std::vector<xbase::TableDef> Tdm2TableDefs() {
  using namespace xbase;
  return {
      TableDef("Campaign", {CharField("NAME", 30), CharField("CAMPTYPE", 30),
                            CharField("TRACKBY", 100), NumericField("COST", 18, 4)}),
      TableDef("Lang1Orig", LangFields(true),
               {TagDef{.name = "SUBLINK",
                       .expression = "UPPER(SUBLINK)",
                       .descending = false,
                       .parts = {}}}),
      TableDef("Lang2Orig", LangFields(false),
               {TagDef{.name = "SUBLINK",
                       .expression = "UPPER(SUBLINK)",
                       .descending = false,
                       .parts = {}}}),
  };
}

// Cutting comes before marking, since a cut can leave only blanks: a descript of 100 blanks
// followed by "x" is cut to blanks and then becomes "(Empty)".
void TableLang1BeforePost(Lang1Row& row) {
  Cut(row.sub_link, 60);
  Cut(row.descript, 100);
  Cut(row.comment, 1000);
  Cut(row.definition, 3000);
  Cut(row.tips, 3000);
  EmptyToMark(row.descript);
  EmptyToMark(row.comment);
}

void TableLang2BeforePost(Lang2Row& row) {
  Cut(row.sub_link, 60);
  Cut(row.descript, 100);
  Cut(row.nw_descript, 100);
  Cut(row.glossary, 1000);
  EmptyToMark(row.descript);
  EmptyToMark(row.nw_descript);
}

template <typename Row>
Status LanguageTable<Row>::Post(Row row) {
  if (!active_) return Status::Invalid("the language table is not active");
  // The key is cut here, before the search, so keys that agree in their first 60 bytes, case
  // aside, share one row.
  if constexpr (std::is_same_v<Row, Lang1Row>)
    TableLang1BeforePost(row);
  else
    TableLang2BeforePost(row);
  auto it = std::lower_bound(
      rows_.begin(), rows_.end(), row.sub_link,
      [](const Row& r, const std::string& key) { return LessNoCase(r.sub_link, key); });
  // lower_bound gives the first row not less than the key, which may be a different one, hence the
  // equality test. A match is replaced whole, so the last post wins; otherwise inserting at this
  // position keeps the order.
  if (it != rows_.end() && ascii::EqualsIgnoreCase(it->sub_link, row.sub_link))
    *it = std::move(row);
  else
    rows_.insert(it, std::move(row));
  return Status::Ok();
}

template <typename Row>
const Row* LanguageTable<Row>::Find(std::string_view sub_link) const {
  auto it = std::lower_bound(
      rows_.begin(), rows_.end(), sub_link,
      [](const Row& r, std::string_view key) { return LessNoCase(r.sub_link, key); });
  // The pointer leads into the table's own rows; a later Post with the same key overwrites what it
  // shows.
  if (it != rows_.end() && ascii::EqualsIgnoreCase(it->sub_link, sub_link)) return &*it;
  return nullptr;
}

// The member templates are defined in this source file, so another row type would need its own
// instantiation here.
template class LanguageTable<Lang1Row>;
template class LanguageTable<Lang2Row>;

TDM2::~TDM2() {
  lang1_.Close();
  lang2_.Close();
  CloseTables().IgnoreOnPurpose();  // destruction: nothing is left to report to
  // CloseTables skips the language originals, so this loop closes those still open.
  for (auto& t : tables_)
    if (t) t->Close().IgnoreOnPurpose();  // the same, for the language originals
}

// A new database affects only tables opened afterwards; a cached table is still returned from its
// slot.
void TDM2::SetDataDatabase(xbase::Database* db) { data_ = db; }
void TDM2::SetOrigDatabase(xbase::Database* db) { orig_ = db; }

Result<xbase::Table*> TDM2::Table(Tdm2Table t) {
  auto& slot = tables_[static_cast<std::size_t>(t)];
  if (slot) return slot.get();
  const bool orig = t == Tdm2Table::kOrig1 || t == Tdm2Table::kOrig2;
  xbase::Database* db = orig ? orig_ : data_;
  if (db == nullptr)
    return Status::Invalid(std::string("the ") + (orig ? "language" : "profile") +
                           " database of the per-site data module is not set");
  auto opened = xbase::Table::Open(*db, Tdm2TableName(t));
  if (!opened.ok()) return opened.status();
  // Filled only on success, so a failed open is tried again on the next call. The slot owns the
  // table: for a profile table the returned pointer is dead after CloseTables.
  slot = std::move(*opened);
  return slot.get();
}

bool TDM2::IsOpen(Tdm2Table t) const { return tables_[static_cast<std::size_t>(t)] != nullptr; }

Status TDM2::CloseTables() {
  Status first = Status::Ok();
  for (std::size_t i = 0; i < kCount; ++i) {
    const auto t = static_cast<Tdm2Table>(i);
    if (t == Tdm2Table::kOrig1 || t == Tdm2Table::kOrig2 || !tables_[i]) continue;
    Status s = tables_[i]->Close();
    // Keeps the first failure but goes on closing the rest. The slot is emptied even when closing
    // failed, so the next Table call opens the table anew.
    if (!s.ok() && first.ok()) first = s;
    tables_[i].reset();
  }
  lang1_.Close();
  lang2_.Close();
  return first;
}

}  // namespace orv::report
