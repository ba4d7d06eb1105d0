/*
 * Turns the rows of list reports into bar, pie and Gantt series and sets titles, axes, legend and
 * height to suit. Columns are picked by comparing report and measure names, so a name that matches
 * nothing takes the default branch. In a top list each row goes through TopListLabel and then
 * TopListBarLabel, while TopListKey gives the value behind it. The top list and pie fillers clear
 * the shared trend labels and refill them; the Gantt filler only clears them, and the error filler
 * leaves them alone.
 */
#include "reportserver/writer/charts/list_charts.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/ascii.h"
#include "platform/datetime/format.h"
#include "reportserver/writer/charts/chart_labels.h"

namespace orv::writer::charts {

namespace {

using chart::SeriesKind;

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
template <std::size_t N>
bool OneOf(std::string_view name, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

constexpr std::string_view kDetailOnReports[] = {"ClientsTop", "SpidersTop", "AuthTopClients",
                                                 "ClientsTopBandwidth", "SpidersTopBandwidth"};
constexpr std::string_view kFilenameReports[] = {
    "PagesTop",       "PagesLeast",      "Most Accessed Directories",
    "PagesTopStatic", "PagesTopDynamic", "Most Downloaded Files",
    "FilesLeast",     "PagesTopEntry",   "PagesTopExit",
    "ImagesTop",      "UnknownTop",      "Bookmark",
    "SingleAccess",   "DirTop",          "AudioTop",
    "VideoTop"};
constexpr std::string_view kVisitorReports[] = {"Top Visitors",
                                                "Last Visitors Click Path",
                                                "Last Spider Paths",
                                                "Top Spiders",
                                                "Organizations",
                                                "Top Order Organizations",
                                                "Top Visitors by Bandwidth",
                                                "Organization",
                                                "Top Spiders by Bandwidth"};

// The field that names the bars of a top list.
std::string LabelField(const ChartSettings& s, std::string_view report) {
  // The first match wins. Reports in kDetailOnReports use detail_on whole, while a report matched
  // by no test uses the part SplitPair takes from it.
  if (OneOf(report, {"CountriesTop", "CountriesTopSpider"})) return "CountryCod";
  if (OneOf(report, kDetailOnReports)) return s.detail_on;
  if (OneOf(report, kFilenameReports) || ascii::EqualsIgnoreCase(s.detail_on, "myindex"))
    return "filename";
  if (report == "Server Errors") return "StatusCode";
  if (report == "Views per Visit") return "PageVwCnt";
  return SplitPair(1, s.detail_on);
}

// The rows a list chart shows and whether the first one is an empty row to be left out.
struct RowSpan {
  std::size_t first = 0;
  std::size_t count = 0;
};

// The condition term of one row: (key field = value), the value bound.
void AddConditionTerm(const ListChartInput& in, std::size_t row, report::SqlFragment& terms) {
  const std::string field = SplitPair(1, in.settings.detail_on);
  if (field.empty()) return;
  // The field name comes from the report catalogue; only plain names become command text.
  if (!std::all_of(field.begin(), field.end(),
                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
    return;
  // Two rows on a field IP give (IP = ?) .or. (IP = ?). The value is bound, so quotes in the data
  // never become command text.
  if (!terms.empty()) terms.Append(" .or. ");
  terms.Append("(" + field + " = ");
  terms.AppendParam(in.rows.Text(row, field));
  terms.Append(")");
}

void FinishCondition(report::SqlFragment& terms, TrendLabels& trend) {
  // Without terms the condition stays empty, since a bare pair of brackets would not be a valid
  // condition.
  if (terms.empty()) return;
  trend.condition = report::SqlFragment(" .and. (");
  trend.condition.Append(terms);
  trend.condition.Append(") ");
}

void SetBandwidthAxis(const ListChartInput& in, chart::Chart& chart, std::size_t count) {
  const double kb = in.rows.Sum("nkb", count);
  chart.right.title = BandwidthAxisTitle(kb, in.texts);
}

// Adds series until the index exists, then resets that one, so a reused chart loses its old
// points. Growing the list may move its entries, so take no reference before the highest index
// exists.
chart::Series& FreshSeries(chart::Chart& chart, std::size_t index, SeriesKind kind) {
  while (chart.series.size() <= index) chart.AddSeries(kind);
  chart::Series& s = chart.series[index];
  s.Clear();
  s.kind = kind;
  s.active = true;
  return s;
}

}  // namespace

int ListChartHeight(std::size_t n_rows, int height) {
  // Integer division drops the fraction: 7 rows give 1050 / 20 = 52, so 252.
  if (n_rows < 20) return static_cast<int>(n_rows) * 150 / 20 + 200;
  return height;
}

std::string TopListKey(const ListChartInput& in, std::string_view report, std::size_t row) {
  // Visitor reports use the resolved name and fall back to the address, as TopListLabel does.
  // Elsewhere the value stays as stored: a country row keeps its code here while its label becomes
  // a name.
  if (OneOf(report, kVisitorReports)) {
    std::string resolved = in.rows.Text(row, "IPResolved");
    return resolved.empty() ? in.rows.Text(row, "IP") : resolved;
  }
  return in.rows.Text(row, LabelField(in.settings, report));
}

std::string TopListLabel(const ListChartInput& in, std::string_view report, std::size_t row) {
  if (OneOf(report, kVisitorReports)) {
    std::string resolved = in.rows.Text(row, "IPResolved");
    return resolved.empty() ? in.rows.Text(row, "IP") : resolved;
  }
  const std::string field = LabelField(in.settings, report);
  std::string label = in.rows.Text(row, field);
  if (ascii::EqualsIgnoreCase(field, "CountryCod")) {
    // A code that is empty or starts with a digit is not looked up and stays as it is.
    if (!label.empty() && !std::isdigit(static_cast<unsigned char>(label.front())))
      label = in.texts.CountryName(label);
  } else if (ascii::EqualsIgnoreCase(field, "Acceptable")) {
    label = label == "F" ? "Unacceptable" : "Acceptable";
  }
  // The stored number is cut to a whole and raised by one, so 4 is shown as 5. An empty value
  // becomes 0, so these rows never have an empty label.
  if (ascii::EqualsIgnoreCase(report, "Length Of Visit"))
    label = label.empty() ? "0"
                          : std::to_string(static_cast<long long>(in.rows.Number(row, field)) + 1);
  return label;
}

std::string TopListBarLabel(const ListChartInput& in, std::string_view report, std::size_t row,
                            const std::string& label) {
  std::string bar;
  if (report == "Referers")
    bar = RefererHost(label);
  else if (report == "TopBrowsers")
    bar = in.rows.Text(row, "Browser");
  else if (report == "Campaign Type and Campaign")
    bar = in.rows.Text(row, "Campaign");
  else
    bar = ShortLabel(label);
  // This test and the next overwrite what the chain above chose for their reports.
  if (report == "URLCatSummary") bar = in.texts.CategoryName(label);
  if (OneOf(report, {"MostPopAcceptWeb", "MostPopUnacceptWeb"}))
    bar = in.rows.Text(row, "Filename");
  bar = CutBarLabel(bar);
  // Tested after the cutting, so a label that only became empty there is caught too.
  if (bar.empty()) return "0";
  if (bar == "20" && report == "Views per Visit") return "20+";
  return bar;
}

bool FillTopListChart(const ListChartInput& in, std::string_view measure,
                      std::string_view measure_caption, std::string_view report,
                      chart::Chart& chart) {
  const ChartSettings& s = in.settings;
  // Clamped before the cast, because a negative int would become a huge size_t: -1 gives 0 bars
  // and 50 gives 20. Overview images take 10 whatever the limit is.
  const std::size_t bars =
      s.overview_images ? 10 : static_cast<std::size_t>(std::clamp(s.graph_limit, 0, 20));
  // 1
  const double kb = in.rows.Sum("nkb", static_cast<std::size_t>(std::max(s.graph_limit, 0)));
  // Divisor and axis title must come from the same sum, or the bandwidth bars would be scaled to
  // another unit than the title names.
  const double divisor = BandwidthDivisor(kb);
  chart.right.title = BandwidthAxisTitle(kb, in.texts);
  // 2
  FreshSeries(chart, 1, SeriesKind::kVerticalBar);  // both exist before either is referred to
  chart::Series& main = FreshSeries(chart, 0, SeriesKind::kVerticalBar);
  chart::Series& second = FreshSeries(chart, 1, SeriesKind::kVerticalBar);
  const bool counts =
      ascii::EqualsIgnoreCase(report, "Length of Visit") || report == "Views per Visit";
  chart.bottom.title = std::string(measure_caption);
  chart.bottom.title_visible = !counts;
  chart.legend.visible = !counts;
  chart.bottom.labels_visible = counts;
  chart.left.title.clear();
  main.title = in.texts.TranslateCaption(measure);
  chart.legend.position = chart::LegendPosition::kTop;
  second.active = s.country_referer_stat;
  // The second series has two meanings: conversions on the left axis when the report's name
  // contains Converted, otherwise bandwidth on the right axis, which is shown only while the
  // series is active.
  const bool converted =
      s.country_referer_stat && report.find("Converted") != std::string_view::npos;
  second.title = converted ? in.texts.TranslateCaption("Converted") : chart.right.title;
  second.uses_right_axis = !converted;
  chart.right.visible = second.active && !converted;
  main.color_each_point = true;
  main.color = s.BarColour();
  // 3
  chart.height = 220;
  in.trend.Clear();
  // 4-9
  report::SqlFragment terms;
  std::size_t row = 0;
  if (!in.rows.empty() && TopListLabel(in, report, 0).empty() && in.rows.Number(0, "Hits") == 0 &&
      in.rows.Number(0, "PageViews") == 0 && in.rows.Number(0, "Clients") == 0)
    row = 1;  // 5: an empty first row
  // Counts drawn bars, while row is the position in the data, so a skipped row costs no bar: with
  // a limit of 20 and an empty first row, rows 1 to 20 are drawn and rows 1 to 10 reach the trend
  // labels.
  std::size_t taken = 0;
  for (; row < in.rows.size() && taken < bars; ++row, ++taken) {
    const std::string label = TopListLabel(in, report, row);
    if (taken < 10) {
      AddConditionTerm(in, row, terms);
      in.trend.labels.push_back(label);
      in.trend.keys.push_back(TopListKey(in, report, row));
    }
    // The measure name picks the column; a name not listed reads the column named by detail_on.
    double value = 0;
    if (measure == "Bandwidth")
      value = in.rows.Number(row, "nkb");
    else if (OneOf(measure, {"Hits", "Count", "Most Downloaded Files", "FilesLeast", "Bookmark"}))
      value = in.rows.Number(row, "Hits");
    else if (OneOf(measure,
                   {"Page Views", "Accesses", "Length of Visit", "Entry Pages Bounce Rate"}))
      value = in.rows.Number(row, "PageViews");
    else if (measure == "Visits")
      value = in.rows.Number(row, "Clients");
    else
      value = in.rows.Number(row, s.detail_on);
    const std::string bar = TopListBarLabel(in, report, row, label);
    main.Add(bar, value);
    if (second.active)
      second.Add(
          bar, converted ? in.rows.Number(row, "Converted") : in.rows.Number(row, "nkb") / divisor);
  }
  // 10
  FinishCondition(terms, in.trend);
  // Also false when the limit is 0 or the only row was the skipped one.
  return taken > 0;
}

bool FillPieChart(const ListChartInput& in, std::string_view measure, std::string_view axis_caption,
                  std::string_view report, chart::Chart& chart) {
  const ChartSettings& s = in.settings;
  const std::size_t limit = static_cast<std::size_t>(std::clamp(s.graph_limit, 0, 20));
  SetBandwidthAxis(in, chart, limit);
  chart.series.clear();
  chart::Series& pie = chart.AddSeries(SeriesKind::kPie, in.texts.TranslateCaption(measure));
  chart.bottom.title = std::string(axis_caption);
  chart.legend.visible = true;
  chart.legend.position = chart::LegendPosition::kRight;
  in.trend.Clear();
  report::SqlFragment terms;
  std::size_t row = 0;
  // After the loop row is the number of slices, which height and result rely on: 8 slices give 60
  // + 200 = 260, and 20 give 350.
  for (; row < in.rows.size() && row < limit; ++row) {
    std::string label;
    if (report == "ClientErrors")
      label = in.rows.Text(row, "Descript");
    else if (report == "Requests causing Errors")
      label = in.rows.Text(row, "Filename");
    else
      label = in.rows.Text(row, s.detail_on) != "0" ? "Enabled" : "Disabled";
    double value = 0;
    if (measure == "Hits" || measure == "Count")
      value = in.rows.Number(row, "Hits");
    else if (measure == "Visits")
      value = in.rows.Number(row, "Clients");
    else
      value = in.rows.Number(row, "PageViews");
    if (row < 10) {
      AddConditionTerm(in, row, terms);
      in.trend.labels.push_back(label);
      // The key takes the stored value, as the label may be one of the words set above.
      in.trend.keys.push_back(in.rows.Text(row, SplitPair(1, s.detail_on)));
    }
    pie.Add(label, value);
  }
  FinishCondition(terms, in.trend);
  chart.height = ListChartHeight(row, 350);
  return row > 0;
}

bool FillErrorChart(const ListChartInput& in, std::string_view axis_caption,
                    std::string_view report, chart::Chart& chart) {
  const ChartSettings& s = in.settings;
  const std::size_t limit = static_cast<std::size_t>(std::clamp(s.graph_limit, 0, 20));
  chart.height = 200;
  SetBandwidthAxis(in, chart, limit);
  chart.series.clear();
  chart::Series& bars =
      chart.AddSeries(SeriesKind::kVerticalBar, in.texts.TranslateCaption("Hits"));
  // For these two reports the bars share the error colour and have their names under the axis; for
  // others each bar has its own colour and the legend is shown instead.
  bars.color_each_point = !OneOf(report, {"Requests causing Errors", "Server Errors"});
  bars.color = s.ErrorColour();
  chart.bottom.title = std::string(axis_caption);
  chart.legend.visible = bars.color_each_point;
  chart.legend.position = chart::LegendPosition::kTop;
  chart.bottom.labels_visible = !bars.color_each_point;
  std::size_t row = 0;
  for (; row < in.rows.size() && row < limit; ++row)
    bars.Add(ShortLabel(in.rows.Text(row, "FileName")), in.rows.Number(row, "Hits"));
  chart.height = ListChartHeight(row, chart.height);
  return row > 0;
}

bool FillWhoIsOnChart(const ListChartInput& in, std::string_view series_title,
                      std::string_view axis_caption, chart::Chart& chart) {
  chart.series.clear();
  chart::Series& gantt = chart.AddSeries(SeriesKind::kGantt, std::string(series_title));
  chart.bottom.title = std::string(axis_caption);
  chart.left.title.clear();
  chart.legend.visible = false;
  chart.bottom.format = [](double v) { return dt::FormatDateTime("hh:nn", v); };
  in.trend.Clear();
  constexpr std::size_t kMaxBars = 1000;
  int bar = 0;
  // Runs from the last row to the first, testing i before subtracting because an unsigned index
  // cannot go below 0. Past kMaxBars the front of the table is left out: of 1200 rows, 1199 down
  // to 200 are shown.
  for (std::size_t i = in.rows.size(); i > 0 && gantt.bars.size() < kMaxBars; --i) {
    const std::size_t row = i - 1;
    gantt.bars.push_back(chart::GanttBar{.label = in.rows.Text(row, "ip"),
                                         .start = in.rows.Number(row, "PrevVisit"),
                                         .end = in.rows.Number(row, "FirstVisit"),
                                         .row = bar++});
  }
  chart.height = 120 + 12 * bar;
  // True even without rows, so unlike the other fillers this one lets an empty chart be written.
  return true;
}

}  // namespace orv::writer::charts
