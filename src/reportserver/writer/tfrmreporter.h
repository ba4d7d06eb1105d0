#pragma once
// TfrmReporter: the report page writer. One writer serves one report request or report run: its
// caller fills the request (WriterRequest), attaches the data modules, calls one entry operation
// and frees the writer. The writer creates the report data engine, which builds and runs each
// report's query and calls back (ReporterServices) to have the page written.
//
// The writer owns the page text, the report lists, the result source of its own result tables and
// the engine; the profile module and the report data module are lent to it. Every value from a
// table, a language table, the catalogue, a profile or a request reaches the page through the
// HTML output module; the writer's own markup goes in as written lines.
//
// Where other pieces plug in (WriterSeams): the table writers by table kind, the chart step
// (BuildChartImage and the trend chart), and the report runs (all reports, overview pages,
// delivery, the run pages and the support files).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/datetime/clock.h"
#include "platform/registry/registry.h"
#include "platform/xbase/database.h"
#include "reportserver/data/reporter_services.h"
#include "reportserver/data/result_source.h"
#include "reportserver/data/tfrmdatetraffic.h"
#include "reportserver/writer/chart_images.h"
#include "reportserver/writer/page_text.h"
#include "reportserver/writer/report_lists.h"
#include "reportserver/writer/report_runs.h"
#include "reportserver/writer/site_record.h"
#include "reportserver/writer/table_kinds.h"
#include "reportserver/writer/tdm3.h"
#include "reportserver/writer/writer_request.h"
#include "shared/site_folders.h"
#include "shared/tdmasp/tdmasp.h"
#include "shared/tmdm.h"

namespace orv::writer {

// The pieces a writer is built from; each defaults to the writer's own plain form.
struct WriterSeams {
  TableWriters tables{};
  std::shared_ptr<ChartStep> charts = std::make_shared<NoChartStep>();
  std::shared_ptr<ReportRuns> runs = std::make_shared<RunsNotBuilt>();
  // Opens a query-server connection for the engine; the command server over the base folder
  // when not set.
  report::QueryServerFactory query_server{};
};

// The palette number of a profile's theme (its name cut at the first "."); 0 for another theme.
int ThemePaletteNumber(std::string_view theme);

// The period texts of the page head.
struct PeriodTexts {
  std::string log_range{};
  double log_days = 0;
  std::string period_range{};
  std::int64_t period_days = 0;
  std::string period{};
};

class TfrmReporter final : public report::ReporterServices {
 public:
  // `clock` gives "now" to the image stamps and the day log; it must outlive the writer.
  explicit TfrmReporter(const dt::Clock& clock, WriterSeams seams = {});
  ~TfrmReporter() override;
  TfrmReporter(const TfrmReporter&) = delete;
  TfrmReporter& operator=(const TfrmReporter&) = delete;

  // --- request and wiring ---
  WriterRequest& request() { return request_; }
  const WriterRequest& request() const { return request_; }
  void SetLookupModule(shared::TMDM* mdm) { mdm_ = mdm; }
  // The settings store of the installation (the host's registry stand-in); null: no settings,
  // every read gives its default.
  void SetRegistry(const reg::Registry* registry) { registry_ = registry; }
  // The string value `name` of the settings key `key`, or `fallback` when the store, the key or
  // the value is missing or cannot be read. Never fails.
  std::string ReadMachineSetting(std::string_view key, std::string_view name,
                                 std::string_view fallback) const;
  // ReadMachineSetting under the product's key + `section`, trimmed of leading and trailing
  // blanks (the fallback too).
  std::string ReadProductSetting(std::string_view section, std::string_view name,
                                 std::string_view fallback) const;
  // Stores both modules and creates the engine bound to this writer. Must run before any other
  // entry operation.
  void AttachDataModules(shared::TDMASP* dmasp, Tdm3* dm3);

  // --- entry operations ---
  // Writes one report page and saves it; in AspMode the page text, otherwise empty.
  Result<std::string> CreateReport(std::string_view report_name, bool delete_first,
                                   std::string_view language, std::string_view theme);
  // The same for a report run: saved when AspMode is off, the text left in the page.
  Status CreateReportFile(std::string_view report_name, bool delete_first,
                          std::string_view language, std::string_view theme);
  Result<std::string> WriteOverviewPage(std::string_view heading, std::string_view theme,
                                        std::string_view language);
  Status WriteAllReports();
  Status DeliverReport(std::int64_t schedule_number);
  void CloseData();
  void SendSiteMessage();

  // --- ReporterServices: the engine's callbacks ---
  bool BuildReportPage(const report::PageRequest& page) override;
  void WriteReportSection(const report::SectionRequest& section) override;
  void ResetReportLists(const report::ColumnLayout& layout) override;
  Result<std::string> BuildTableList(const std::vector<std::string_view>& tables) override;
  report::SqlFragment BuildCompleteJoin(std::string_view prefix) override;
  void RunSummaryQuery(const report::SqlFragment& from_where,
                       std::string_view select_list) override;
  report::SqlFragment BuildDateRangeFilter(std::string_view table) override;
  std::string GetResultTable() override { return result_table_; }
  std::string GetResultTable2() override { return result_table2_; }
  void DeleteResultTables() override;
  void SendProgress(std::string_view text, int a, int b) override;
  std::string StreamingCaption(std::string_view heads) override;
  std::uint32_t GetChartColour(int index) override;
  void Log(std::string_view line) override;
  report::ReportRequestState& Request() override { return engine_request_; }
  report::PagingState& Paging() override { return paging_; }
  report::DetailFlags& Detail() override { return detail_; }
  report::ReportTotals& Totals() override { return totals_; }
  report::ReportLayouts& Layouts() override;
  // The catalogue row of the page being written: the row of the key the report was handed over
  // under, else the row of the report's own name (a key such as "LengthOfVisit" has none).
  const report::ReportLayoutRow* PageLayout(std::string_view key);
  report::ResultSource& Results() override { return *results_; }

  // --- shared operations of the writer Parts ---
  void WritePageLine(std::string_view markup) { page_.WritePageLine(markup); }
  PageText& page() { return page_; }
  const PageText& page() const { return page_; }
  // OutputAbsFolder (or BaseFolder) + Sites/<SiteName>, resolved under that folder.
  Result<shared::SiteFolders> Folders() const;
  // The profile's statistics database, opened read-only; NotFound when the profile has none yet.
  Result<std::unique_ptr<xbase::Database>> OpenStatisticsToRead() const;
  Result<std::filesystem::path> SiteFolder() const;
  Result<std::filesystem::path> HtmlFolder() const;
  // The catalogue Descript of the report, the suffix and ".htm", blanks removed.
  std::string GetReportFileName(std::string_view report_name, std::string_view suffix);
  // The same for the report's image: Descript without blanks + ".png".
  std::string GetReportImageName(std::string_view report_name);
  // One chart image of a report, named for this request (session stamp, image type).
  std::string ImageName(std::string_view report_key, ChartImage kind) const;

  // --- page frame (frame writers) ---
  void WriteHTTPHeader(std::string_view title, int n_row_deduct);
  void WriteReportTitle(std::string_view key, std::string_view logo, std::string_view title);
  void WriteStartTable(std::string_view title, std::string_view attributes);
  void WriteEndTable();
  void WritePreShadow(std::string_view attributes, std::string_view title);
  void WritePostShadow();
  void WriteGraphPreShadow(std::string_view title);
  void WriteGraphPostShadow(std::string_view key);
  void WriteImageTag(std::string_view image_name);
  void WritePageEnd(int footer, std::string_view report_name);
  void WriteHelpAndFooter(int footer, std::string_view report_name);
  std::string RowColorAttr(int number) const;
  std::string RowColor(int number) const;
  bool IsWordFormat() const;

  // --- report texts ---
  // The language texts of a caption ("Fin" + caption without blanks).
  std::string TranslateCaption(std::string_view caption) const;
  std::string GlossaryText(std::string_view caption) const;
  // The language-table-2 text of a word key.
  std::string Word(std::string_view key) const;
  void BuildPeriodTexts();
  const PeriodTexts& period_texts() const { return period_; }
  void WriteReportComment(std::string_view name);
  void WriteFilterBox();
  void WriteNoRefererNotice();
  void AppendTextFile(const std::filesystem::path& file);
  // Writes the text as one line, closes the result, clears PageOpen and sets DataDone.
  void EndReportData(std::string_view text);

  // --- site settings ---
  void LoadSiteSettings(std::string_view language);
  // The page colours of the theme palette (palette()): page colour 11, the colour single-colour
  // bars are drawn in, is the palette's colour 11, or its first colour where that one is too
  // light to show on a chart's white walls. The page and row backgrounds stay white: the theme's
  // style sheet colours the page.
  void ApplyThemeColours();
  void PrepareFilterExpressions();
  const SiteRecord& site() const { return site_; }
  // Makes `record` the profile record of the page (LoadSiteSettings reads it from the profile
  // table; a caller that holds the record already, such as a test, sets it here).
  void SetSiteRecord(SiteRecord record) {
    site_ = std::move(record);
    site_found_ = true;
  }
  bool site_found() const { return site_found_; }
  int palette() const { return palette_; }
  bool is_media() const { return is_media_; }
  // The column glossary of the report (column help of the table writers); empty by default.
  std::string BuildColumnGlossary(std::string_view report_name) const;
  // The watches of the profile: watch n is the n-th watch of its watch table in record order,
  // as the merge monitor counts them into WATCH1 to WATCH9. The name of watch n, and its group;
  // a watch that names no group belongs to the page that shows it ("Group1" for watches 1 to 3,
  // "Group2" for 4 to 6, "Group3" for 7 to 9). Both empty when the profile has no watch n.
  std::string GetWatchName(int watch_number) const;
  std::string GetWatchGroup(int watch_number) const;
  // The trend text of the report title box (empty: no trend line).
  void SetTrendText(std::string text) { trend_text_ = std::move(text); }

  // --- state for the table writers and the chart step ---
  PageFlags& flags() { return flags_; }
  ReportLists& lists() { return lists_; }
  const ReportLists& lists() const { return lists_; }
  report::TfrmDateTraffic* engine() { return engine_.get(); }
  shared::TDMASP* dmasp() { return dmasp_; }
  Tdm3* dm3() { return dm3_; }
  shared::TMDM* mdm() { return mdm_; }
  const dt::Clock& clock() const { return clock_; }
  // The colour texts of the numbered page colours (0 to 15).
  std::vector<std::string>& back_colours() { return back_colours_; }
  std::vector<std::string>& text_colours() { return text_colours_; }
  int record_limit() const { return record_limit_; }
  // The catalogue's GraphCount, TableCount and TabSubCnt of the report being written (20 bars,
  // 20000 rows when 0 or above that), set by SetReportLimits.
  int graph_limit() const { return graph_limit_; }
  std::int64_t table_limit() const { return table_limit_; }
  std::int64_t sub_table_limit() const { return sub_table_limit_; }
  // Takes the three limits from the catalogue row of the report key (by its description, else
  // by its key); a report without a row gets the caps.
  void SetReportLimits(std::string_view key);
  // The column layout the engine gave last (the report lists as ";"-separated texts).
  const report::ColumnLayout& column_layout() const { return column_layout_; }
  // KB / 1000 / 1024 with two decimals and the "FinBandMB" word.
  std::string BandwidthText(double kb) const;
  const std::string& report_name() const { return report_name_; }
  const std::string& report_file() const { return report_file_; }
  // The lines the writer sent to the day log and the progress texts.
  const std::vector<std::string>& log_lines() const { return log_lines_; }
  const std::vector<std::string>& progress() const { return progress_; }
  WriterSeams& seams() { return seams_; }

 private:
  // The text of `field` of the profile's watch n (record order); none when there is no watch n.
  std::optional<std::string> WatchField(int watch_number, std::string_view field) const;
  bool LocateSite();
  bool ResultHasRecords() const;
  void RunReport(std::string_view name, std::string_view language, std::string_view theme);
  void WriteReportBody(const report::PageRequest& page, const std::string& key,
                       const std::string& image_key, const std::string& logo,
                       const std::string& title);
  void WriteGraphPanels(const std::string& key, const ChartOutcome& charts,
                        const report::PageRequest& page);
  void WritePanel(const std::string& title, const std::string& key, ChartImage kind);
  std::string ImageServerStamp() const;
  void FillRequestPieces();

  const dt::Clock& clock_;
  WriterSeams seams_;
  WriterRequest request_{};
  PageFlags flags_{};
  PageText page_{};
  ReportLists lists_{};
  report::ReportRequestState engine_request_{};
  report::PagingState paging_{};
  report::DetailFlags detail_{};
  report::ReportTotals totals_{};
  std::unique_ptr<report::ResultSource> results_;
  std::unique_ptr<report::TfrmDateTraffic> engine_;
  shared::TDMASP* dmasp_ = nullptr;
  Tdm3* dm3_ = nullptr;
  shared::TMDM* mdm_ = nullptr;
  const reg::Registry* registry_ = nullptr;
  std::string result_table_{};
  std::string result_table2_{};
  std::string report_name_{};
  std::string report_file_{};
  SiteRecord site_{};
  bool site_found_ = false;
  int palette_ = 0;
  bool is_media_ = false;
  int record_limit_ = 50000;
  int graph_limit_ = 20;
  std::int64_t table_limit_ = 20000;
  std::int64_t sub_table_limit_ = 20000;
  report::ColumnLayout column_layout_{};
  std::string sort_by_{};
  PeriodTexts period_{};
  std::string trend_text_{};
  report::MemoryReportLayouts fallback_layouts_{};
  std::vector<std::string> back_colours_;
  std::vector<std::string> text_colours_;
  std::vector<std::string> log_lines_;
  std::vector<std::string> progress_;
};

}  // namespace orv::writer
