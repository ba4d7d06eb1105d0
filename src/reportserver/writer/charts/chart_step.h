#pragma once
// The chart step and the time tables plugged into the page writer (TfrmReporter): the writer's
// state turned into the chart settings and its language texts into the chart texts (its page
// operations reach the tables through the report tables' host), so the fillers, the activity
// table and the summary statistics page run on a real report page.
//
// InstallChartSeams puts them into a writer's seams: the chart step, the activity table (the
// time-activity reports and the watch groups) and the summary statistics page.

#include <memory>
#include <string>
#include <string_view>

#include "reportserver/writer/chart_images.h"
#include "reportserver/writer/charts/report_charts.h"
#include "reportserver/writer/table_kinds.h"
#include "reportserver/writer/tfrmreporter.h"

namespace orv::writer::charts {

// The language texts of the charts from the writer's language tables.
class WriterChartTexts final : public ChartTexts {
 public:
  explicit WriterChartTexts(const TfrmReporter& writer) : writer_(writer) {}
  std::string Word(std::string_view key) const override;
  std::string TranslateCaption(std::string_view caption) const override;
  std::string CountryName(std::string_view code) const override;
  std::string CategoryName(std::string_view category) const override;
  std::string StreamingCaption(std::string_view heads) const override;
  std::string WatchName(int n) const override;

 private:
  const TfrmReporter& writer_;
};

// The chart settings of the page the writer is writing for report `key`.
ChartSettings SettingsOf(TfrmReporter& writer, std::string_view key);

// The chart step of a page writer. One object serves one writer: the trend chart takes the
// labels that the same report's top list kept.
class WriterChartStep final : public ChartStep {
 public:
  ChartOutcome BuildChartImage(TfrmReporter& writer, const ChartRequest& request) override;
  ChartOutcome WriteTrendChart(TfrmReporter& writer,
                               const report::SectionRequest& section) override;
  // The four charts of the summary statistics page, from the writer's open result.
  ChartImages WriteSummaryCharts(TfrmReporter& writer, std::string_view key,
                                 std::string_view period_kind);

 private:
  ReportCharts& ChartsFor(TfrmReporter& writer, std::string_view key);
  void DrawTrendAhead(TfrmReporter& writer, ReportCharts& charts, const ChartRequest& request,
                      ChartImages& images);
  ChartOutcome Outcome(TfrmReporter& writer, const ChartImages& images);

  std::unique_ptr<WriterChartTexts> texts_;
  std::unique_ptr<ReportCharts> charts_;
};

// The table of the time-activity reports and the watch groups.
class ActivityTableWriter final : public TableWriter {
 public:
  void WriteTable(TfrmReporter& writer, const TableArgs& args) override;
};

// The summary statistics page: its four time charts and the "Report Range" and "Content
// Analysis" tables.
class SummaryStatisticsWriter final : public TableWriter {
 public:
  explicit SummaryStatisticsWriter(std::shared_ptr<WriterChartStep> charts)
      : charts_(std::move(charts)) {}
  void WriteTable(TfrmReporter& writer, const TableArgs& args) override;

 private:
  std::shared_ptr<WriterChartStep> charts_;
};

void InstallChartSeams(WriterSeams& seams);

}  // namespace orv::writer::charts
