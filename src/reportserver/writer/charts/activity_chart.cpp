/*
 * Turns the result rows of a time report or a watch group into a bar chart of four series.
 * FillActivityChart sets the size and axis titles, creates the series in the order of
 * ActivitySeries, switches them on or off by the settings and then adds the points row by row. The
 * report key decides the label field, the value columns and whether empty hours are filled in.
 * ShowOnlySeries changes which series of a filled chart are active and leaves their points alone.
 */
#include "reportserver/writer/charts/activity_chart.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/ascii.h"
#include "platform/datetime/datetime.h"
#include "platform/datetime/format.h"
#include "reportserver/writer/charts/chart_labels.h"

namespace orv::writer::charts {

namespace {

using chart::SeriesKind;

struct LabelFieldRow {
  std::string_view key;
  std::string_view chart_field;
};

constexpr std::array<LabelFieldRow, 6> kLabelFields{{
    {"Hour of Day Activity", "DHour"},
    {"Day of Week Activity", "dow"},
    {"Day of Month Activity", "Dom"},
    {"Detail Daily Activity", "DDate"},
    {"Detail Weekly Activity", "DWeekNo"},
    {"Detail Monthly Activity", "DYearMonth"},
}};

// An empty result tells FillActivityChart to skip the row.
std::string PointLabel(const ActivityInput& in, std::string_view key, std::size_t row) {
  const std::string text = in.rows.Text(row, ActivityLabelField(key));
  if (text.empty()) return {};
  // The weekday's own word ("FinDayMonday"), as the activity table names it: the word of
  // "FinDay" with the English name after it read "DayMonday".
  if (key == "Day of Week Activity") return in.texts.Word("FinDay" + WeekdayName(text));
  if (key == "Detail Daily Activity") {
    const dt::DateTime d = dt::ParseXbaseDate(text);
    // A date that parses to 0 counts as unreadable, and the stored text becomes the label.
    return d == 0 ? text : dt::FormatDateTime("m/d/yyyy", d);
  }
  if (IsWatchGroupKey(key)) {
    const double day = in.rows.Number(row, "DDateTime");
    // The whole part of the value is the day, so floor drops the time: 45000.75 is labelled as day
    // 45000.
    return day > 0 ? dt::FormatXbaseDate(std::floor(day)) : text;
  }
  return text;
}

}  // namespace

bool IsWatchGroupKey(std::string_view key) { return key.starts_with("Group"); }

int FirstWatchOfGroup(std::string_view key) {
  const char digit = key.size() > 5 ? key[5] : '1';
  // Only the sixth character counts: "Group2" gives (2 - 1) * 3 + 1 = 4, so its watches are 4, 5
  // and 6.
  return digit >= '1' && digit <= '3' ? (digit - '1') * 3 + 1 : 1;
}

std::string ActivityLabelField(std::string_view key) {
  if (IsWatchGroupKey(key)) return "DDateTime";
  for (const LabelFieldRow& row : kLabelFields)
    if (row.key == key) return std::string(row.chart_field);
  // Keys are matched exactly, case included; one that is not in the table is labelled by date.
  return "DDate";
}

void FillActivityChart(const ActivityInput& in, std::string_view key, chart::Chart& chart) {
  const ChartSettings& s = in.settings;
  const bool group = IsWatchGroupKey(key);
  // 1
  chart.width = s.chart_width;
  chart.height = 120;
  // 2
  double divisor = 1;
  chart.bottom.title.clear();
  chart.right.title.clear();
  chart.left.title.clear();
  // The unit comes from the bandwidth sum of all rows, so every point shares one divisor and fits
  // the axis title. A watch group keeps divisor 1 and an empty left title.
  if (!group) {
    const double kb = in.rows.Sum("NKB");
    divisor = BandwidthDivisor(kb);
    chart.left.title = BandwidthAxisTitle(kb, in.texts);
  }
  chart.back_wall.transparent = true;
  chart.bottom_wall.transparent = true;
  // 3
  chart.series.clear();
  std::array<std::string, 4> titles;
  if (group) {
    const int w = FirstWatchOfGroup(key);
    titles = {in.texts.WatchName(w), in.texts.WatchName(w + 1), in.texts.WatchName(w + 2),
              in.texts.TranslateCaption("Bandwidth")};
  } else if (!s.english) {
    titles = {in.texts.StreamingCaption("Hits"), in.texts.StreamingCaption("Page Views"), "Visits",
              "Bandwidth"};
  } else {
    titles = {in.texts.TranslateCaption("Hits"), in.texts.TranslateCaption("Page Views"),
              in.texts.TranslateCaption("Visits"), in.texts.TranslateCaption("Bandwidth")};
  }
  // The order of titles must match ActivitySeries, because the code below picks the series by that
  // index.
  for (const std::string& title : titles) chart.AddSeries(SeriesKind::kVerticalBar, title);
  // 4
  chart.series[kHitsSeries].active = s.show_hits && !s.media;
  chart.series[kPageViewsSeries].active = s.show_page_views;
  chart.series[kClientsSeries].active = s.show_clients;
  chart.series[kBandwidthSeries].active = s.show_bandwidth && s.bandwidth_series;
  // A negative setting leaves the layout the chart already has.
  if (s.bar_layout >= 0)
    chart.bar_layout =
        s.bar_layout == 0 ? chart::BarLayout::kSideBySide : chart::BarLayout::kStacked;
  // 5-7
  const bool hours = key == "Hour of Day Activity";
  const auto add = [&](const std::string& label, double hits, double page_views, double clients,
                       double kb) {
    chart.series[kHitsSeries].Add(label, hits);
    chart.series[kPageViewsSeries].Add(label, page_views);
    chart.series[kClientsSeries].Add(label, clients);
    chart.series[kBandwidthSeries].Add(label, kb / divisor);
  };
  // next_hour is the lowest hour not yet drawn. Rows for hours 3 and 5 give zeros for 00 to 02,
  // the row of 3, a zero for 04, the row of 5 and zeros for 06 to 23. The rows must come in
  // ascending order, since an hour below next_hour is dropped.
  int next_hour = 0;
  std::array<std::string, 3> watch_fields;
  if (group) {
    // The column names are built once before the row loop; "Group2" reads Watch4, Watch5 and
    // Watch6.
    const int w = FirstWatchOfGroup(key);
    for (int i = 0; i < 3; ++i)
      watch_fields[static_cast<std::size_t>(i)] = "Watch" + std::to_string(w + i);
  }
  for (std::size_t r = 0; r < in.rows.size(); ++r) {
    const std::string label = PointLabel(in, key, r);
    if (label.empty()) continue;
    if (hours) {
      const int hour = static_cast<int>(in.rows.Number(r, "DHour"));
      if (hour < next_hour || hour > 23) continue;  // a repeated or impossible hour
      for (; next_hour < hour; ++next_hour) add(TwoDigits(next_hour), 0, 0, 0, 0);
      add(TwoDigits(hour), in.rows.Number(r, "Hits"), in.rows.Number(r, "PageViews"),
          in.rows.Number(r, "Clients"), in.rows.Number(r, "NKB"));
      next_hour = hour + 1;
      continue;
    }
    // For a watch group the hits, page view and client series carry its three watches, in step
    // with the titles set above.
    if (group)
      add(label, in.rows.Number(r, watch_fields[0]), in.rows.Number(r, watch_fields[1]),
          in.rows.Number(r, watch_fields[2]), in.rows.Number(r, "NKB"));
    else
      add(label, in.rows.Number(r, "Hits"), in.rows.Number(r, "PageViews"),
          in.rows.Number(r, "Clients"), in.rows.Number(r, "NKB"));
  }
  // Fills the hours after the last row, so the chart has 24 points even when there are no rows.
  if (hours)
    for (; next_hour <= 23; ++next_hour) add(TwoDigits(next_hour), 0, 0, 0, 0);
}

// Replaces the active flags set from the settings: a series not listed is switched off, and a
// listed index the chart does not have is ignored.
void ShowOnlySeries(chart::Chart& chart, std::initializer_list<int> series, bool legend) {
  for (std::size_t i = 0; i < chart.series.size(); ++i)
    chart.series[i].active =
        std::find(series.begin(), series.end(), static_cast<int>(i)) != series.end();
  chart.legend.visible = legend;
  chart.legend.position = chart::LegendPosition::kRight;
}

}  // namespace orv::writer::charts
