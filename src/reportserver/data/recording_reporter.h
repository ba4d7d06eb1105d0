#pragma once
// RecordingReporter: a plain implementation of the page writer's services. It records every call
// the engine makes (pages with a CSV copy of the result rows, sections, column layouts, progress,
// log lines), gives each request its own pair of result tables and deletes them again, and reads
// the result tables of the profile's statistics database. Used by the engine's tests and by the
// command line; the HTML page writer is a separate component.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reportserver/data/reporter_services.h"
#include "reportserver/data/result_source.h"

namespace orv::report {

struct RecordedPage {
  PageRequest request{};
  bool has_data = true;
  std::string result_csv{};  // the result rows when the page was written ("" when none open)
};

struct RecordedSection {
  SectionRequest request{};
  std::string daily_csv{};  // the second result table when no query was given
};

class RecordingReporter : public ReporterServices {
 public:
  // `base_folder` and `profile` locate Sites/<profile>/Data/statistics.db. `is_known_table`
  // decides which names BuildTableList accepts; by default the tables of IsReportTable.
  RecordingReporter(std::string base_folder, std::string profile,
                    std::function<bool(std::string_view)> is_known_table = {});
  ~RecordingReporter() override;

  bool BuildReportPage(const PageRequest& page) override;
  void WriteReportSection(const SectionRequest& section) override;
  void ResetReportLists(const ColumnLayout& layout) override;
  Result<std::string> BuildTableList(const std::vector<std::string_view>& tables) override;
  SqlFragment BuildCompleteJoin(std::string_view prefix) override;
  void RunSummaryQuery(const SqlFragment& from_where, std::string_view select_list) override;
  SqlFragment BuildDateRangeFilter(std::string_view table) override;
  std::string GetResultTable() override { return result_table_; }
  std::string GetResultTable2() override { return result_table2_; }
  void DeleteResultTables() override;
  void SendProgress(std::string_view text, int a, int b) override;
  std::string StreamingCaption(std::string_view heads) override { return std::string(heads); }
  std::uint32_t GetChartColour(int index) override { return static_cast<std::uint32_t>(index); }
  void Log(std::string_view line) override { log_.emplace_back(line); }

  ReportRequestState& Request() override { return request_; }
  PagingState& Paging() override { return paging_; }
  DetailFlags& Detail() override { return detail_; }
  ReportTotals& Totals() override { return totals_; }
  ReportLayouts& Layouts() override { return layouts_; }
  ResultSource& Results() override { return results_; }

  MemoryReportLayouts& layouts() { return layouts_; }
  SqliteResultSource& result_source() { return results_; }
  const std::vector<RecordedPage>& pages() const { return pages_; }
  const std::vector<RecordedSection>& sections() const { return sections_; }
  const std::vector<ColumnLayout>& layouts_given() const { return layouts_given_; }
  const std::vector<std::string>& progress() const { return progress_; }
  const std::vector<std::string>& log() const { return log_; }
  // The report period last given to SetPeriod.
  void SetPeriod(std::int64_t first_day, std::int64_t last_day);
  // Rows of a table of the profile's database as CSV ("" when it does not exist).
  std::string TableCsv(std::string_view table);
  // The file of the profile's statistics database; Refused for a profile name that cannot name a
  // folder.
  static Result<std::string> DatabaseFile(std::string_view base_folder, std::string_view profile);

 private:
  ReportRequestState request_;
  PagingState paging_;
  DetailFlags detail_;
  ReportTotals totals_;
  MemoryReportLayouts layouts_;
  SqliteResultSource results_;
  std::function<bool(std::string_view)> is_known_table_;
  std::string result_table_{};
  std::string result_table2_{};
  std::int64_t first_day_ = 0;
  std::int64_t last_day_ = 0;
  std::vector<RecordedPage> pages_{};
  std::vector<RecordedSection> sections_{};
  std::vector<ColumnLayout> layouts_given_{};
  std::vector<std::string> progress_{};
  std::vector<std::string> log_{};
};

// The rows as CSV: a line of column names, then one line per row; fields with a comma, quote or
// line break are quoted, reals in their shortest form.
std::string RowsToCsv(const ResultRows& rows);

}  // namespace orv::report
