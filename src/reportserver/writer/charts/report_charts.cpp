/*
 * Chooses, fills and exports the chart images of a report page. BuildChartImage sorts a report by
 * its key and data-bound kind into no image, time activity, list, error list or plain bars; charts
 * to be written go through Export, which names the file, has ExportChartImage size and write it,
 * and records the outcome. ListChart leaves labels in trend_ that WriteTrendChart reads, so a
 * report's list chart must be built before its trend chart, with no ResetPage or other list chart
 * in between.
 */
#include "reportserver/writer/charts/report_charts.h"

#include <algorithm>

#include "base/ascii.h"
#include "platform/chart/png_export.h"
#include "reportserver/writer/charts/activity_chart.h"
#include "reportserver/writer/charts/chart_labels.h"
#include "reportserver/writer/charts/trend_chart.h"
#include "reportserver/writer/tables/report_keys.h"

namespace orv::writer::charts {

namespace {

using chart::SeriesKind;

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Reports whose page has no chart image.
bool HasNoImage(std::string_view key) {
  return OneOf(key, {"AuthDetail", "ErrorReferers", "SearchPhrasesPerEngine", "NoHitsSearch",
                     "PathThroughSite", "SpiderActivity", "TopDestinations", "PagesAuth", "PagesIP",
                     "AuthUserDetail", "AuthUserDetailByIP", "Sites Visited by Auth Users",
                     "Sites Visted by IP", "Acceptable Visits by Auth Users", "AuthUnaccept",
                     "AuthAccept", "FilesDetail"});
}

// Besides choosing the time-activity path, this list decides in ActivityImages whether a hits
// image is written.
bool IsActivityKey(std::string_view key) {
  return OneOf(key, {"Detail Daily Activity", "Hour of Day Activity", "Day of Week Activity",
                     "Day of Month Activity", "Detail Monthly Activity", "Detail Weekly Activity"});
}

bool IsPieReport(std::string_view key) {
  return OneOf(key, {"Frame Support", "VBScript Support", "JavaScript Support",
                     "Java Applet Support", "ActiveX Support"});
}

}  // namespace

// Looks only at files that were written; a failed export appears in errors instead.
bool ChartImages::Has(ImageKind kind) const {
  return std::any_of(written.begin(), written.end(),
                     [kind](const WrittenImage& w) { return w.kind == kind; });
}

ReportCharts::ReportCharts(ChartSettings settings, const ChartTexts& texts, ImageNamer namer)
    : settings_(std::move(settings)), texts_(texts), namer_(std::move(namer)) {}

// graph_height_ grows through max, so without this reset a tall chart would carry over to the next
// page. The outlines are kept, as they do not depend on the page.
void ReportCharts::ResetPage() {
  trend_.Clear();
  scenario_.Clear();
  last_size_ = {};
  graph_height_ = 0;
}

chart::Chart ReportCharts::NewChart() const {
  chart::Chart c;
  c.palette = settings_.palette;
  c.width = 620;
  c.height = 220;
  c.back_wall.color = chart::kWhite;
  c.bottom_wall.color = chart::kWhite;
  return c;
}

Result<chart::ImageSize> ReportCharts::ExportChartImage(const std::filesystem::path& file,
                                                        chart::Chart& chart,
                                                        std::string_view report_key,
                                                        bool activity_chart) {
  // 1
  chart.width = report_key == "Scenario Analysis" ? scenario_.width() : 620;
  // Later settings win: the width starts at 620 or the scenario's own, becomes 340 in overview
  // mode, and a drill filter without country_referer_stat makes it 400 in either case. Outside
  // overview mode activity charts get height 120, whatever the caller set.
  if (settings_.overview_mode) {
    chart.width = 340;
    if (activity_chart) chart.bottom.alternate_labels = true;
  } else if (activity_chart) {
    chart.height = 120;
  }
  if (settings_.drill_filter && !settings_.country_referer_stat) chart.width = 400;
  // 3
  chart.background = settings_.word_format ? chart::kWhite : chart::Rgb{247, 247, 247};
  // 4: the file name in lower case, as the web page links it (the image page's links are written
  // in lower case); the folder is the writer's resolved html folder and keeps its case.
  const std::filesystem::path target = file.parent_path() / ascii::Lower(file.filename().string());
  Result<chart::ImageSize> size = chart::ExportPng(chart, target);
  // A failed write returns before the sizes are stored, so last_size_ and graph_height_ describe
  // only images that were written.
  if (!size.ok()) return size;
  // 2
  last_size_ = *size;
  graph_height_ = std::max(graph_height_, size->height);
  return size;
}

void ReportCharts::Export(ChartImages& out, ImageKind kind, std::string_view report_key,
                          chart::Chart& chart, const std::filesystem::path& folder,
                          bool activity_chart) {
  const std::filesystem::path file = folder / namer_(report_key, kind);
  Result<chart::ImageSize> size = ExportChartImage(file, chart, report_key, activity_chart);
  // A failure is noted and the caller goes on to its next image; ok is not changed.
  if (!size.ok()) {
    out.errors.push_back(size.status().ToString());
    return;
  }
  // Repeats the lower-casing done in ExportChartImage so that the recorded path is the one on
  // disk; change both together.
  out.written.push_back(
      WrittenImage{kind, file.parent_path() / ascii::Lower(file.filename().string()), *size});
}

bool ReportCharts::ListChart(ChartImages& out, const ChartImageRequest& request,
                             const RowReader& rows) {
  // The images are named after the key the engine hands over; the chart rules know some reports
  // by their names ("ViewsPerVisit" is "Views per Visit"), as the table rules do.
  const std::string& key = request.report_key;
  const std::string_view rules = report::tables::TableKeyOf(key);
  const ListChartInput in{settings_, texts_, rows, trend_};
  chart::Chart chart = NewChart();
  bool has_chart = false;
  if (IsPieReport(rules)) {
    // The y caption is passed untranslated because the filler compares it as the measure name; the
    // x caption is only displayed.
    has_chart = FillPieChart(in, request.y_caption, texts_.TranslateCaption(request.x_caption),
                             rules, chart);
  } else if (rules == "Who is on" || rules == "Recent Spiders") {
    has_chart =
        FillWhoIsOnChart(in, request.y_caption, texts_.TranslateCaption(request.x_caption), chart);
  } else if (rules == "Scenario Analysis") {
    // Build keeps its shapes in scenario_, and ExportChartImage asks them for the width, so they
    // are cleared only after the export.
    has_chart = scenario_.Build(rows, request.total_visits);
    scenario_.ApplyTo(chart);
  } else {
    has_chart = FillTopListChart(in, request.y_caption, texts_.TranslateCaption(request.x_caption),
                                 rules, chart);
  }
  if (!has_chart) return false;
  Export(out, ImageKind::kMain, key, chart, request.image_folder, false);
  if (key == "Top Visitor Countries") {
    chart::Chart map = NewChart();
    map.height = chart.height;
    map.legend.visible = false;
    // The flag is set even if reading fails, so a failure is not tried again and the map is
    // exported without outlines.
    if (!outlines_read_) {
      outlines_ = chart::CountryOutlines::Shipped();
      outlines_read_ = true;
    }
    if (outlines_.ok()) map.outlines = &*outlines_;
    chart::Series& values = map.AddSeries(SeriesKind::kMap, texts_.TranslateCaption("Visits"));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::string code = rows.Text(r, "CountryCod");
      // Adds rather than assigns, as several rows may lead to one outline: 3 and 4 clients give 7.
      // The map counts all rows that have a code, not only those drawn as bars.
      if (!code.empty()) values.map_values[chart::OutlineCode(code)] += rows.Number(r, "Clients");
    }
    Export(out, ImageKind::kMap, key, map, request.image_folder, false);
  }
  if (key == "Scenario Analysis") scenario_.Clear();
  return true;
}

void ReportCharts::ActivityImages(ChartImages& out, std::string_view key,
                                  std::string_view period_kind, const std::filesystem::path& folder,
                                  const RowReader& rows, bool summary_page) {
  // The chart is filled once and exported several times, with show switching the visible series in
  // between.
  chart::Chart chart = NewChart();
  FillActivityChart(ActivityInput{settings_, texts_, rows}, period_kind, chart);
  // ExportChartImage sets the height of activity charts only outside overview mode, so the
  // overview height is set here.
  if (settings_.overview_mode) chart.height = 100;
  const std::size_t points = chart.series.empty() ? 0 : chart.series.front().points.size();
  // The daily report and the summary page alternate labels at any number of points, the weekly
  // report from 6 points on and the others from 32.
  chart.bottom.alternate_labels = summary_page || points > 31 ||
                                  period_kind == "Detail Daily Activity" ||
                                  (period_kind == "Detail Weekly Activity" && points > 5);
  chart.view_3d = settings_.view_3d;
  // The unit title of the left axis belongs to the bandwidth series; an image without it shows
  // no title there.
  const std::string unit_title = chart.left.title;
  // Each call overwrites the left title, so it is restored from the copy above; otherwise the
  // first image without bandwidth would lose it for the later ones.
  const auto show = [&](std::initializer_list<int> series, bool legend) {
    ShowOnlySeries(chart, series, legend);
    chart.left.title = chart.series[kBandwidthSeries].active ? unit_title : std::string();
  };
  // A watch group gets one image with three series and a legend, and returns before the images per
  // measure.
  const bool group = IsWatchGroupKey(key);
  if (group)
    show({kClientsSeries, kHitsSeries, kPageViewsSeries}, true);
  else
    show({kClientsSeries}, false);
  Export(out, ImageKind::kMain, key, chart, folder, true);
  if (group) return;
  show({kPageViewsSeries}, false);
  Export(out, ImageKind::kPage, key, chart, folder, true);
  if (IsActivityKey(key) || summary_page) {
    show({kHitsSeries}, false);
    Export(out, ImageKind::kHits, key, chart, folder, true);
  }
  show({kBandwidthSeries}, false);
  Export(out, ImageKind::kDetail, key, chart, folder, true);
  // An activity report thus gets up to five images, or four in overview mode; the summary page
  // gets up to four as well.
  if (!settings_.overview_mode && !summary_page) {
    show({kClientsSeries, kBandwidthSeries}, true);
    Export(out, ImageKind::kClientsBandwidth, key, chart, folder, true);
  }
}

ChartImages ReportCharts::BuildChartImage(const ChartImageRequest& request, const RowReader& rows) {
  ChartImages out;
  const std::string& key = request.report_key;
  // 2
  if (HasNoImage(key)) return out;
  const bool time_kind = IsActivityKey(key) || IsWatchGroupKey(key) ||
                         key.find("summarystatistics") != std::string::npos;
  // 6: the time-activity reports and the watch groups.
  if (time_kind) {
    ActivityImages(out, key, key, request.image_folder, rows, false);
    return out;
  }
  // 3: the list reports.
  if (request.data_bound == report::Chart::kNone) {
    out.ok = ListChart(out, request, rows) || key == "NoHitsSearch";
    return out;
  }
  // 4: the error lists.
  chart::Chart chart = NewChart();
  if (OneOf(key, {"Requests causing Errors", "ClientErrors", "Server Errors"})) {
    const ListChartInput in{settings_, texts_, rows, trend_};
    // An error list without rows writes no file but leaves ok true.
    if (FillErrorChart(in, texts_.TranslateCaption(request.x_caption), key, chart)) {
      chart.view_3d = settings_.view_3d && key != "Server Errors";
      Export(out, ImageKind::kMain, key, chart, request.image_folder, false);
    }
    return out;
  }
  // 5: another data-bound chart: the report's hits per row.
  const double kb = rows.Sum("nkb");
  // Counts of errors carry no bandwidth: their axis is named after what it counts.
  chart.left.title = kb == 0 && request.data_bound == report::Chart::kDailyError
                         ? texts_.TranslateCaption(request.y_caption)
                         : BandwidthAxisTitle(kb, texts_);
  chart.bottom.title = texts_.TranslateCaption(request.x_caption);
  chart.legend.visible = false;
  if (request.data_bound == report::Chart::kDailyError) {
    FillDailyErrorBars(rows, chart);
  } else {
    chart::Series& bars = chart.AddSeries(SeriesKind::kVerticalBar, request.y_caption);
    bars.color = settings_.BarColour();
    const std::string label_field = rows.Has("DDate") ? "DDate" : SplitPair(1, settings_.detail_on);
    for (std::size_t r = 0; r < rows.size(); ++r)
      bars.Add(ShortLabel(rows.Text(r, label_field)), rows.Number(r, "Hits"));
  }
  chart.view_3d = settings_.view_3d;
  const chart::Series& bars = chart.series.front();
  // A single bar of value 0 counts as no data, while two or more bars are drawn even if all are 0.
  if (bars.points.size() > 1 || (bars.points.size() == 1 && bars.points.front().value != 0))
    Export(out, ImageKind::kMain, key, chart, request.image_folder, false);
  return out;
}

void ReportCharts::FillDailyErrorBars(const RowReader& rows, chart::Chart& chart) const {
  chart::Series& bars =
      chart.AddSeries(SeriesKind::kVerticalBar, texts_.TranslateCaption("Error Count"));
  bars.color = settings_.ErrorColour();
  // DYearMonth is preferred when the rows have both columns.
  const std::string_view day_field = rows.Has("DYearMonth") ? "DYearMonth" : "DDate";
  for (std::size_t r = 0; r < rows.size(); ++r)
    bars.Add(DayLabel(rows.Text(r, day_field)), rows.Number(r, "Hits"));
}

ChartImages ReportCharts::WriteTrendChart(std::string_view report_key,
                                          std::string_view measure_caption,
                                          std::string_view measure,
                                          const std::filesystem::path& image_folder,
                                          const RowReader& rows) {
  ChartImages out;
  chart::Chart chart = NewChart();
  // For PagesTop the section becomes PagesTopDetail.
  const std::string section = std::string(report_key) + "Detail";
  if (!FillTrendChart(TrendInput{settings_, texts_, rows, trend_}, measure_caption, section,
                      measure, chart)) {
    out.ok = false;
    return out;
  }
  chart.height = 240;
  const bool drill = settings_.drill_filter;
  // Must run before the country_referer_stat block, which switches series 1 on again even under a
  // drill filter. Series 0 is not touched here.
  for (std::size_t i = 1; i < chart.series.size(); ++i) chart.series[i].active = !drill;
  if (drill) chart.legend.visible = false;
  if (settings_.country_referer_stat && chart.series.size() >= 2) {
    chart.series[1].active = true;
    chart.series[0].color = chart::Rgb{148, 170, 255};
    chart.series[1].color = chart::Rgb{33, 255, 33};
  }
  Export(out, ImageKind::kDetail, report_key, chart, image_folder, false);
  return out;
}

ChartImages ReportCharts::WriteSummaryCharts(std::string_view report_key,
                                             std::string_view period_kind,
                                             const std::filesystem::path& image_folder,
                                             const RowReader& rows) {
  ChartImages out;
  // report_key names the files and period_kind decides how the chart is filled; the final true
  // adds the hits image for any key and leaves out the combined one.
  ActivityImages(out, report_key, period_kind, image_folder, rows, true);
  return out;
}

}  // namespace orv::writer::charts
