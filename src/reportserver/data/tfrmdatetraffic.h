#pragma once
// TfrmDateTraffic: the report data engine. It turns one report request into queries over the
// statistics tables of one profile, has the command server run them into the request's result
// tables and hands the result to the page writer (ReporterServices).
//
// The page writer creates one engine per report run, binds itself with SetReporter and calls
// BuildReportData once per report. BuildReportData resets every piece in its prologue, so no state
// passes from one report to the next. The outcome of a report is the page writer's page and the
// engine's ErrorText: every failing step appends its message there ("Error: ...<BR>"), nothing is
// dropped silently. Not thread-safe; one engine serves one request at a time.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "reportserver/data/query_server.h"
#include "reportserver/data/report_catalogue.h"
#include "reportserver/data/reporter_services.h"
#include "reportserver/data/sql_fragment.h"

namespace orv::report {

// The totals of the last totals query.
struct EngineTotals {
  std::int64_t hits = 0;
  std::int64_t page_views = 0;
  std::int64_t clients = 0;
  std::int64_t nkb = 0;
  std::array<std::int64_t, 6> further{};
  double cost = 0;
  double revenue = 0;
  // The further totals of the conversion counts, where the totals row names them.
  std::optional<std::int64_t> converted, clicks, opt_ins, trials, orders, quantity;
};

// The texts the engine handed to the query runner last (for the command line and tests).
struct RunnerQueries {
  SqlFragment totals{};
  std::string pass_column{};
  std::string pass_result{};
  SqlFragment daily{};
  SqlFragment main{};
};

class TfrmDateTraffic {
 public:
  static constexpr std::string_view kSelectWord = " SELECT ";
  static constexpr std::string_view kFromWord = " FROM FORCE ";
  static constexpr std::string_view kWhereWord = " WHERE ";
  static constexpr std::string_view kGroupWord = " GROUP BY ";
  static constexpr std::string_view kOrderWord = " ORDER BY ";

  // Create: `factory` opens a command-server connection on demand.
  explicit TfrmDateTraffic(QueryServerFactory factory);

  void SetReporter(ReporterServices* reporter);

  // Builds, runs and hands over one report. `second_name` is read by no branch.
  void BuildReportData(std::string_view name, std::string_view second_name = {});

  // Reads the report's layout row and hands its column layout to the page writer.
  void LoadReportLayout(std::string_view name);
  // The same with the layout given by the caller; `total_columns` (the leading columns that the
  // summary rows leave unsummed) stands where the layout row names none.
  void SetReportColumns(std::string_view name, std::string_view heads, std::string_view names,
                        std::string_view widths, std::string_view alignments,
                        std::string_view types, std::string_view total_columns = {});
  // Hands the result to the page writer with the layout row's titles; true when a page was written.
  bool WriteCatalogueReport();
  // The first ";"-separated item of the page writer's pending list, removed from the list.
  std::string NextListItem();

  // Opens a connection and runs the queries (Algorithms of the query runner); true when the main
  // query ran. Any of the queries may be empty.
  bool RunReportQuery(const SqlFragment& totals, std::string_view pass_column,
                      std::string_view pass_table, const SqlFragment& second_pass,
                      const SqlFragment& main);
  // The same on the connection that is already open.
  bool RunOnOpenConnection(const SqlFragment& totals, std::string_view pass_column,
                           std::string_view pass_table, const SqlFragment& second_pass,
                           const SqlFragment& main);
  // The summary line of a page: `query` (a select list of sums and the report's from-and-where
  // text) gives one row. A report that wrote no result of its own (no main query ran) gets that
  // row as its result and its hits, page views, clients and KB as its totals, so its page shows
  // the period's summary line. A report with a result of its own keeps the totals of its own
  // query: the sums of another table would not add up with its rows. False, with the error
  // text, when the query did not run.
  bool RunSummaryLine(const SqlFragment& query);
  // Opens the connection on the profile's Data folder; false (with the error text) when none.
  bool CreateLocalOrvClass();
  // The general summary through the server; "Hits:..Pageviews:..clients:..nkb:..uniq:..".
  std::string CreateFoxGeneral(const SqlFragment& main, const SqlFragment& week,
                               const SqlFragment& hour, const SqlFragment& file);
  // Prepares the three comparison queries and the page layout; true when they were built.
  bool BuildEngineComparison(std::string_view name, std::string_view key_column,
                             std::string_view sum_column, const SqlFragment& engine_list);
  static bool IsAllDigits(std::string_view text);
  void BuildActivityReport(std::string_view name);

  // Result routines over the open result.
  // The clients of the first result row whose countrycod is the code in lower case; 0 when none.
  double CountryClients(std::string_view code);
  // Ratio := Converted / Clients x 100 (0 when Clients is not above 0), row by row.
  void ConversionRatio();
  // BounceRate := clients / pageviews x 100 (0 when pageviews is not above 0), row by row.
  void BounceRatePass();
  // Ratio := orders / Clicks x 100, CostClick := cost / Clicks (both 0 without clicks),
  // AvgOrdVal := revenue / orders (0 without orders), row by row.
  void RoiPass();
  // affcomm := revenue x affperc / 100 (0 without revenue), row by row.
  void CommissionPass();
  // The clients of every country of the result, for the world map of this request.
  void WorldMapPass();
  const std::map<std::string, double>& WorldMapValues() const noexcept { return world_map_; }

  const std::string& ErrorText() const noexcept { return error_text_; }
  // The query kind of the last report: "Query2" for the grouped column table, else "Query1".
  const std::string& QueryMode() const noexcept { return query_mode_; }
  bool Ran() const noexcept { return ran_; }
  bool HasResult() const noexcept { return has_result_; }
  const EngineTotals& Totals() const noexcept { return totals_; }
  const std::string& ProfileType() const noexcept { return profile_type_; }
  // The text returned by the last general summary.
  const std::string& GeneralText() const noexcept { return general_text_; }
  // Visits per unique visitor of the last general summary, rounded ("0" when there are none).
  const std::string& GeneralRatio() const noexcept { return general_ratio_; }
  // The unique visitors of the last general summary who came once, and more than once.
  const std::string& GeneralVisitorsOnce() const noexcept { return general_once_; }
  const std::string& GeneralVisitorsMore() const noexcept { return general_more_; }
  // A query the branch built without running it (Interactive watch groups).
  const SqlFragment& BuiltQuery() const noexcept { return built_query_; }
  const RunnerQueries& LastRunnerQueries() const noexcept { return last_runner_; }
  const SqlFragment& ComparisonSelect() const noexcept { return comparison_select_; }
  const SqlFragment& ComparisonSumArray() const noexcept { return comparison_sum_array_; }
  const SqlFragment& ComparisonSumCursor() const noexcept { return comparison_sum_cursor_; }

  // Paging of the runner (start row, count, first and last group), for the current state.
  struct Paging {
    double start = 0;
    double count = 0;
    double first = 0;
    double last = 0;
  };
  Paging ComputePaging() const;

 private:
  bool Interactive() const;
  void AddError(std::string_view message);
  void AddError(const Status& status, std::string_view context);
  bool RunNoQueryReport(std::string_view name);
  void RunCatalogueRow(const ReportDef& row);
  // The conversion page the request names (`ReportRequestState::funnel_name`): its index becomes
  // the lookup text and its parameter names and value texts the page writer's; false, with the
  // error text, when the request names a page the profile does not have.
  bool TakeConversionPage(const ReportDef& row);
  void ApplyRowFlags(const ReportDef& row);
  void RunComparison(const ReportDef& row);
  void AfterRun(const ReportDef& row);
  void WriteUnderConstruction(std::string_view name);
  std::string IntoText(Into into) const;
  // The value of a "{name}" reference of a catalogue template for this request.
  Result<SqlFragment> NamedPieceValue(std::string_view name, std::string_view report);
  // A catalogue template expanded with the request's pieces and named values.
  Result<SqlFragment> Expand(std::string_view text, const ReportDef& row);
  void RunGeneralSummary(const ReportDef& row);
  void RunWatchGroup(const ReportDef& row);
  void HandOver(const ReportDef& row);
  Result<SqlFragment> FromWhere(const ReportDef& row);
  SqlFragment MainQuery(const ReportDef& row, const SqlFragment& from_where) const;
  void ReleaseServer();
  // One server step of the runner: runs it, and on failure shows the error.
  bool Step(const Status& status, std::string_view what);
  // The profile's Data folder: an existing folder of a checked profile inside the base folder.
  Result<std::string> DataFolder() const;
  SqlFragment SecondPassCondition(std::string_view column, std::string_view result_column);

  QueryServerFactory factory_;
  ReporterServices* reporter_ = nullptr;
  std::unique_ptr<QueryServer> server_;

  std::string select_aggregates_{};
  std::string select_keys_{};
  SqlFragment from_where_{};
  std::string having_{};
  std::string group_list_{};
  std::string order_list_{};
  SqlFragment totals_query_{};
  SqlFragment comparison_select_{};
  SqlFragment comparison_sum_array_{};
  SqlFragment comparison_sum_cursor_{};
  std::string profile_type_{};
  std::string value_kind_ = "string";
  bool match_by_substring_ = false;
  std::string query_mode_ = "Query1";
  std::string extra_argument_{};
  std::string extra_argument2_{};
  std::string error_text_{};
  bool no_paging_ = false;
  bool ran_ = false;
  bool has_result_ = false;
  EngineTotals totals_;
  int page_option_on_ = 1;
  int page_option_off_ = 0;
  const ReportLayoutRow* layout_row_ = nullptr;
  std::string layout_name_{};
  std::string general_text_{};
  std::string general_ratio_ = "0";
  std::string general_once_ = "0";
  std::string general_more_ = "0";
  SqlFragment built_query_{};
  RunnerQueries last_runner_;
  std::map<std::string, double> world_map_;
  // The checked items of a report whose query comes from the pending list.
  std::string pending_keys_{};
  std::string pending_group_{};
  std::string pending_where_{};
  SqlFragment pending_condition_{};
  bool nothing_chosen_ = false;  // a report of one chosen value ran without a choice
};

// A list of column names ("filename, param1") where every item is a column of one of the tables
// (written "column" or "table.column"), rewritten with single commas; Refused otherwise.
Result<std::string> CheckedColumnList(std::string_view list,
                                      const std::vector<std::string_view>& tables);
// A condition of the form column operator literal, joined by and/or and negated by not, with
// parentheses; the columns those of the tables, every literal a bound value. Empty for an empty
// text; Refused for anything else.
Result<SqlFragment> CheckedCondition(std::string_view text,
                                     const std::vector<std::string_view>& tables);

// A value of a request that a catalogue template names ("{and_funnel}"), bound in its fragment.
struct NamedPiece {
  std::string_view name;
  SqlFragment value;
};

// Expands a catalogue template: "{N}" becomes QueryPieces[N] with its bound values, "{N:table}"
// the same with every "DDate" of the piece's text written "table.ddate" (a day range on that
// table), "{N:table.column}" with every "DDate" or "DDateTime" written "table.column", "{name}"
// the named piece; the rest is copied. Invalid for a brace that names nothing.
Result<SqlFragment> ExpandTemplate(std::string_view text, const QueryPieces& pieces,
                                   std::span<const NamedPiece> named = {});

}  // namespace orv::report
