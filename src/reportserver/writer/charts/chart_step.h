#pragma once
// The chart step and the time tables plugged into the page writer (TfrmReporter): the writer's
// state turned into the chart settings, its language texts into the chart texts, and its page
// operations into the table host, so the fillers, the activity table and the summary statistics
// page run on a real report page.
//
// InstallChartSeams puts them into a writer's seams: the chart step, the activity table (the
// time-activity reports and the watch groups) and the summary statistics page.

#include <memory>
#include <string>
#include <string_view>

#include "reportserver/writer/chart_images.h"
#include "reportserver/writer/charts/report_charts.h"
#include "reportserver/writer/table_kinds.h"
#include "reportserver/writer/tables/table_host.h"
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

// The page operations of the writer as the report tables ask for them.
class WriterTableHost final : public report::tables::TableHost {
 public:
  explicit WriterTableHost(TfrmReporter& writer) : writer_(writer) {}
  void WritePageLine(std::string_view markup) override { writer_.WritePageLine(markup); }
  void WritePreShadow(std::string_view attributes, std::string_view title) override {
    writer_.WritePreShadow(attributes, title);
  }
  void WritePostShadow() override { writer_.WritePostShadow(); }
  bool IsWordFormat() const override { return writer_.IsWordFormat(); }
  std::string LangText(std::string_view key) override { return writer_.Word(key); }
  std::string HeadingText(std::string_view name) override { return writer_.TranslateCaption(name); }
  std::string GlossaryText(std::string_view name) override { return writer_.GlossaryText(name); }
  std::string BandwidthText(double kb) override;
  std::string RowColorAttr(int n) override { return writer_.RowColorAttr(n); }
  std::string RowColor(int n) override { return writer_.RowColor(n); }

 private:
  TfrmReporter& writer_;
};

// The bandwidth text of a KB value: value / 1000 / 1024 as "#,##0.00", a blank and the
// language word "FinBandMB".
std::string BandwidthText(double kb, std::string_view unit_word);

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
