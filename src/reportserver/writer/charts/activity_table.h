#pragma once
// The table of a time-activity report or watch group: one row per period with its hits, page
// views, visits and bandwidth (for a watch group its three watches), then the total, maximum,
// minimum and average rows. Written through the table host of the report tables, so the page
// writer serves it as it serves every other table.

#include <cstdint>
#include <string>
#include <string_view>

#include "reportserver/writer/charts/chart_inputs.h"
#include "reportserver/writer/tables/table_host.h"

namespace orv::writer::charts {

// The engine's running sums that the table sets: zeroed before the rows, their averages (whole
// quotients by the number of rows, 0 without rows) afterwards.
struct ActivitySums {
  std::int64_t hits = 0;
  std::int64_t page_views = 0;
  std::int64_t clients = 0;
  std::int64_t kb = 0;
};

// The label field of the table of an activity report or watch group.
std::string ActivityTableLabelField(std::string_view key);

// Writes the framed table of the periods. `texts` gives the watch names.
void WriteActivityTable(report::tables::TableHost& host, const ChartTexts& texts,
                        const RowReader& rows, std::string_view key, std::string_view title,
                        ActivitySums& sums);

}  // namespace orv::writer::charts
