#pragma once
// The trend chart of a top list: one line per bar of the top-list chart (its first ten rows),
// over the days of the period, from the report's second result table (one row per key and day).

#include <string_view>

#include "platform/chart/chart.h"
#include "reportserver/writer/charts/chart_inputs.h"
#include "reportserver/writer/charts/list_charts.h"

namespace orv::writer::charts {

struct TrendInput {
  const ChartSettings& settings;
  const ChartTexts& texts;
  const RowReader& rows;  // the second result table
  const TrendLabels& trend;
};

// Fills `chart` with the lines; false when the table holds no day.
bool FillTrendChart(const TrendInput& in, std::string_view measure_caption, std::string_view report,
                    std::string_view measure, chart::Chart& chart);

// The day of a date cell: a yyyymmdd text, or a day-count number; 0 when neither.
double DayOfCell(const RowReader& rows, std::size_t row, std::string_view field);

}  // namespace orv::writer::charts
