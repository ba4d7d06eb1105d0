#pragma once
// ReporterServices: what the report data engine asks of the report page writer `TfrmReporter`.
//
// The page writer owns the engine: it creates one `TfrmDateTraffic` per report run, binds itself
// with SetReporter, fills the query pieces of the request and calls BuildReportData once per
// report. The engine calls back for the operations below and reads and sets the state of
// its four owners (request, paging, detail flags, totals). The page writer's own working (page
// format, charts, delivery) is not part of this interface. RecordingReporter (recording_reporter.h)
// is a plain implementation that records what the engine passes and reads the result tables as
// rows, for tests and for the command line.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "reportserver/data/query_pieces.h"
#include "reportserver/data/report_layouts.h"
#include "reportserver/data/result_source.h"
#include "reportserver/data/sql_fragment.h"

namespace orv::report {

// The charts of a page that the engine hands to the page writer.
enum class Chart : std::uint8_t { kNone, kDetail, kError, kDailyError, kErrorRequest };

// Arguments of BuildReportPage, in the order the page writer defines them.
struct PageRequest {
  std::string value_column{};  // the column the chart plots ("Hits", "Visits")
  std::string title{};         // report or chart name
  SqlFragment query{};         // not read by the page writer: the page is built from the result
  int page_option = 0;         // 0 or 1
  std::string bottom_title{};
  std::string left_title{};
  Chart chart = Chart::kNone;
  std::string chart_name{};
  std::string heading{};
};

// Arguments of WriteReportSection.
struct SectionRequest {
  std::optional<SqlFragment> query{};  // none: the second result table of the report is used
  std::string left_title{};
  std::string value_field{};
  std::string section_name{};  // report key followed by "Detail"
  Chart chart = Chart::kNone;
  std::string key_column{};
};

// Arguments of ResetReportLists: the column layout of the next page, each a ";"-separated list.
struct ColumnLayout {
  std::string heads{};
  std::string types{};
  int subtotal = 0;
  std::string total_columns{};
  std::string names{};
  std::string widths{};
  std::string alignments{};
  friend bool operator==(const ColumnLayout&, const ColumnLayout&) = default;
};

// The page writer's state that the engine reads or sets, split by owner.

// The request: filled by the page writer from the report request before a report runs; the
// engine reads it and writes only the report-name pieces of the query pieces.
struct ReportRequestState {
  QueryPieces query_pieces{};
  // Where the request runs: the base folder, the profile and the profile's SiteType.
  std::string base_folder{};
  std::string profile{};
  std::string site_type{};
  std::string record_limit = "50000";  // the record-count box; "All" stands for 50000
  bool unattended = false;             // scheduled run: errors go to the log
  bool referrer_info = false;          // the log carries referrers
  std::string funnel_name{};
  std::string chosen_user{};
  std::array<std::string, 4> parameter_selection{};
};

// The paging of table rows and of row groups, and the row limit of the charts.
struct PagingState {
  std::int64_t page_start = 1;
  std::int64_t page_size = 50;
  std::int64_t group_start = 1;
  std::int64_t group_end = 50;
  int chart_row_limit = 2000;
};

// The detail flags: set by the engine per report, read by the table writers (how rows link to
// detail reports, which sections the page gets, the lookups and lists of the current query).
struct DetailFlags {
  std::string from_list{};  // table list of the current query
  std::string detail_field = "Filename";
  bool show_detail = true;
  bool show_detail2 = true;  // the second detail flag
  bool use_groups = false;
  bool busy = false;
  bool report_from_query = false;
  std::string extra_heading{};
  std::string value_lookup_text{};
  bool value_lookup_flag1 = false;
  bool value_lookup_flag2 = false;
  std::string display_text{};
  bool single_section = false;
  bool section_written = false;
  bool explicit_columns = false;
  int detail_counter = 0;
  bool bandwidth_series = true;  // the hourly bandwidth series of the activity charts
  bool conversion_page = false;
  bool crosstab_display = false;
  std::string pending_list{};  // ";"-separated, taken by NextListItem
  std::string key_column_list{};
  std::array<std::string, 5> par_trans{};
  std::array<std::string, 5> par_name{};
  // The colour (of the page writer's colour list) that the engine gives the series of the error
  // charts before a report's queries; none: the chart's own.
  std::optional<std::uint32_t> error_series_colour{};
};

// The totals that the query runner leaves for the page.
struct ReportTotals {
  bool has_data = true;
  std::array<double, 8> comparison_totals{};
  double comparison_sum = 0;
};

class ReporterServices {
 public:
  virtual ~ReporterServices() = default;

  // Writes the page of the current result; true when a page was written.
  virtual bool BuildReportPage(const PageRequest& page) = 0;
  // Writes one detail section of the current report.
  virtual void WriteReportSection(const SectionRequest& section) = 0;
  // Clears the report lists and totals and takes the column layout of the next page.
  virtual void ResetReportLists(const ColumnLayout& layout) = 0;
  // The FROM list of up to six tables of the profile's Data folder (empty names skipped), each
  // name checked against the table catalogue; Refused for a name that is no statistics table.
  virtual Result<std::string> BuildTableList(const std::vector<std::string_view>& tables) = 0;
  // The prefix, the date-time range and the Complete joins with the profile filters; empty when
  // only the prefix would remain.
  virtual SqlFragment BuildCompleteJoin(std::string_view prefix) = 0;
  // Takes the from-and-where text and select list of the page's summary line; clears the totals.
  virtual void RunSummaryQuery(const SqlFragment& from_where, std::string_view select_list) = 0;
  // " (<table>.DDate >= ...) .and. (<table>.DDate <= ...)" for the report period.
  virtual SqlFragment BuildDateRangeFilter(std::string_view table) = 0;
  // Names of the first and second result table of this request; unique to the request.
  virtual std::string GetResultTable() = 0;
  virtual std::string GetResultTable2() = 0;
  // Deletes both result tables of this request (before a report runs and when it is done).
  virtual void DeleteResultTables() = 0;
  virtual void SendProgress(std::string_view text, int a, int b) = 0;
  // The column heads with the streaming words for a streaming-media profile.
  virtual std::string StreamingCaption(std::string_view heads) = 0;
  virtual std::uint32_t GetChartColour(int index) = 0;
  // The log of an unattended run.
  virtual void Log(std::string_view line) = 0;

  virtual ReportRequestState& Request() = 0;
  virtual PagingState& Paging() = 0;
  virtual DetailFlags& Detail() = 0;
  virtual ReportTotals& Totals() = 0;
  // The report layouts of the report data module (`TDM3`).
  virtual ReportLayouts& Layouts() = 0;
  // The result source of the report data module: the rows of the current result table.
  virtual ResultSource& Results() = 0;
};

}  // namespace orv::report
