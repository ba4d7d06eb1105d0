#pragma once
// The bar chart of the time-activity reports and the watch groups: four series over the periods
// of the report (hits, page views, visits, bandwidth; for a watch group its three watches and
// bandwidth), one point per result row, and for "Hour of Day Activity" one point per hour of the
// day whatever hours the rows hold.

#include <string>
#include <string_view>

#include "platform/chart/chart.h"
#include "reportserver/writer/charts/chart_inputs.h"

namespace orv::writer::charts {

// The series of the activity chart, in order.
enum ActivitySeries : int { kHitsSeries = 0, kPageViewsSeries, kClientsSeries, kBandwidthSeries };

struct ActivityInput {
  const ChartSettings& settings;
  const ChartTexts& texts;
  const RowReader& rows;
};

// True for "Group1" to "Group3" and other keys beginning with "Group".
bool IsWatchGroupKey(std::string_view key);
// The first watch number of a watch group: 1, 4 or 7 for "Group1" to "Group3" (from the 6th
// character of the key); 1 when it is no digit from 1 to 3.
int FirstWatchOfGroup(std::string_view key);

// The chart label field of an activity report or watch group.
std::string ActivityLabelField(std::string_view key);

// Fills the four series; sets the chart's width (the chart width setting) and height 120.
void FillActivityChart(const ActivityInput& in, std::string_view key, chart::Chart& chart);

// Leaves only the given series active, with the legend on the right when `legend` is set.
void ShowOnlySeries(chart::Chart& chart, std::initializer_list<int> series, bool legend);

}  // namespace orv::writer::charts
