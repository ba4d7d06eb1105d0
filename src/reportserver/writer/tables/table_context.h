#pragma once
// TableContext: everything one table writer reads and changes, split by owner:
//
// - TableSettings: the request and the profile (set by the page writer before the page);
// - ReportFields: what the report data engine set while it built the report's query;
// - ReportTotals: the totals of the whole report result (the engine's; the top list of
//   "Length of Visit" replaces them with its own sums);
// - TableState: the working state of the table being written, reset for every table;
// - LabelImages: the label texts of the writer, kept for the writer's life.
//
// The context holds references; the page writer owns every piece and keeps it alive while a table
// is written. Not thread-safe: one writer, one request.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "reportserver/writer/tables/amount.h"
#include "reportserver/writer/tables/column_defs.h"
#include "reportserver/writer/tables/column_sums.h"
#include "reportserver/writer/tables/row_cursor.h"
#include "reportserver/writer/tables/table_host.h"

namespace orv::shared {
class TMDM;
}

namespace orv::report::tables {

struct TableSettings {
  bool asp_mode = false;         // AspMode: serving the web pages
  std::int64_t start_at = 1;     // StartAt: number of the first row of the page
  std::int64_t show_count = 30;  // ShowCount: rows per page; 0 = one row per group
  std::int64_t start_at_group = 1;
  std::int64_t table_limit = 20000;      // TableLimit
  std::int64_t sub_table_limit = 20000;  // SubTableLimit
  std::int64_t record_limit = 0;         // RecordLimit of the report queries
  std::string drill_filter{};            // DrillFilter: non-empty on a drill-down by date
  std::string web_site_url{};            // the profile's WebSiteURL
  std::string site_type{};               // the profile's SiteType
  std::string output_to = "Show Report on Screen";  // the profile's OutputTo
  bool no_trend_links = false;                      // NoTrendLinks
  std::uint32_t heat_colour = 0x00B06020;           // colour of the clients series, 0x00BBGGRR
};

struct ReportFields {
  std::string detail_on{};                         // DetailOn
  std::string detail_keys{};                       // DetailKeys
  std::string link_report_name{};                  // LinkReportName
  bool use_site_url = true;                        // UseSiteUrl
  bool category_mode = false;                      // CategoryMode
  bool zero_as_dash = false;                       // ZeroAsDash
  bool decode_keys = true;                         // DecodeKeys
  std::array<std::string, 5> param_value_names{};  // ParamValueNames
  std::array<std::string, 5> param_captions{};     // ParamCaptions
  std::string group_label{};                       // GroupLabel
  std::string query_mode = "Query1";               // "Query2" selects the grouped table
  // The parameter definitions of the URL parameter query: Descript (the value and one blank) and
  // its Display name.
  std::vector<std::pair<std::string, std::string>> param_definitions{};
};

struct ReportTotals {
  std::int64_t hits = 0;
  std::int64_t page_views = 0;
  std::int64_t clients = 0;
  std::int64_t kb = 0;
  std::int64_t converted = 0;
  std::int64_t clicks = 0;
  std::int64_t opt_ins = 0;
  std::int64_t trials = 0;
  std::int64_t orders = 0;
  std::int64_t quantity = 0;
  Amount cost{};
  Amount revenue{};
  // The search-engine comparison of a matrix report (Col columns): the all-pages total of Col1 to
  // Col8 and their sum, when the report ran one.
  bool has_comparison = false;
  std::array<Amount, 8> comparison{};
  Amount comparison_sum{};
};

struct TableState {
  std::string site_url{};       // SiteUrl
  std::string category_name{};  // CategoryName
  bool category_acceptable = true;
  std::int64_t heat_max = 0;  // HeatMax
  int row_color = 5;          // RowColorIndex
  int group_colspan = 0;      // GroupColspan
  std::string group_value = "aaabbb";
  bool group_opened = false;     // GroupOpened
  bool accumulate_rows = false;  // AccumulateRows
  bool show_clients_column = true;
  std::int64_t record_limit = 0;  // the limit the file-type table reads
  ColumnAccumulators sums{};
};

// The texts that have a label image number, in the order they were first seen.
class LabelImages {
 public:
  // "label00.gif" for the first text, "label10.gif" for the eleventh; the same text again gives
  // its first name.
  std::string Name(std::string_view text);

 private:
  std::vector<std::string> texts_;
};

// The five arguments every table writer takes.
struct TableArgs {
  std::string report{};       // the report key (catalogue name)
  std::string title{};        // the translated title (plain text)
  bool link = false;          // the link flag: key values become links
  std::string key_heading{};  // name of the key column's heading; may be empty
  std::string count_name{};   // name of the main count field ("Hits", "Visits", "Clients")
};

struct TableContext {
  TableHost& host;
  const TableSettings& settings;
  ReportFields& fields;
  ReportTotals& totals;
  const ColumnDefs& columns;
  RowCursor& rows;
  TableState& state;
  LabelImages& labels;
  shared::TMDM* mdm = nullptr;  // lookup lists; null: every look-up gives its empty result

  void Line(std::string_view markup) const { host.WritePageLine(markup); }
};

}  // namespace orv::report::tables
