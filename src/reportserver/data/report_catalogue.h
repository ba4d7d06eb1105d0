#pragma once
// The report catalogue: one row per report, and one per variant where the profile's type changes
// the query, in the order in which the engine compares report names. Every report family of the
// engine reads its pieces from here; later families add their rows to the same table
// (report_catalogue.cpp) and, where a report cannot be a row, a hook that the engine dispatches to.
//
// Texts of a row are FoxPro dialect written in this program's code. The where texts are templates:
// "{N}" stands for QueryPieces[N] (the date ranges, profile filters, drill-down condition and
// lookup-list conditions of the request), so values of a request reach the query server only as
// the bound parameters those pieces carry.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "reportserver/data/reporter_services.h"

namespace orv::report {

// Which profiles a row serves: every type, only "Interactive" profiles, or every other type.
enum class Variant : std::uint8_t { kAll, kSummary, kInteractive };

enum class Family : std::uint8_t {
  kNoQuery,     // written by the page writer itself ("Summary Statistics", "All Reports")
  kActivity,    // time-activity reports
  kWatchGroup,  // "Group1" to "Group3"
  kGeneral,     // "GeneralFirst"
  kSkeleton,    // the common catalogue skeleton: totals, main, daily query, second pass
  kComparison,  // the search-engine comparison: engine list, comparison queries, own data test
  kCrossTab,    // query mode "Query2": a first query of the rows, the main query of the cells
};

// Which requests a row serves by their drill-down condition.
enum class DrillMatch : std::uint8_t { kAny, kPlain, kDrillDown };

// Where the main query puts its rows.
enum class Into : std::uint8_t {
  kCursor,       // the result cursor "qcur"
  kSecondTable,  // the request's second result table
  kServerTable,  // "into TABLE ": the server's second table operation names the table (Query2)
};

// The test that decides whether a comparison report shows data, after its run.
enum class DataTest : std::uint8_t { kHits, kHitsOrFurther, kRevenue, kCost };

// How a drill-down request changes the main query.
enum class DrillForm : std::uint8_t {
  kNone,       // the drill-down condition only narrows the where text
  kOtherKeys,  // drill_keys and drill_group in place of the keys and the group
  kByDay,      // " DDate," in front of the keys, ",DDate" after the group, ordered by ddate
  kRowsByDay,  // plain columns (no sums), one row per day: drill_keys + drill_columns, no group
  kDropGroup,  // the keys and plain columns of the report, without the group
};

enum class DetailSwitch : std::uint8_t { kUnchanged, kOn, kOff };

enum class Handover : std::uint8_t {
  kCatalogue,     // the page from the report's layout row, then its detail section
  kPage,          // BuildReportPage with the row's page texts, then WriteReportSection
  kActivityPage,  // BuildReportPage("Hits", name, bottom title, left title)
  kNone,          // the runner runs, no page is written
};

// A pass over the result rows after the runner.
enum class PostPass : std::uint8_t {
  kNone,
  kBounceRate,
  kConversionRatio,
  kRoi,         // Ratio, CostClick and AvgOrdVal from clicks, orders, cost and revenue
  kCommission,  // affcomm from revenue and affperc
  kWorldMap,    // the clients per country of the world map, kept with the request
};

struct PageTexts {
  std::string_view value_column{};  // series title
  std::string_view key{};           // title and chart name
  std::string_view title{};         // a page title in place of the key
  std::string_view bottom_title{};
  std::string_view left_title{};
  std::string_view heading{};  // column title
  // The detail section; empty section_value_field: no section.
  std::string_view section_title{};
  std::string_view section_value_field{};
  bool section_needs_no_error = false;  // only when no error is pending
  std::string_view section_key_column = "Filename";
  // The section's own query (a template; empty: the request's second result table).
  std::string_view section_query{};
  // The query handed with the page (a template; the page writer builds such a page from it).
  std::string_view page_query{};
  // The page's summary line: a from-and-where template and its select list (empty: none).
  std::string_view summary_from{};
  std::string_view summary_select{};
  bool page_option_on = false;  // the page writer's first page option in place of 0
  Chart chart = Chart::kNone;   // the data-bound chart handed with the page
};

struct ReportDef {
  std::string_view name{};
  Variant variant = Variant::kAll;
  Family family = Family::kSkeleton;
  DrillMatch drill_match = DrillMatch::kAny;

  std::array<std::string_view, 6> tables{};
  std::string_view keys{};  // key columns, each followed by ","
  std::string_view aggregates{};
  // A select list of the main query in place of the aggregates; the keys then follow it after a
  // ",". The totals and the daily query keep the aggregates.
  std::string_view main_list{};
  std::string_view where{};   // template after "where " ("{N}", "{N:table}", "{name}")
  std::string_view having{};  // between the where text and the group
  std::string_view group{};   // GROUP BY list
  std::string_view
      group_text{};          // a whole group text (" group by X ") in place of GROUP BY + group
  std::string_view order{};  // ORDER BY list, empty for none
  Into into = Into::kCursor;

  DrillForm drill = DrillForm::kNone;
  std::string_view drill_keys{};     // kRowsByDay: the keys in front of the plain columns;
                                     // kOtherKeys, kByDay: the keys of a drill-down
  std::string_view drill_columns{};  // kRowsByDay, kDropGroup: the plain columns
  std::string_view drill_group{};    // kOtherKeys: the group; kByDay: a group text in place of
                                     // the row's (without its HAVING)

  // Daily query (second pass); empty daily_keys: none.
  std::string_view daily_keys{};
  std::string_view daily_group{};
  std::string_view daily_order{};

  std::string_view pass_column{};  // key column of the second pass, e.g. "FileStat.MyIndex"
  std::string_view pass_result{};  // its name in the result, e.g. "MyIndex"

  DetailSwitch detail = DetailSwitch::kUnchanged;
  bool detail2_off = false;  // the page writer's second detail flag off as well
  std::string_view detail_field{};
  bool no_paging = false;
  bool not_from_query = false;         // clears the page writer's report-from-query flag
  bool conversion_page = false;        // sets the page writer's conversion-page flag
  bool clears_drill_down = false;      // the report never drills down
  std::string_view extra_argument{};   // handed to the server's table-building operation
  std::string_view extra_argument2{};  // kCrossTab: the column field
  // The page writer's colour (an index of its colour list) for the series of the error charts,
  // set before the queries; negative: none.
  int error_chart_colour = -1;

  std::string_view key_column_list{};  // the page writer's key-column list ("affid;id")
  std::string_view extra_heading{};    // the page writer's extra heading text
  bool integer_values = false;         // the second pass compares its values as integers
  // The keys, group and condition come from the page writer's pending list, checked against
  // the columns of the row's tables ("URL Parameter Query").
  bool pending_query = false;
  // The URL parameter analyses: the conversion page of the request, looked up before the
  // queries, gives their lookup text and the parameter texts of the page.
  bool conversion_parameters = false;
  // The page is written without a run of the runner (its query goes with the page).
  bool no_run = false;

  // kComparison: the measure summed per engine ("Hits", "Optins", "Cost", ...), and the engine
  // list's where text (a template) and the test of the page's data.
  std::string_view measure{};
  std::string_view engine_where{};
  DataTest data_test = DataTest::kHits;
  // kCrossTab: the group and order of the first query (one row per row field value).
  std::string_view first_group{};
  std::string_view first_order{};
  bool interactive_spacing = false;  // one blank after SELECT, the Having before GROUP BY

  Handover handover = Handover::kCatalogue;
  PageTexts page{};
  PostPass post = PostPass::kNone;
  // A report of two pages: the row of the second page, run after this one.
  const ReportDef* next_page = nullptr;

  // Activity reports: page titles and the group and order of the row.
  std::string_view bottom_title{};
  std::string_view left_title{};
};

// Every row, in the order of comparison.
std::span<const ReportDef> ReportCatalogue();

// The first row named `name` (exact comparison, as the engine compares names) that serves a
// profile of the given type ("Interactive" or another) and a request with or without a drill-down
// condition; null when none does.
const ReportDef* FindReport(std::string_view name, bool interactive, bool drill_down = false);

// True when some row is named `name`, whatever its variant.
bool IsCatalogueReport(std::string_view name);

}  // namespace orv::report
