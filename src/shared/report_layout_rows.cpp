/*
 * Parses a sectioned text of report layouts into records and fills an empty reports table with the
 * shipped ones. ParseReportLayouts starts a record at each [name] line and passes every key =
 * value line below it to ReadKey, which stores the value in the latest record; ReadColumns spreads
 * the columns key over five parallel lists. The first bad line ends the parse with its line
 * number. InstallReportLayouts parses the shipped text in full before it appends a record, so a
 * text that does not parse adds nothing.
 */
#include "shared/report_layout_rows.h"

#include <charconv>

#include "base/ascii.h"
#include "platform/xbase/table.h"
#include "shared/datamain_catalogue.h"
#include "shared/report_layouts_data.h"

namespace orv::shared {

namespace {

// Each piece is trimmed, and empty pieces are kept so that positions still count: "a::n" gives
// "a", "" and "n". At the last piece, at is npos and substr takes all that is left.
std::vector<std::string_view> SplitOn(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t at = text.find(separator);
    parts.push_back(ascii::Trim(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The caller says whether the item is the first, since an empty list does not show it: an empty
// first item followed by "r" must give ";r", or "r" would move to the first column.
void AppendItem(std::string& list, std::string_view item, bool first) {
  if (!first) list += ';';
  list += item;
}

Status ReadColumns(std::string_view value, ReportLayoutRecord& row) {
  bool first = true;
  // Each column adds exactly one item to all five lists, so the same position means the same
  // column in each. "page:Page|hits:Hits:n:r:10" gives names "page;hits", heads "Page;Hits", types
  // "c;n", alignments ";r" and widths ";10".
  for (std::string_view column : SplitOn(value, '|')) {
    const std::vector<std::string_view> parts = SplitOn(column, ':');
    if (parts.size() < 2 || parts.size() > 5 || parts[0].empty())
      return Status::Invalid("a column is field:head[:type[:alignment[:width]]], not \"" +
                             std::string(column) + "\"");
    AppendItem(row.col_names, parts[0], first);
    AppendItem(row.col_head, parts[1], first);
    // A type left out or left empty becomes "c"; alignment and width stay empty instead.
    AppendItem(row.col_types, parts.size() > 2 && !parts[2].empty() ? parts[2] : "c", first);
    AppendItem(row.col_align, parts.size() > 3 ? parts[3] : "", first);
    AppendItem(row.col_widths, parts.size() > 4 ? parts[4] : "", first);
    first = false;
  }
  return Status::Ok();
}

// The words are matched without case, and any other value, an empty one included, is an error
// instead of counting as false.
Result<bool> ReadFlag(std::string_view value) {
  if (value == "1" || ascii::EqualsIgnoreCase(value, "yes")) return true;
  if (value == "0" || ascii::EqualsIgnoreCase(value, "no")) return false;
  return Status::Invalid("a flag is 1 or 0, not \"" + std::string(value) + "\"");
}

// The tables pair a key with a pointer to the member it fills, so a new plain key needs only a new
// entry. Keys are compared exactly, in lower case; only "columns" fills more than one member.
Status ReadKey(std::string_view key, std::string_view value, ReportLayoutRecord& row) {
  struct TextKey {
    std::string_view name;
    std::string ReportLayoutRecord::*field;
  };
  static constexpr TextKey kTexts[] = {
      {"descript", &ReportLayoutRecord::descript},
      {"hits desc", &ReportLayoutRecord::hits_desc},
      {"left title", &ReportLayoutRecord::left_title},
      {"bottom title", &ReportLayoutRecord::bot_title},
      {"total columns", &ReportLayoutRecord::tot_columns},
      {"detail on", &ReportLayoutRecord::detail_on},
  };
  struct FlagKey {
    std::string_view name;
    bool ReportLayoutRecord::*field;
  };
  static constexpr FlagKey kFlags[] = {
      {"show as norm", &ReportLayoutRecord::show_as_norm},
      {"subtotal", &ReportLayoutRecord::sub_total},
      {"show detail", &ReportLayoutRecord::show_detrep},
      {"use groups", &ReportLayoutRecord::busegroups},
  };
  struct CountKey {
    std::string_view name;
    int ReportLayoutRecord::*field;
  };
  static constexpr CountKey kCounts[] = {
      {"graph count", &ReportLayoutRecord::graph_count},
      {"table count", &ReportLayoutRecord::table_count},
      {"sub-table count", &ReportLayoutRecord::tab_sub_cnt},
  };
  if (key == "columns") return ReadColumns(value, row);
  for (const CountKey& k : kCounts)
    if (key == k.name) {
      int n = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // Checking end refuses trailing text such as "12x"; ec covers an empty value and a number
      // too large for int.
      if (ec != std::errc() || end != value.data() + value.size() || n < 0)
        return Status::Invalid("a row count is a whole number from 0, not \"" + std::string(value) +
                               "\"");
      row.*k.field = n;
      return Status::Ok();
    }
  for (const TextKey& k : kTexts)
    if (key == k.name) {
      row.*k.field = std::string(value);
      return Status::Ok();
    }
  for (const FlagKey& k : kFlags)
    if (key == k.name) {
      Result<bool> flag = ReadFlag(value);
      if (!flag.ok()) return flag.status();
      row.*k.field = *flag;
      return Status::Ok();
    }
  // An unknown key is an error, so a misspelt one stops the parse instead of leaving its member at
  // the default unnoticed.
  return Status::Invalid("no such key \"" + std::string(key) + "\"");
}

}  // namespace

Result<std::vector<ReportLayoutRecord>> ParseReportLayouts(std::string_view text) {
  std::vector<ReportLayoutRecord> rows;
  int line_number = 0;
  for (std::string_view line : SplitOn(text, '\n')) {
    // Counted before blank lines and comments are passed over, so the number in a message matches
    // the line in the text.
    ++line_number;
    const auto fail = [&](const Status& s) {
      return Status::Invalid("report layouts, line " + std::to_string(line_number) + ": " +
                             s.message());
    };
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // The shortest name line is "[a]", three characters; "[]" is refused.
      if (line.back() != ']' || line.size() < 3)
        return fail(Status::Invalid("a report name is written [name]"));
      // Only the name is set here; members whose keys never follow keep the record's defaults. A
      // repeated name starts another record and does not reopen the earlier one.
      rows.push_back({.emfname = std::string(ascii::Trim(line.substr(1, line.size() - 2)))});
      continue;
    }
    // The first "=" ends the key, so a value may itself contain "=".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail(Status::Invalid("a line is key = value"));
    // ReadKey writes into rows.back(), which needs a record to exist.
    if (rows.empty()) return fail(Status::Invalid("a key before the first [report name]"));
    Status s =
        ReadKey(ascii::Trim(line.substr(0, eq)), ascii::Trim(line.substr(eq + 1)), rows.back());
    if (!s.ok()) return fail(s);
  }
  return rows;
}

Result<std::vector<ReportLayoutRecord>> ShippedReportLayouts() {
  return ParseReportLayouts(detail::kReportLayouts);
}

Result<int> InstallReportLayouts(xbase::Database& datamain) {
  auto table = xbase::Table::Open(datamain, kReportsTable);
  if (!table.ok()) return table.status();
  xbase::Table& t = **table;
  auto count = t.RecordCount();
  if (!count.ok()) return count.status();
  int added = 0;
  // Any existing row, whatever its report, means nothing is added, so an installation's own
  // layouts are left as they are and the result is 0.
  if (*count == 0) {
    Result<std::vector<ReportLayoutRecord>> rows = ShippedReportLayouts();
    if (!rows.ok()) return rows.status();
    for (const ReportLayoutRecord& row : *rows) {
      ORV_RETURN_IF_ERROR(t.Append());
      // Pointers to the record's strings spare a copy of each; they are used only within this pass
      // of the loop, while row exists.
      const std::pair<std::string_view, const std::string*> texts[] = {
          {"EMFNAME", &row.emfname},        {"DESCRIPT", &row.descript},
          {"HITSDESC", &row.hits_desc},     {"LEFTTITLE", &row.left_title},
          {"BOTTITLE", &row.bot_title},     {"COLHEAD", &row.col_head},
          {"COLTYPES", &row.col_types},     {"COLALIGN", &row.col_align},
          {"COLWIDTHS", &row.col_widths},   {"COLNAMES", &row.col_names},
          {"TOTCOLUMNS", &row.tot_columns}, {"DETAILON", &row.detail_on},
      };
      for (const auto& [field, value] : texts) ORV_RETURN_IF_ERROR(t.SetString(field, *value));
      ORV_RETURN_IF_ERROR(t.SetBool("SHOWASNORM", row.show_as_norm));
      ORV_RETURN_IF_ERROR(t.SetBool("SUBTOTAL", row.sub_total));
      ORV_RETURN_IF_ERROR(t.SetBool("SHOWDETREP", row.show_detrep));
      ORV_RETURN_IF_ERROR(t.SetBool("BUSEGROUPS", row.busegroups));
      ORV_RETURN_IF_ERROR(t.SetInt("GRAPHCOUNT", row.graph_count));
      ORV_RETURN_IF_ERROR(t.SetInt("TABLECOUNT", row.table_count));
      ORV_RETURN_IF_ERROR(t.SetInt("TABSUBCNT", row.tab_sub_cnt));
      // The fields must be set between Append, which begins the new record, and Post, which stores
      // it; added counts a record only once Post has succeeded.
      ORV_RETURN_IF_ERROR(t.Post());
      ++added;
    }
  }
  // The table is closed explicitly so that an error in closing reaches the caller instead of a
  // count of added rows.
  ORV_RETURN_IF_ERROR(t.Close());
  return added;
}

}  // namespace orv::shared
