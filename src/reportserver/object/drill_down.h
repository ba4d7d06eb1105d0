#pragma once
// The drill-down of a report request: the condition that narrows a report to one selected item
// (a referrer, a client, a country, a file ...), by report name. The selected key always reaches
// the query as a bound value; a key that does not fit its statistic is refused.

#include <string>
#include <string_view>

#include "base/status.h"
#include "reportserver/data/sql_fragment.h"

namespace orv::object {

struct DrillDown {
  report::SqlFragment filter{};  // appended to the report query's condition
  std::string key{};             // the writer's DrillKey
  bool drill_is_file = false;    // the key is a file's MyIndex
  bool trend_wanted = true;
  bool show_trend_off = false;  // the request turns the catalogue's trend panel off
  std::int64_t show_count = 0;  // > 0: the rows per page the drill-down asks for
};

// K padded with blanks in front to 10 characters (unchanged when longer).
std::string PadTo10(std::string_view key);

// The drill-down of `report` for the selected item `file_index` (as the request gave it). Called
// when the item is not empty or the report is a country, referer page or search statistic.
Result<DrillDown> MakeDrillDown(std::string_view report, std::string_view file_index);

// True for the reports whose Interactive page shows the requests of one chosen user, client or
// category: the selected item of the request is that user, address or category number, not a
// drill-down of the report.
bool ShowsChosenItem(std::string_view report);

// The chosen item of such a report from the selected item as the request gave it: without "'",
// trimmed, and cut before a "(" (an address followed by its host name in brackets).
std::string ChosenItem(std::string_view file_index);

}  // namespace orv::object
