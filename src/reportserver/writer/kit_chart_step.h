#pragma once
// The chart step of the page writer on the report charts (writer/charts): it hands the writer's
// settings, language texts and image names to the chart fillers and tells the page which images
// were written.

#include <memory>

#include "reportserver/writer/chart_images.h"
#include "reportserver/writer/charts/report_charts.h"

namespace orv::writer {

// The language texts of the charts over a page writer's language tables.
class WriterChartTexts final : public charts::ChartTexts {
 public:
  explicit WriterChartTexts(TfrmReporter* writer = nullptr) : writer_(writer) {}
  void SetWriter(TfrmReporter* writer) { writer_ = writer; }
  std::string Word(std::string_view key) const override;
  std::string TranslateCaption(std::string_view caption) const override;
  std::string CountryName(std::string_view code) const override;
  std::string CategoryName(std::string_view category) const override;
  std::string StreamingCaption(std::string_view heads) const override;
  std::string WatchName(int n) const override;

 private:
  TfrmReporter* writer_;
};

class KitChartStep final : public ChartStep {
 public:
  KitChartStep();
  ~KitChartStep() override;
  ChartOutcome BuildChartImage(TfrmReporter& writer, const ChartRequest& request) override;
  ChartOutcome WriteTrendChart(TfrmReporter& writer,
                               const report::SectionRequest& section) override;

 private:
  // The chart object of the writer, its settings taken from the writer's page.
  charts::ReportCharts& Charts(TfrmReporter& writer);
  ChartOutcome Outcome(TfrmReporter& writer, const charts::ChartImages& images);

  WriterChartTexts texts_{};
  TfrmReporter* writer_ = nullptr;
  std::unique_ptr<charts::ReportCharts> charts_;
};

}  // namespace orv::writer
