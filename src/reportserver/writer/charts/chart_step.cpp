/*
 * Connects the page writer to the chart fillers and the activity table. A chart call first
 * refreshes the settings from the writer, then draws from the rows of its open result, and
 * Outcome() carries errors and image sizes back to the writer. WriterChartStep keeps one
 * ReportCharts between calls, because a trend chart depends on labels left by the top list drawn
 * before it. InstallChartSeams() registers these parts, with one step shared by the chart seam and
 * the summary page.
 */
#include "reportserver/writer/charts/chart_step.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "reportserver/data/result_source.h"
#include "reportserver/writer/charts/activity_chart.h"
#include "reportserver/writer/charts/activity_table.h"
#include "reportserver/writer/report_texts.h"
#include "reportserver/writer/tables/page_writer/reporter_table_host.h"

namespace orv::writer::charts {

namespace {

// The rows of the writer's open result table; no rows when none is open.
const report::ResultRows& RowsOf(TfrmReporter& writer) {
  // Static because the function returns a reference, which a plain local would leave dangling.
  static const report::ResultRows kNoRows;
  return writer.Results().IsOpen() ? writer.Results().Rows() : kNoRows;
}

// "#rrggbb" as a colour; `fallback` for another text.
chart::Rgb ColourOf(std::string_view text, chart::Rgb fallback) {
  text = ascii::Trim(text);
  // The length is checked first because %2x also accepts a single digit, so sscanf alone would
  // take "#1 2 3". A full text such as "#0066CC" gives 0, 102, 204.
  if (text.size() != 7 || text.front() != '#') return fallback;
  unsigned r = 0, g = 0, b = 0;
  if (std::sscanf(std::string(text).c_str(), "#%2x%2x%2x", &r, &g, &b) != 3) return fallback;
  return chart::Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                    static_cast<std::uint8_t>(b)};
}

ChartImage ToWriterKind(ImageKind kind) {
  // There is no default case, so a compiler can warn here when ImageKind gains a value. The return
  // after the switch covers values outside the enumeration.
  switch (kind) {
    case ImageKind::kMain:
      return ChartImage::kMain;
    case ImageKind::kPage:
      return ChartImage::kPage;
    case ImageKind::kHits:
      return ChartImage::kHits;
    case ImageKind::kDetail:
      return ChartImage::kDetail;
    case ImageKind::kMap:
      return ChartImage::kMap;
    case ImageKind::kClientsBandwidth:
      return ChartImage::kClientsBandwidth;
  }
  return ChartImage::kMain;
}

}  // namespace

std::string WriterChartTexts::Word(std::string_view key) const { return writer_.Word(key); }
std::string WriterChartTexts::TranslateCaption(std::string_view caption) const {
  return writer_.TranslateCaption(caption);
}
std::string WriterChartTexts::CountryName(std::string_view code) const {
  // The lower-case country code is itself the word key: "US" is looked up as "us".
  return writer_.Word(ascii::Lower(code));
}
std::string WriterChartTexts::CategoryName(std::string_view category) const {
  // The category list of the lookup module names a category by its number.
  shared::TMDM* lists = const_cast<TfrmReporter&>(writer_).mdm();
  const std::string_view number = ascii::Trim(category);
  // These tests keep std::stoll from throwing. all_of is true for an empty text, so that is ruled
  // out separately, and at most 11 digits fit a long long.
  if (lists != nullptr && !number.empty() &&
      std::all_of(number.begin(), number.end(), ascii::IsDigit) && number.size() < 12) {
    auto info = lists->GetCategory(std::stoll(std::string(number)));
    if (info.ok() && !info->name.empty()) return info->name;
  }
  // A category that is no number, is unknown or has no name is shown by its own text.
  return std::string(category);
}
std::string WriterChartTexts::StreamingCaption(std::string_view heads) const {
  return const_cast<TfrmReporter&>(writer_).StreamingCaption(heads);
}
std::string WriterChartTexts::WatchName(int n) const {
  std::string name = writer_.GetWatchName(n);
  // The fallback has a blank, "Watch 3", unlike the result field Watch3, so it serves for display
  // and not as a field name.
  return name.empty() ? "Watch " + std::to_string(n) : name;
}

ChartSettings SettingsOf(TfrmReporter& writer, std::string_view key) {
  // `view_3d`, `chart_width` and `bar_layout` are not filled from the writer and keep the defaults
  // of ChartSettings.
  ChartSettings s;
  const WriterRequest& r = writer.request();
  const SiteRecord& site = writer.site();
  s.graph_limit = writer.graph_limit();
  s.overview_mode = r.overview_mode;
  s.overview_images = r.overview_images;
  s.drill_filter = !r.drill_filter.empty();
  s.country_referer_stat = IsCountryRefererStat(key);
  // DetailOn: the report's catalogue row, else what the engine set for this report (the tables
  // read it in the same order, so bars and rows are named by the same field).
  const report::ReportLayoutRow* row = writer.PageLayout(key);
  s.detail_on =
      row != nullptr && !row->detail_on.empty() ? row->detail_on : writer.Detail().detail_field;
  const auto& colours = writer.back_colours();
  // Index 11 needs at least twelve colours. With fewer, or with a text that is no colour, the
  // default bar colour stays.
  if (colours.size() > 11) s.bar_colour = ColourOf(colours[11], s.bar_colour);
  // The engine's colour is a colour-list value: red in the low byte, blue in the third.
  if (const auto c = writer.Detail().error_series_colour)
    s.error_colour = chart::Rgb{static_cast<std::uint8_t>(*c & 0xFF),
                                static_cast<std::uint8_t>((*c >> 8) & 0xFF),
                                static_cast<std::uint8_t>((*c >> 16) & 0xFF)};
  s.palette = writer.palette();
  s.word_format = writer.IsWordFormat();
  s.interactive = site.site_type == "Interactive";
  // Without a language module or a language name the report counts as English.
  s.english = writer.dm3() == nullptr || writer.dm3()->language().empty() ||
              writer.dm3()->language() == "English";
  s.media = writer.is_media();
  s.show_hits = site.show_hits;
  s.show_page_views = site.show_page_vw;
  s.show_clients = site.show_client;
  s.show_bandwidth = site.show_bandw;
  s.bandwidth_series = writer.Detail().bandwidth_series;
  s.incl_images = site.incl_images;
  s.session_stamp = r.session_stamp;
  s.image_type = site.image_type;
  return s;
}

ReportCharts& WriterChartStep::ChartsFor(TfrmReporter& writer, std::string_view key) {
  // Made on the first call and then kept. The texts and the image name callback hold references to
  // this first writer, so it must outlive their use and the step must not be passed another one.
  // `texts_` comes first because ReportCharts is given a reference to it.
  if (!charts_) {
    texts_ = std::make_unique<WriterChartTexts>(writer);
    charts_ = std::make_unique<ReportCharts>(
        ChartSettings{}, *texts_, [&writer](std::string_view report_key, ImageKind kind) {
          return writer.ImageName(report_key, ToWriterKind(kind));
        });
  }
  // The whole settings object is replaced on each call, so a value set directly on `charts_` lasts
  // until the next report.
  charts_->settings() = SettingsOf(writer, key);
  return *charts_;
}

// Reads `charts_` without a check, so ChartsFor() must have run before.
ChartOutcome WriterChartStep::Outcome(TfrmReporter& writer, const ChartImages& images) {
  ChartOutcome out;
  out.ok = images.ok;
  for (const WrittenImage& w : images.written) out.written.push_back(ToWriterKind(w.kind));
  for (const std::string& error : images.errors) writer.Log(error);
  // The sizes change only when an image was written; a failed chart leaves those of the one
  // before.
  if (!images.written.empty()) {
    writer.flags().image_width = charts_->last_size().width;
    writer.flags().graph_height = charts_->graph_height();
  }
  return out;
}

ChartOutcome WriterChartStep::BuildChartImage(TfrmReporter& writer, const ChartRequest& request) {
  ReportCharts& charts = ChartsFor(writer, request.report_key);
  // A new chart image starts from a reset page. WriteTrendChart() does not reset, since it follows
  // on from the labels kept here.
  charts.ResetPage();
  const ChartImageRequest req{
      .report_key = request.report_key,
      .y_caption = request.y_caption,
      .x_caption = request.x_caption,
      .data_bound = request.chart,
      .image_folder = request.image_folder,
      .total_visits = writer.engine() != nullptr
                          ? static_cast<double>(writer.engine()->Totals().clients)
                          : 0.0};
  const report::ResultRows& rows = RowsOf(writer);
  // A cross table's result leads every group with its total row: its chart shows one bar a
  // group, named by the group, not the group rows and their rows side by side.
  const std::string_view detail_on = charts.settings().detail_on;
  // A key field of "Country;City" groups by "Country"; without a semicolon the whole text is the
  // field. The grouped rows need a named variable because RowReader keeps a reference to them and
  // must not outlive them.
  const std::optional<report::ResultRows> groups =
      writer.engine() != nullptr && writer.engine()->QueryMode() == "Query2" && !detail_on.empty()
          ? std::optional(report::GroupTotalRows(rows, detail_on.substr(0, detail_on.find(';'))))
          : std::nullopt;
  ChartImages images = charts.BuildChartImage(req, RowReader(groups ? *groups : rows));
  // Runs after the main chart, whose image and labels it checks for, and before Outcome(), so that
  // trend images and errors are reported with the others.
  DrawTrendAhead(writer, charts, request, images);
  return Outcome(writer, images);
}

// The page links the trend image in its panels, which it writes before the engine hands over
// the trend section; the daily rows are in the second result table already, so the trend chart
// is drawn now and the panel finds it (the section draws it again from the same rows).
void WriterChartStep::DrawTrendAhead(TfrmReporter& writer, ReportCharts& charts,
                                     const ChartRequest& request, ChartImages& images) {
  const WriterRequest& r = writer.request();
  // Both trend switches must be on and the main image written. Without kept labels there are no
  // series to draw, and time reports and watch groups get no trend chart here.
  if (!r.show_trend || !r.trend_wanted || !images.Has(ImageKind::kMain) ||
      IsActivityReport(request.report_key) || IsWatchGroupKey(request.report_key) ||
      charts.trend_labels().labels.empty())
    return;
  auto folders = writer.Folders();
  if (!folders.ok()) return;
  // A separate source on the statistics database leaves the writer's own open result as it is. It
  // must live until the chart is drawn, as the reader refers to its rows.
  report::SqliteResultSource daily(folders->statistics.string());
  if (!daily.Open(writer.GetResultTable2()).ok()) return;  // a report without daily rows
  // The caption is passed twice: translated as the title, and untranslated as the name of the
  // value field.
  const ChartImages trend =
      charts.WriteTrendChart(request.report_key, writer.TranslateCaption(request.y_caption),
                             request.y_caption, request.image_folder, RowReader(daily.Rows()));
  // `ok` is left alone, so a trend chart that fails adds its errors to the log but does not fail
  // the main chart.
  images.written.insert(images.written.end(), trend.written.begin(), trend.written.end());
  images.errors.insert(images.errors.end(), trend.errors.begin(), trend.errors.end());
}

ChartOutcome WriterChartStep::WriteTrendChart(TfrmReporter& writer,
                                              const report::SectionRequest& section) {
  std::string key = section.section_name;
  // The section is named after its report: "PagesDetail" becomes "Pages", the key under which
  // settings and image names are found.
  if (key.ends_with("Detail")) key.resize(key.size() - 6);
  ReportCharts& charts = ChartsFor(writer, key);
  auto html = writer.HtmlFolder();
  if (!html.ok()) {
    writer.Log(html.status().ToString());
    return {.ok = false};
  }
  const report::ResultRows& rows = RowsOf(writer);
  return Outcome(writer, charts.WriteTrendChart(key, writer.TranslateCaption(section.left_title),
                                                section.value_field, *html, RowReader(rows)));
}

ChartImages WriterChartStep::WriteSummaryCharts(TfrmReporter& writer, std::string_view key,
                                                std::string_view period_kind) {
  ReportCharts& charts = ChartsFor(writer, key);
  charts.ResetPage();
  auto html = writer.HtmlFolder();
  if (!html.ok()) {
    writer.Log(html.status().ToString());
    return {.ok = false};
  }
  const report::ResultRows& rows = RowsOf(writer);
  ChartImages images = charts.WriteSummaryCharts(key, period_kind, *html, RowReader(rows));
  // Called for its effects, the logged errors and the image sizes. The returned outcome is dropped
  // because the caller gets the fuller `images`.
  Outcome(writer, images);
  return images;
}

void ActivityTableWriter::WriteTable(TfrmReporter& writer, const TableArgs& args) {
  report::tables::ReporterTableHost host(writer);
  WriterChartTexts texts(writer);
  const report::ResultRows& rows = RowsOf(writer);
  // The averages end with this call; what remains is the table written through the host.
  ActivitySums sums;
  WriteActivityTable(host, texts, RowReader(rows), args.key, args.title, sums);
}

void InstallChartSeams(WriterSeams& seams) {
  // One step serves both seams, so the summary page draws with the same ReportCharts as the other
  // charts. As a step binds to the first writer it serves, each writer needs its own call of this
  // function.
  auto step = std::make_shared<WriterChartStep>();
  seams.charts = step;
  seams.tables.Set(TableKind::kActivity, std::make_shared<ActivityTableWriter>());
  seams.tables.Set(TableKind::kSummaryStatistics, std::make_shared<SummaryStatisticsWriter>(step));
}

}  // namespace orv::writer::charts
