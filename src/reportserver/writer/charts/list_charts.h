#pragma once
// The chart fillers of the list reports: the summary bar chart of a top list, the pie charts,
// the bar chart of the error lists and the "Who is on" Gantt chart. Each empties the chart it is
// given, fills it from the report's rows and sets its height; the result says whether the chart
// has data (false: no image is written).
//
// A top list and a pie keep the labels of their first ten rows for the trend chart of the same
// report (TrendLabels), with the condition that picks those rows, its values bound.

#include <string>
#include <string_view>
#include <vector>

#include "platform/chart/chart.h"
#include "reportserver/data/sql_fragment.h"
#include "reportserver/writer/charts/chart_inputs.h"

namespace orv::writer::charts {

struct TrendLabels {
  report::SqlFragment condition{};    // " .and. ((key = ?) .or. (key = ?) ...) ", or empty
  std::vector<std::string> labels{};  // the labels of the first ten rows, as the bars show them
  std::vector<std::string> keys{};    // the same rows' values of the label field
  void Clear() {
    condition.Clear();
    labels.clear();
    keys.clear();
  }
};

struct ListChartInput {
  const ChartSettings& settings;
  const ChartTexts& texts;
  const RowReader& rows;
  TrendLabels& trend;
};

// The summary bar chart of a top list (series 0: the measure, series 1: the conversion or
// bandwidth series of the country, referer page and search statistics).
bool FillTopListChart(const ListChartInput& in, std::string_view measure,
                      std::string_view measure_caption, std::string_view report,
                      chart::Chart& chart);
// The pie chart of the browser capabilities, client errors and requests causing errors.
bool FillPieChart(const ListChartInput& in, std::string_view measure, std::string_view axis_caption,
                  std::string_view report, chart::Chart& chart);
// The bar chart of requests causing errors and server errors.
bool FillErrorChart(const ListChartInput& in, std::string_view axis_caption,
                    std::string_view report, chart::Chart& chart);
// The visits of "Who is on" and "Recent Spiders" as Gantt bars, newest row first.
bool FillWhoIsOnChart(const ListChartInput& in, std::string_view series_title,
                      std::string_view axis_caption, chart::Chart& chart);

// The label of a top-list bar for row `row` (the label field of the report kind, before it is
// shortened).
std::string TopListLabel(const ListChartInput& in, std::string_view report, std::size_t row);
// The value of the label field of row `row` (what the trend chart's rows are matched by).
std::string TopListKey(const ListChartInput& in, std::string_view report, std::size_t row);
// The bar label shown for that label (host part, browser, shortening, "0", "20+").
std::string TopListBarLabel(const ListChartInput& in, std::string_view report, std::size_t row,
                            const std::string& label);

// Height of a pie or error chart of n rows: n x 150 / 20 + 200 for n below 20, else `height`.
int ListChartHeight(std::size_t n_rows, int height);

}  // namespace orv::writer::charts
