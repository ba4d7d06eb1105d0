#pragma once
// The report layout rows an installation ships in Datamain's Reports table: per report (by
// EMFNAME) the columns of its table and the fields the report server reads beside them. The
// rows are written in data/Datamain/reports.txt, a block a report:
//
//   [Entry Pages Bounce Rate]
//   columns = Rank:Rank:c:left:30 | MyIndex:Page:l:left | BounceRate:Bounce Rate:r
//   total columns = 2
//   detail on = MyIndex
//
// A column is field:head[:type[:alignment[:width]]]; the other keys are named after the
// table's fields ("descript", "hits desc", "left title", "bottom title", "show as norm",
// "subtotal", "show detail", "use groups", and the row counts "graph count", "table count" and
// "sub-table count", whole numbers from 0). Lines starting with "#" are comments.

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/xbase/database.h"

namespace orv::shared {

// One Reports row, as stored: the column lists joined by ";".
struct ReportLayoutRecord {
  std::string emfname{};
  std::string descript{};
  std::string hits_desc{};
  std::string left_title{};
  std::string bot_title{};
  bool show_as_norm = false;
  std::string col_head{};
  std::string col_types{};
  std::string col_align{};
  std::string col_widths{};
  std::string col_names{};
  std::string tot_columns{};
  bool sub_total = false;
  std::string detail_on{};
  bool show_detrep = true;
  bool busegroups = false;
  int graph_count = 0;  // bars per chart; 0: the writer's cap
  int table_count = 0;  // first-level table rows; 0: the writer's cap
  int tab_sub_cnt = 0;  // rows per sub-table; 0: the writer's cap
};

// The rows of a layout text; Invalid naming the line of a key or column it cannot read.
Result<std::vector<ReportLayoutRecord>> ParseReportLayouts(std::string_view text);

// The rows built into the programs (data/Datamain/reports.txt).
Result<std::vector<ReportLayoutRecord>> ShippedReportLayouts();

// Appends the shipped rows to the Reports table of `datamain` when it holds none (a table an
// administrator filled is left as it is); the number of rows added.
Result<int> InstallReportLayouts(xbase::Database& datamain);

}  // namespace orv::shared
