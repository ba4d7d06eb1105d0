/*
 * Keeps what the engine hands over as copies in lists, and builds the condition texts the engine
 * asks for. The constructor picks two result table names, which the engine obtains through
 * GetResultTable and GetResultTable2; pages and sections are recorded with CSV copies of rows, and
 * DeleteResultTables drops both tables, at the latest in the destructor. SetPeriod has to come
 * before the date conditions are asked for, since BuildDateRangeFilter and BuildCompleteJoin read
 * what it stored.
 */
#include "reportserver/data/recording_reporter.h"

#include <filesystem>

#include "base/ascii.h"
#include "platform/foxpro/command_server.h"
#include "reportserver/data/query_pieces.h"
#include "reportserver/data/report_tables.h"
#include "shared/site_folders.h"

namespace orv::report {

namespace {

bool IsPlainName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!ascii::IsAlnum(c) && c != '_') return false;
  return true;
}

// Quotes inside a quoted field are doubled: a"b becomes "a""b". A field without special characters
// is returned unchanged.
std::string CsvField(std::string_view v) {
  if (v.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(v);
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::string RowsToCsv(const ResultRows& rows) {
  std::string out;
  for (std::size_t i = 0; i < rows.columns.size(); ++i) {
    if (i) out.push_back(',');
    out += CsvField(rows.columns[i]);
  }
  out.push_back('\n');
  for (const auto& row : rows.rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i) out.push_back(',');
      out += CsvField(CellText(row[i]));
    }
    out.push_back('\n');
  }
  return out;
}

Result<std::string> RecordingReporter::DatabaseFile(std::string_view base_folder,
                                                    std::string_view profile) {
  auto folders = shared::ResolveSiteFolders(std::filesystem::path(base_folder), profile);
  if (!folders.ok()) return folders.status();
  return folders->statistics.string();
}

RecordingReporter::RecordingReporter(std::string base_folder, std::string profile,
                                     std::function<bool(std::string_view)> is_known_table)
    : results_(DatabaseFile(base_folder, profile).value_or("")),
      is_known_table_(std::move(is_known_table)),
      result_table_(NewResultTableName()),
      result_table2_(NewResultTableName()) {
  // Moved here rather than in the initialiser list: request_ is initialised before results_, so
  // moving there would hand DatabaseFile emptied strings.
  request_.base_folder = std::move(base_folder);
  request_.profile = std::move(profile);
}

// In a destructor the call reaches this class's own DeleteResultTables, even if a derived class
// overrides it.
RecordingReporter::~RecordingReporter() { DeleteResultTables(); }

bool RecordingReporter::BuildReportPage(const PageRequest& page) {
  RecordedPage rec{.request = page, .has_data = totals_.has_data, .result_csv = {}};
  if (results_.IsOpen()) rec.result_csv = RowsToCsv(results_.Rows());
  pages_.push_back(std::move(rec));
  return true;
}

void RecordingReporter::WriteReportSection(const SectionRequest& section) {
  RecordedSection rec{.request = section, .daily_csv = {}};
  // The rows of the second result table are copied now, because the table is dropped later.
  if (!section.query) rec.daily_csv = TableCsv(result_table2_);
  sections_.push_back(std::move(rec));
  detail_.section_written = true;
}

void RecordingReporter::ResetReportLists(const ColumnLayout& layout) {
  layouts_given_.push_back(layout);
}

// One unknown name refuses the whole list. Empty names are skipped, so "Complete", "", "Hours"
// gives "Complete, Hours " with a blank at the end.
Result<std::string> RecordingReporter::BuildTableList(const std::vector<std::string_view>& tables) {
  std::string list;
  for (std::string_view t : tables) {
    if (t.empty()) continue;
    const bool known = IsPlainName(t) && (is_known_table_ ? is_known_table_(t) : IsReportTable(t));
    if (!known) return Status::Refused("no statistics table of that name: " + std::string(t));
    if (!list.empty()) list += ", ";
    list += std::string(t);
  }
  list += " ";
  return list;
}

SqlFragment RecordingReporter::BuildCompleteJoin(std::string_view prefix) {
  const QueryPieces& qp = request_.query_pieces;
  // The filter pieces follow a condition without a connecting word, so a filter that is not empty
  // has to bring its own "and" in front and a blank at its end.
  SqlFragment f(prefix);
  f.Append(qp[QueryPieces::kCompleteDateTimeRange]);
  f.Append(" and Complete.MyIndex = FilNames.MyIndex ");
  f.Append(qp[QueryPieces::kFileFilter]);
  f.Append("and Complete.IP = IP.IP ");
  f.Append(qp[QueryPieces::kIpFilter]);
  f.Append("and Complete.RefIndex = Referer.RefIndex ");
  f.Append(qp[QueryPieces::kRefererFilter]);
  return f;
}

void RecordingReporter::RunSummaryQuery(const SqlFragment&, std::string_view) {}

SqlFragment RecordingReporter::BuildDateRangeFilter(std::string_view table) {
  return DayRangeCondition(table, first_day_, last_day_);
}

void RecordingReporter::DeleteResultTables() {
  // The reader is closed first so that it does not hold a table open while the server drops it.
  results_.Close();
  // The command server made the tables and keeps the list of those it made; it drops them.
  std::error_code ec;
  const std::string file = DatabaseFile(request_.base_folder, request_.profile).value_or("");
  if (file.empty()) return;
  if (!std::filesystem::exists(file, ec)) return;  // a profile without a database has none
  foxpro::CommandServer server(foxpro::ServerOptions{.base_folder = request_.base_folder});
  if (!server.SetDefault(std::filesystem::path(file).parent_path().string()).ok()) return;
  for (const std::string& table : {result_table_, result_table2_}) {
    // A table that cannot be dropped is logged, and the other one is still tried.
    Status s = server.DropResultTable(table);
    if (!s.ok())
      log_.push_back("Error: the result table " + table + " was not deleted: " + s.message());
  }
}

void RecordingReporter::SendProgress(std::string_view text, int, int) {
  progress_.emplace_back(text);
}

void RecordingReporter::SetPeriod(std::int64_t first_day, std::int64_t last_day) {
  first_day_ = first_day;
  last_day_ = last_day;
  // The days are kept twice, as numbers for BuildDateRangeFilter and as texts in the pieces, and
  // must change together.
  request_.query_pieces.SetPeriod(first_day, last_day);
}

std::string RecordingReporter::TableCsv(std::string_view table) {
  // A separate source is opened so that results_ keeps the table and rows it has open.
  SqliteResultSource other(DatabaseFile(request_.base_folder, request_.profile).value_or(""));
  if (!other.Open(table).ok()) return {};
  return RowsToCsv(other.Rows());
}

}  // namespace orv::report
