#pragma once
// Chart images of a report: their names (one function names every chart image, for the page,
// the saved page, the overview pages and the purge of a session's files) and the chart step of
// the page writer, which fills a report's charts and exports them as image files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reportserver/data/reporter_services.h"

namespace orv::writer {

class TfrmReporter;

// Which image of a report.
enum class ChartImage : std::uint8_t {
  kMain,              // the report's chart (visits for the activity reports)
  kPage,              // page views of the activity reports
  kHits,              // hits of the activity reports
  kDetail,            // the trend chart, or bandwidth of the activity reports
  kMap,               // the world map of "Top Visitor Countries"
  kClientsBandwidth,  // clients and bandwidth together
  kOverview,          // the small image of an overview page
};

// The report key lower-cased with every blank removed.
std::string ImageKey(std::string_view report_key);

// The file name of one chart image of a report: ImageKey + the kind's infix + the session stamp +
// "." + image type ("s" in front for the overview image; "2" before the dot for clients and
// bandwidth). The image type is the profile's ImageType, "png" when empty.
std::string ChartImageName(std::string_view report_key, ChartImage kind,
                           std::string_view session_stamp, std::string_view image_type);

// What the chart step is asked to draw (the arguments of BuildChartImage).
struct ChartRequest {
  std::string report_key{};
  std::string y_caption{};
  report::Chart chart = report::Chart::kNone;  // the data-bound chart the page picked
  std::filesystem::path image_folder{};        // the site's html folder
  std::string x_caption{};
};

// The images the chart step wrote, so that the page links only images that exist.
struct ChartOutcome {
  bool ok = true;  // the result of BuildChartImage
  std::vector<ChartImage> written{};
  bool Has(ChartImage kind) const;
};

// The chart step. The page assembly calls BuildChartImage once per report page (and per report
// of an overview page while the writer collects overview images) with the report's result open
// in the writer; WriteTrendChart exports the trend chart from the second result table.
class ChartStep {
 public:
  virtual ~ChartStep() = default;
  virtual ChartOutcome BuildChartImage(TfrmReporter& writer, const ChartRequest& request) = 0;
  virtual ChartOutcome WriteTrendChart(TfrmReporter& writer,
                                       const report::SectionRequest& section) = 0;
};

// The chart step of a writer without charts: no image is drawn, so the page has no graph panel.
class NoChartStep final : public ChartStep {
 public:
  ChartOutcome BuildChartImage(TfrmReporter&, const ChartRequest&) override { return {}; }
  ChartOutcome WriteTrendChart(TfrmReporter&, const report::SectionRequest&) override { return {}; }
};

}  // namespace orv::writer
