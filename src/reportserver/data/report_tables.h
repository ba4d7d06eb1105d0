#pragma once
// The tables a report query may name: the statistics tables of a profile (the statistics
// catalogue) and the two lookup tables of the activity reports, "Hours" and "WeekDay".

#include <string_view>

namespace orv::report {

// True when `name` (any case) is a table a report may read.
bool IsReportTable(std::string_view name);

}  // namespace orv::report
