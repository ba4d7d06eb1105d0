// The condition texts and name lists that TMDM builds from its lists.
#include "base/ascii.h"
#include "shared/condition_text.h"
#include "shared/tmdm.h"

namespace orv::shared {
namespace {

// The enumerators are the column numbers passed to Trimmed, counted from 0, so their order has to
// follow the columns of each list; a name put in the middle shifts those after it.
enum ExtField { kTypePlusExt, kExtensionType, kExtension };
enum AttackField { kFootprint, kAttackDescription };
enum AdField { kAdDescription, kAdFilename, kAdClickString };
enum BrField { kBrowserShort, kBrSearchEngine, kBrowserType };

// Not a hard limit: the length is tested before a name is added, so a chunk of 220 characters
// still takes one more name and its dot.
constexpr std::size_t kBrowserChunkChars = 220;
constexpr std::size_t kKnownChunkChars = 200;

}  // namespace

Result<std::string> TMDM::BuildBrowserFilter(std::string_view browser_type) {
  ORV_RETURN_IF_ERROR(LoadBrowserTypesTable());
  std::string pieces;
  std::string chunk;
  auto emit = [&] {
    if (!pieces.empty()) pieces += " or ";
    pieces += "(trim(BrowShort) $ \"";
    pieces += chunk;
    pieces += "\") ";
    chunk.clear();
  };
  for (std::size_t r = 0; r < brtypes_.RecordCount(); ++r) {
    if (!ascii::EqualsIgnoreCase(brtypes_.Trimmed(r, kBrowserType), ascii::Trim(browser_type)))
      continue;
    const std::string_view name = brtypes_.Trimmed(r, kBrowserShort);
    if (name.empty() || !FitsQuotedList(name)) continue;
    if (chunk.size() > kBrowserChunkChars) emit();
    chunk += name;
    chunk += '.';
  }
  // Runs with an empty chunk too, so a type without usable names still gives a complete
  // expression, where BuildAdFilter gives a blank.
  emit();
  return "(" + pieces + ")";
}

Result<std::string> TMDM::AttackFilterInclude() {
  ORV_RETURN_IF_ERROR(EnsureLoaded(attacks_, kServerAttacksList));
  std::string out = " ";
  bool any = false;
  for (std::size_t r = 0; r < attacks_.RecordCount(); ++r) {
    const std::string_view fp = attacks_.Trimmed(r, kFootprint);
    if (fp.empty()) continue;
    const std::optional<std::string> test = LikeTest("filename", fp, true, false, '"');
    if (!test) continue;
    // The first test opens the outer group as well as its own bracket: two footprints give ((t1)
    // or (t2)). The flag is needed because out starts with a blank and so is never empty.
    out += any ? " or (" : "((";
    out += *test;
    out += ")";
    any = true;
  }
  if (any) out += ") ";
  return out;
}

Result<std::string> TMDM::AttackFilterExclude() { return AttackFilterInclude(); }

Result<std::string> TMDM::BuildAdFilter(std::string_view prefix, std::string_view report_name) {
  ORV_RETURN_IF_ERROR(LoadAdViewTable());
  const int column =
      ascii::EqualsIgnoreCase(report_name, "Ad Clicks") ? kAdClickString : kAdFilename;
  std::string tests;
  for (std::size_t r = 0; r < adview_.RecordCount(); ++r) {
    const std::string_view value = adview_.Trimmed(r, column);
    if (value.empty()) continue;  // an empty value would match every file
    const std::optional<std::string> test = LikeTest("filename", value, true, true, '\'');
    if (!test) continue;
    tests += tests.empty() ? "(" : " or (";
    tests += *test;
    tests += ")";
  }
  // The prefix is added only past this point, so a list without usable values never leaves a
  // dangling "and" in the query.
  if (tests.empty()) return std::string(" ");
  std::string out = " ";
  out += prefix;
  out += " (";
  out += tests;
  out += ") ";
  return out;
}

// Each extension ends up between two dots: htm and asp give ".htm.asp.", and no usable rows give a
// lone ".". The extension list has to be loaded by the caller first, since this method reads the
// table as it stands.
std::string TMDM::ListForm(std::string_view type) const {
  std::string out = ".";
  for (std::size_t r = 0; r < exttypes_.RecordCount(); ++r) {
    if (!ExtRowMatches(r, type)) continue;
    const std::string_view ext = exttypes_.Trimmed(r, kExtension);
    if (ext.empty() || !FitsQuotedList(ext)) continue;
    out += ext;
    out += '.';
  }
  return out;
}

Result<std::string> TMDM::FileTypeFilter(std::string_view type, bool include, bool quote) {
  ORV_RETURN_IF_ERROR(EnsureExtTypes());
  if (!include) {
    list_form_ = true;
    std::string list = ListForm(type);
    return quote ? "\"" + list + "\"" : list;
  }
  const bool unknown = ascii::EqualsIgnoreCase(type, "unknown");
  std::string out;
  for (std::size_t r = 0; r < exttypes_.RecordCount(); ++r) {
    if (!ExtRowMatches(r, type)) continue;
    const std::string_view ext = exttypes_.Trimmed(r, kExtension);
    if (ext.empty() || !FitsQuotedList(ext)) continue;
    // The opening waits for the first usable extension, so a type with none gives an empty string
    // instead of an unclosed test.
    if (out.empty()) out = unknown ? " .not. (filetype $ \"" : " filetype $ \"";
    out += '.';
    out += ext;
    out += "          ";  // ten blanks: a padded ten-character filetype still matches
  }
  if (!out.empty()) out += unknown ? "\") " : "\"";
  return out;
}

Result<std::string> TMDM::FileFilterNotDocument() {
  Result<std::string> out = FileTypeFilter("document", false, true);
  // FileTypeFilter sets the flag, so it has to be cleared after the call; this happens when the
  // load fails as well.
  list_form_ = false;
  return out;
}

Result<std::string> TMDM::KnownFilter(std::string_view table) {
  ORV_RETURN_IF_ERROR(EnsureExtTypes());
  const std::string list = ListForm("unknown");
  std::string pieces;
  auto emit = [&](std::string_view chunk) {
    if (!pieces.empty()) pieces += " or ";
    pieces += " (trim(";
    pieces += table;
    pieces += ".filetype) $ \"";
    pieces += chunk;
    pieces += "\" ) ";
  };
  std::string_view rest = list;
  while (rest.size() >= kKnownChunkChars) {
    // The first "." at or after the 200th character ends the chunk; the next chunk starts with
    // that same ".". With no such "." before the end, the rest is the last chunk.
    const std::size_t dot = rest.find('.', kKnownChunkChars - 1);
    if (dot == std::string_view::npos || dot + 1 >= rest.size()) break;
    emit(rest.substr(0, dot + 1));
    // The dot stays in rest, so the next extension keeps its leading dot and can be found whole
    // within one chunk. With the dot at index 201, the chunk has 202 characters and rest moves on
    // by 201. The index is at least 199, so each pass shortens rest.
    rest.remove_prefix(dot);
  }
  emit(rest);
  return " (" + pieces + ")";
}

Result<std::string> TMDM::GetSpiderNames() {
  ORV_RETURN_IF_ERROR(LoadBrowserTypesTable());
  std::string out;
  for (std::size_t r = 0; r < brtypes_.RecordCount(); ++r) {
    if (!ascii::EqualsIgnoreCase(brtypes_.Trimmed(r, kBrowserType), "Spider")) continue;
    const std::string_view name = brtypes_.Trimmed(r, kBrowserShort);
    if (name.empty()) continue;
    out += '[';
    out += name;
    out += ']';
  }
  return out;
}

Result<std::string> TMDM::GetExtensionDots(std::string_view type) {
  ORV_RETURN_IF_ERROR(EnsureExtTypes());
  return ListForm(type);
}

Result<std::string> TMDM::GetPageTypeList() {
  ORV_RETURN_IF_ERROR(EnsureExtTypes());
  // Each list brings its own outer dots, so gif, htm and zip give ".gif..htm..zip."; a type
  // without extensions adds a single dot.
  return ListForm("image") + ListForm("document") + ListForm("file");
}

}  // namespace orv::shared
