#pragma once
// ReportCharts: the chart step of one report page. It picks the chart of a report, has the
// matching filler fill it from the report's rows, sizes it for the page and exports it as image
// files into the site's html folder, and does the same for the trend chart of the report's
// second result table and for the four time charts of the summary statistics page.
//
// One ReportCharts serves one page writer; it keeps, from one chart to the next, the labels the
// top list leaves for the trend chart, the size of the last exported chart and the greatest
// chart height of the page. Files are written whole or not at all (png_export.h); a chart that
// has no data writes no file, and the result says which images exist.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/chart/chart.h"
#include "platform/chart/country_outlines.h"
#include "reportserver/data/reporter_services.h"
#include "reportserver/writer/charts/chart_inputs.h"
#include "reportserver/writer/charts/list_charts.h"
#include "reportserver/writer/charts/scenario_chart.h"

namespace orv::writer::charts {

// Which image of a report.
enum class ImageKind : std::uint8_t {
  kMain,              // the report's chart (visits for the activity reports)
  kPage,              // page views of the activity reports
  kHits,              // hits of the activity reports
  kDetail,            // the trend chart, or bandwidth of the activity reports
  kMap,               // the world map of "Top Visitor Countries"
  kClientsBandwidth,  // visits and bandwidth together
};

// The file name of an image of a report (the page writer's naming: report key, session stamp,
// image type; the "s" of an overview image included).
using ImageNamer = std::function<std::string(std::string_view report_key, ImageKind kind)>;

struct WrittenImage {
  ImageKind kind = ImageKind::kMain;
  std::filesystem::path file{};
  chart::ImageSize size{};
};

struct ChartImages {
  bool ok = true;  // the result of the chart step: false when a top list had no rows
  std::vector<WrittenImage> written{};
  std::vector<std::string> errors{};  // files that could not be written, with the reason
  bool Has(ImageKind kind) const;
};

// What the page hands to the chart step for one report.
struct ChartImageRequest {
  std::string report_key{};
  std::string y_caption{};  // the catalogue's LeftTitle: the measure of a top list
  std::string x_caption{};  // the catalogue's BotTitle
  report::Chart data_bound = report::Chart::kNone;  // the data-bound chart the page picked
  std::filesystem::path image_folder{};
  double total_visits = 0;  // the engine's running total of visits (the scenario shares)
};

class ReportCharts {
 public:
  // `texts` must outlive the object; the country outlines are read once, when first needed.
  ReportCharts(ChartSettings settings, const ChartTexts& texts, ImageNamer namer);

  ChartSettings& settings() { return settings_; }
  const ChartSettings& settings() const { return settings_; }

  // The chart step of a report page over the report's rows.
  ChartImages BuildChartImage(const ChartImageRequest& request, const RowReader& rows);
  // The trend chart of a report from its second result table, as the kDetail image of the
  // report; the labels are those the report's top list kept.
  ChartImages WriteTrendChart(std::string_view report_key, std::string_view measure_caption,
                              std::string_view measure, const std::filesystem::path& image_folder,
                              const RowReader& rows);
  // The four time charts of the summary statistics page (visits, page views, hits, bandwidth),
  // from the rows of the activity report `period_kind` ("Hour of Day Activity" for one day).
  ChartImages WriteSummaryCharts(std::string_view report_key, std::string_view period_kind,
                                 const std::filesystem::path& image_folder, const RowReader& rows);

  // Sizes the chart for the page (width, background) and writes it; remembers its size.
  Result<chart::ImageSize> ExportChartImage(const std::filesystem::path& file, chart::Chart& chart,
                                            std::string_view report_key, bool activity_chart);

  chart::ImageSize last_size() const { return last_size_; }
  int graph_height() const { return graph_height_; }
  const TrendLabels& trend_labels() const { return trend_; }
  const ScenarioShapes& scenario() const { return scenario_; }
  // Forgets the labels and sizes of the last page.
  void ResetPage();

 private:
  void Export(ChartImages& out, ImageKind kind, std::string_view report_key, chart::Chart& chart,
              const std::filesystem::path& folder, bool activity_chart);
  // The images of an activity chart named after `key`, filled as the report `period_kind`.
  void ActivityImages(ChartImages& out, std::string_view key, std::string_view period_kind,
                      const std::filesystem::path& folder, const RowReader& rows,
                      bool summary_page);
  bool ListChart(ChartImages& out, const ChartImageRequest& request, const RowReader& rows);
  // The daily error chart: one bar of error counts a day, in the error charts' colour.
  void FillDailyErrorBars(const RowReader& rows, chart::Chart& chart) const;
  chart::Chart NewChart() const;

  ChartSettings settings_;
  const ChartTexts& texts_;
  ImageNamer namer_;
  TrendLabels trend_{};
  ScenarioShapes scenario_{};
  chart::ImageSize last_size_{};
  int graph_height_ = 0;
  Result<chart::CountryOutlines> outlines_{Status::NotFound("not read")};
  bool outlines_read_ = false;
};

}  // namespace orv::writer::charts
