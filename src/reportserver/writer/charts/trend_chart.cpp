/*
 * Fills a line chart with one value per day, in two passes over the same rows. The lines are
 * created and titled first; the first pass then finds the earliest and latest day, each line gets
 * a zero for every day between them, and the second pass writes the values by position. A row
 * finds its line by matching its label cell to the trend keys, so labels and keys must run in the
 * same order. Conversion statistics use two summed lines instead.
 */
#include "reportserver/writer/charts/trend_chart.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "platform/datetime/datetime.h"
#include "platform/datetime/format.h"
#include "reportserver/writer/charts/chart_labels.h"

namespace orv::writer::charts {

namespace {

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Names the column that tells which line a row belongs to; the listed page and file reports use
// Filename, whatever detail_on holds.
std::string TrendLabelField(const ChartSettings& s, std::string_view report) {
  if (report == "AuthTopClientsDetail") return "UserName";
  if (OneOf(report,
            {"PagesTopDetail", "PagesLeastDetail", "ScenarioAnalysisDetail", "PagesTopStaticDetail",
             "PagesTopDynamicDetail", "Most Downloaded FilesDetail", "FilesLeastDetail",
             "ImagesTopDetail", "PagesTopExitDetail", "AudioTopDetail", "VideoTopDetail",
             "UnknownTopDetail", "PagesTopEntryDetail", "DirTopDetail"}) ||
      ascii::EqualsIgnoreCase(s.detail_on, "myindex"))
    return "Filename";
  return SplitPair(1, s.detail_on);
}

bool CountsClients(std::string_view field, std::string_view report) {
  for (std::string_view f : {"referer", "ip", "ipresolved", "countrycod", "regioncode"})
    if (ascii::EqualsIgnoreCase(field, f)) return true;
  return OneOf(report, {"TopExitPagesDetail", "TopEntryPagesDetail", "ScenarioAnalysisDetail"});
}

// Prepares a label for the legend: a referrer becomes its host, a revenue date that parses is
// rewritten, and a long title keeps its end rather than its start.
std::string SeriesTitle(std::string_view report, std::string_view measure, std::string_view label) {
  std::string title(ascii::Trim(label));
  if (measure == "Referers") title = RefererHost(title);
  if (report == "RevenuebyDateDetail") {
    const dt::DateTime d = dt::ParseDate(title, dt::DateOrder::kMonthDayYear);
    if (d != 0) title = dt::FormatXbaseDate(d);
  }
  if (title.size() > 40) title = title.substr(title.size() - 41);
  return title;
}

}  // namespace

double DayOfCell(const RowReader& rows, std::size_t row, std::string_view field) {
  const std::string text = rows.Text(row, field);
  // Eight digits are tried as a date first. If that fails, the cell is read as a day count, whose
  // fraction is cut off: 45000.75 gives 45000.
  if (text.size() == 8 && std::all_of(text.begin(), text.end(), ascii::IsDigit)) {
    const dt::DateTime d = dt::ParseXbaseDate(text);
    if (d != 0) return d;
  }
  return std::floor(rows.Number(row, field));
}

bool FillTrendChart(const TrendInput& in, std::string_view measure_caption, std::string_view report,
                    std::string_view measure, chart::Chart& chart) {
  const ChartSettings& s = in.settings;
  // 1
  chart.bottom.title.assign(1, ' ');  // a blank title keeps the room of the axis title
  chart.left.title.clear();
  // 2
  const std::string date_field = report == "RevenuebyDateDetail" ? "MyDDate" : "DDate";
  chart.legend.visible = in.trend.labels.size() > 1;
  chart.legend.position = chart::LegendPosition::kRight;
  // 3: one line per kept label; the conversion statistics draw the measure less its conversions
  // and the conversions, summed over the kept labels.
  std::size_t lines = in.trend.labels.size();
  const bool conversion = s.country_referer_stat;
  if (s.drill_filter && OneOf(report, {"Most Downloaded FilesDetail", "PagesTopDetail",
                                       "PagesTopStaticDetail", "PagesTopDynamicDetail"})) {
    lines = std::min<std::size_t>(lines, 1);
    chart.legend.visible = false;
  }
  // Comes after the drill-down limit and overrides it, as the value loop writes to series 0 and 1.
  if (conversion) lines = 2;
  chart.series.clear();
  for (std::size_t i = 0; i < std::max<std::size_t>(lines, 1); ++i) {
    chart::Series& line = chart.AddSeries(chart::SeriesKind::kLine);
    if (conversion)
      line.title = i == 0 ? std::string(measure_caption) : in.texts.TranslateCaption("Converted");
    else if (i < in.trend.labels.size())
      line.title = SeriesTitle(report, measure, in.trend.labels[i]);
    else
      line.title = std::string(measure_caption);
  }
  if (lines == 0) lines = 1;
  // 4
  double first = 0, last = 0;
  // Looks at every row, whether or not its key has a line, so no position computed later can fall
  // outside the range.
  for (std::size_t r = 0; r < in.rows.size(); ++r) {
    const double day = DayOfCell(in.rows, r, date_field);
    if (day == 0) continue;
    if (first == 0 || day < first) first = day;
    if (day > last) last = day;
  }
  // The chart already holds its lines without points here, so a caller must go by the result.
  if (first == 0) return false;
  const bool single_day = first == last;
  for (chart::Series& line : chart.series) line.show_points = single_day;
  // 5
  const std::size_t n_points = single_day ? 2 : static_cast<std::size_t>(last - first) + 1;
  for (chart::Series& line : chart.series)
    for (std::size_t p = 0; p < n_points; ++p)
      line.Add(dt::FormatDateTime("m/d/yyyy", first + static_cast<double>(p)), 0);
  // 6, 7
  const std::string label_field = TrendLabelField(s, report);
  const bool clients = CountsClients(label_field, report);
  for (std::size_t r = 0; r < in.rows.size(); ++r) {
    const std::string key = in.rows.Text(r, label_field);
    const auto it = std::find_if(in.trend.keys.begin(), in.trend.keys.end(),
                                 [&](const std::string& k) { return ascii::Trim(k) == key; });
    if (it == in.trend.keys.end()) continue;
    const std::size_t line = conversion ? 0 : static_cast<std::size_t>(it - in.trend.keys.begin());
    // The drill-down limit leaves one series, so rows of later keys are dropped here.
    if (line >= chart.series.size()) continue;
    const double day = DayOfCell(in.rows, r, date_field);
    if (day == 0) continue;
    const auto point = static_cast<std::size_t>(std::llround(day - first));
    double value = measure == "Bandwidth" ? in.rows.Number(r, "nkb")
                   : clients              ? in.rows.Number(r, "Clients")
                                          : in.rows.Number(r, "Hits");
    const double converted = in.rows.Number(r, "Converted");
    // With 10 hits of which 3 converted, the first line gets 7 and the second 3.
    if (conversion) value -= converted;
    // For a lone day the value goes into both points, which draws it as a flat line.
    for (std::size_t p = point; p < n_points && p <= point + (single_day ? 1 : 0); ++p) {
      if (conversion) {
        chart.series[0].points[p].value += value;
        chart.series[1].points[p].value += converted;
      } else {
        // Assigned, not added: if a key has several rows for one day, the last one counts, while
        // the conversion lines add up their rows.
        chart.series[line].points[p].value = value;
      }
    }
  }
  // 8
  chart.height = 150;
  for (chart::Series& line : chart.series) {
    if (line.title == "VisitsBounced") line.color = chart::Rgb{0, 128, 255};
    if (line.title == "VisitsIntoSite") line.color = chart::Rgb{0, 255, 0};
  }
  return true;
}

}  // namespace orv::writer::charts
