// The page writer's state, wiring, entry operations and the engine's callbacks.

#include "reportserver/writer/tfrmreporter.h"

#include <exception>

#include "base/ascii.h"
#include "platform/foxpro/command_server.h"
#include "platform/paths/paths.h"
#include "platform/registry/services.h"
#include "reportserver/data/foxpro_query_server.h"
#include "reportserver/data/query_pieces.h"
#include "reportserver/data/report_catalogue.h"
#include "reportserver/data/report_tables.h"
#include "reportserver/writer/link_rewrite.h"
#include "reportserver/writer/report_texts.h"
#include "shared/file_helpers.h"
#include "shared/site_folders.h"

namespace orv::writer {

namespace {

constexpr int kPageColours = 16;

// Accepts ASCII letters, digits and "_" only, so a blank, quote, comma, dot or empty name is
// refused. BuildTableList relies on this, because the names it passes on become query text.
bool IsPlainName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!ascii::IsAlnum(c) && c != '_') return false;
  return true;
}

// The whole number a catalogue text starts with; 0 for another text.
int ParseCount(std::string_view text) {
  text = ascii::Trim(text);
  int value = 0;
  for (char c : text) {
    // The size test runs before the next digit is added, so the value cannot overflow an int:
    // "1234567" stops once it holds 123456 and gives that. "12 columns" gives 12, "-3" gives 0.
    if (!ascii::IsDigit(c) || value > 100000) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

// Only the two result table names and the colour lists are made here; results_ and engine_ stay
// null until AttachDataModules runs.
TfrmReporter::TfrmReporter(const dt::Clock& clock, WriterSeams seams)
    : clock_(clock),
      seams_(std::move(seams)),
      result_table_(report::NewResultTableName()),
      result_table2_(report::NewResultTableName()),
      back_colours_(kPageColours, "#FFFFFF"),
      text_colours_(kPageColours, "#000000") {
  // A caller may hand in seams with null pointers. The plain forms replace them, so
  // WriteOverviewPage, WriteAllReports and DeliverReport can use seams_.runs without a test.
  if (!seams_.charts) seams_.charts = std::make_shared<NoChartStep>();
  if (!seams_.runs) seams_.runs = std::make_shared<RunsNotBuilt>();
}

// results_ is set only by AttachDataModules, so a writer that was never attached drops nothing.
// The drop may still log, which is why the clock must outlive the writer.
TfrmReporter::~TfrmReporter() {
  if (results_) DeleteResultTables();
}

// The request must be filled before this call: its base folder and site name are copied into the
// engine's request, and the database path and the default query server are formed from them.
void TfrmReporter::AttachDataModules(shared::TDMASP* dmasp, Tdm3* dm3) {
  dmasp_ = dmasp;
  dm3_ = dm3;
  engine_request_.base_folder = request_.base_folder;
  engine_request_.profile = request_.site_name;
  std::string database;
  // Folders that cannot be resolved leave the database path empty and the wiring goes on.
  // CreateReport and CreateReportFile resolve the folders again and return that error.
  if (auto folders = Folders(); folders.ok()) database = folders->statistics.string();
  results_ = std::make_unique<report::SqliteResultSource>(database);
  report::QueryServerFactory factory = seams_.query_server;
  if (!factory) factory = report::FoxProFactory(request_.base_folder);
  engine_ = std::make_unique<report::TfrmDateTraffic>(std::move(factory));
  // The engine holds a pointer back to this writer for its callbacks, so the writer must stay at
  // its address; its copy operations are deleted.
  engine_->SetReporter(this);
}

Result<shared::SiteFolders> TfrmReporter::Folders() const {
  const std::string& base =
      request_.output_abs_folder.empty() ? request_.base_folder : request_.output_abs_folder;
  return shared::ResolveSiteFolders(base, request_.site_name);
}

Result<std::filesystem::path> TfrmReporter::SiteFolder() const {
  auto folders = Folders();
  if (!folders.ok()) return folders.status();
  return folders->site;
}

Result<std::filesystem::path> TfrmReporter::HtmlFolder() const {
  auto folders = Folders();
  if (!folders.ok()) return folders.status();
  return folders->html;
}

// A report without a catalogue row keeps the name it was given. Only the blank character is
// removed, from the suffix too: "Top Pages" with the suffix " 2" gives "TopPages2.htm". The case
// is kept; the callers that form the file path lower it.
std::string TfrmReporter::GetReportFileName(std::string_view report_name, std::string_view suffix) {
  std::string descript(report_name);
  if (const auto* row = Layouts().FindByDescript(report_name); row != nullptr)
    descript = row->descript;
  std::string name;
  for (char c : descript + std::string(suffix) + ".htm")
    if (c != ' ') name.push_back(c);
  return name;
}

std::string TfrmReporter::GetReportImageName(std::string_view report_name) {
  std::string descript(report_name);
  if (const auto* row = Layouts().FindByDescript(report_name); row != nullptr)
    descript = row->descript;
  std::string name;
  for (char c : descript)
    if (c != ' ') name.push_back(c);
  return name + ".png";
}

std::string TfrmReporter::ImageName(std::string_view report_key, ChartImage kind) const {
  // Only the main chart is switched to its overview form; every other kind keeps its own name.
  if (request_.overview_images && kind == ChartImage::kMain) kind = ChartImage::kOverview;
  return ChartImageName(report_key, kind, request_.session_stamp, site_.image_type);
}

std::string TfrmReporter::ImageServerStamp() const {
  // The current date-time as a decimal number: a value that changes from one request to the next.
  return FloatToPointText(clock_.Now());
}

std::string TfrmReporter::ReadMachineSetting(std::string_view key, std::string_view name,
                                             std::string_view fallback) const {
  if (registry_ == nullptr) return std::string(fallback);
  return reg::ReadMachineSetting(*registry_, key, name, fallback);
}

std::string TfrmReporter::ReadProductSetting(std::string_view section, std::string_view name,
                                             std::string_view fallback) const {
  // The section is joined straight to the product key with nothing between them, and the trim
  // works on the fallback as well as on a stored value.
  return std::string(ascii::Trim(
      ReadMachineSetting(std::string(reg::kOrvantaKey) + std::string(section), name, fallback)));
}

void TfrmReporter::SetReportLimits(std::string_view key) {
  const report::ReportLayoutRow* row = Layouts().FindByDescript(key);
  if (row == nullptr) row = Layouts().FindByEmfname(key);
  // Zero and negative counts mean "no limit given" and take the cap, as do counts above it. For
  // the graph limit 0 gives 20, 35 gives 20 and 12 stays 12.
  const auto capped = [](int n, int cap) { return n <= 0 || n > cap ? cap : n; };
  graph_limit_ = capped(row != nullptr ? row->graph_count : 0, 20);
  table_limit_ = capped(row != nullptr ? row->table_count : 0, 20000);
  sub_table_limit_ = capped(row != nullptr ? row->tab_sub_cnt : 0, 20000);
}

report::ReportLayouts& TfrmReporter::Layouts() {
  static_assert(std::is_base_of_v<report::ReportLayouts, report::MemoryReportLayouts>);
  if (dm3_ != nullptr) return dm3_->layouts();
  // Without a data module the writer's own catalogue answers, so callers get a valid reference in
  // either case.
  return fallback_layouts_;
}

// Gives null when neither the key nor the current report name has a row, so the caller must test
// the result.
const report::ReportLayoutRow* TfrmReporter::PageLayout(std::string_view key) {
  if (const auto* row = Layouts().FindByEmfname(key); row != nullptr) return row;
  return report_name_.empty() ? nullptr : Layouts().FindByEmfname(report_name_);
}

// --- entry operations ---

void TfrmReporter::RunReport(std::string_view name, std::string_view language,
                             std::string_view /*theme*/) {
  if (!engine_) return;
  // An exception ends here as a log line and is not passed on. The callers go on and judge the
  // outcome by the page text and the engine's ErrorText.
  try {
    engine_->BuildReportData(name, language);
  } catch (const std::exception& e) {
    Log(std::string("the report ") + std::string(name) + " stopped: " + e.what());
  }
  if (!engine_->ErrorText().empty())
    Log("report " + std::string(name) + " of " + request_.site_name + ": " + engine_->ErrorText());
}

Result<std::string> TfrmReporter::CreateReport(std::string_view report_name, bool delete_first,
                                               std::string_view language, std::string_view theme) {
  if (!engine_) return Status::Invalid("the page writer has no data modules");
  flags_.single_report = true;
  report_name_ = std::string(report_name);
  page_.Clear();
  std::string name(report_name);
  // The file name and the engine get the name without its phase: "URL Parameter Query Phase2"
  // becomes "URL Parameter Query". report_name_ keeps the full name.
  if (const std::size_t at = name.find(" Phase2"); at != std::string::npos) name.resize(at);
  LoadSiteSettings(language);
  auto html = HtmlFolder();
  if (!html.ok()) return html.status();
  const std::filesystem::path file = *html / ascii::Lower(GetReportFileName(name, ""));
  std::error_code ec;
  // The error code form does not throw, and a file that is not there is no error.
  if (delete_first) std::filesystem::remove(file, ec);
  // The URL parameter query hands its keys, group, condition and texts to the engine as the
  // items of its pending list; the engine checks each before it becomes query text.
  if (!request_.url_param_query.empty()) detail_.pending_list = request_.url_param_query;
  RunReport(name, language, theme);
  report_file_.clear();
  // A report that failed before its page was begun has no page to show or save: the caller is
  // told, the engine's message went to the day log.
  if (page_.empty() && !engine_->ErrorText().empty())
    return Status::Invalid("the report " + name + " of " + request_.site_name +
                           " could not be written (the reason is in the day log)");
  std::string out;
  // The caller gets the text as the engine's callbacks wrote it, while the saved copy has its
  // links rewritten. The text must therefore be taken out before SetJoined replaces it.
  if (request_.asp_mode) {
    out = page_.Joined();
    page_.SetJoined(RewriteForSavedPage(out));
  }
  std::filesystem::create_directories(*html, ec);
  report_file_ = file.string();
  Status saved = page_.SaveTo(file);
  // The page is cleared before the status is looked at, so a failed save leaves no text behind for
  // the next report.
  page_.Clear();
  if (!saved.ok()) return saved;
  return out;
}

// Unlike CreateReport, this neither clears the page first, nor loads the site settings, nor cuts "
// Phase2" from the name: what the report run set up before the call stays in force. An engine
// error goes to the log and not into the returned status.
Status TfrmReporter::CreateReportFile(std::string_view report_name, bool delete_first,
                                      std::string_view language, std::string_view theme) {
  if (!engine_) return Status::Invalid("the page writer has no data modules");
  report_name_ = std::string(report_name);
  auto html = HtmlFolder();
  if (!html.ok()) return html.status();
  const std::filesystem::path file = *html / ascii::Lower(GetReportFileName(report_name, ""));
  std::error_code ec;
  if (delete_first) {
    std::filesystem::remove(file, ec);
    std::filesystem::remove(*html / ("s" + GetReportImageName(report_name)), ec);
  }
  RunReport(report_name, language, theme);
  // In AspMode nothing is saved or cleared, so the caller can take the text from page().
  if (request_.asp_mode) return Status::Ok();
  std::filesystem::create_directories(*html, ec);
  Status saved = page_.SaveTo(file);
  page_.Clear();
  return saved;
}

Result<std::string> TfrmReporter::WriteOverviewPage(std::string_view heading,
                                                    std::string_view theme,
                                                    std::string_view language) {
  return seams_.runs->WriteOverviewPage(*this, heading, theme, language);
}

Status TfrmReporter::WriteAllReports() { return seams_.runs->WriteAllReports(*this); }

Status TfrmReporter::DeliverReport(std::int64_t schedule_number) {
  return seams_.runs->DeliverReport(*this, schedule_number);
}

// The result source is closed but kept, and DeleteResultTables closes it again later, so Close has
// to bear a second call.
void TfrmReporter::CloseData() {
  if (dm3_ != nullptr) dm3_->CloseLanguage();
  if (results_) results_->Close();
}

void TfrmReporter::SendSiteMessage() {
  // A report run started with a status window reports its end there; requests have none.
  progress_.push_back(request_.site_name + " " + report_file_);
}

// --- the engine's callbacks ---

void TfrmReporter::ResetReportLists(const report::ColumnLayout& layout) {
  // The whole layout is kept for column_layout(), while the lists get its single parts. Any
  // subtotal other than 0 counts as yes.
  column_layout_ = layout;
  lists_.Reset(layout.heads, layout.types, layout.subtotal != 0, ParseCount(layout.total_columns),
               layout.names, layout.widths, layout.alignments);
}

Result<std::string> TfrmReporter::BuildTableList(const std::vector<std::string_view>& tables) {
  std::string list;
  for (std::string_view t : tables) {
    if (t.empty()) continue;
    // Both tests must hold: plain characters and a known report table. One refused name fails the
    // whole list, while empty names are skipped.
    if (!IsPlainName(t) || !report::IsReportTable(t))
      return Status::Refused("no statistics table of that name: " + std::string(t));
    if (!list.empty()) list += ",";
    list += ascii::Lower(t);
  }
  // The closing blank lets the next clause follow directly. Two report tables "Aa" and "Bb" give
  // "aa,bb ", and no tables give a single blank.
  list += " ";
  return list;
}

report::SqlFragment TfrmReporter::BuildCompleteJoin(std::string_view prefix) {
  const report::QueryPieces& qp = engine_request_.query_pieces;
  report::SqlFragment f(std::string(prefix) + " ");
  f.Append(qp[report::QueryPieces::kCompleteDateTimeRange]);
  // The leading "and" is written only when the prefix or the date range put some text before it.
  // Otherwise the fragment starts afresh with the bare join condition, and only blanks are
  // dropped.
  if (!ascii::Trim(f.text()).empty())
    f.Append(" and Complete.MyIndex = FilNames.MyIndex ");
  else
    f = report::SqlFragment("Complete.MyIndex = FilNames.MyIndex ");
  // The filter pieces are appended as they are, so one that is not empty must bring its own
  // leading "and". The file filter must also end in a blank, because the next text starts directly
  // with "and".
  f.Append(qp[report::QueryPieces::kFileFilter]);
  f.Append("and Complete.IP = IP.IP ");
  f.Append(qp[report::QueryPieces::kIpFilter]);
  f.Append(" and Complete.RefIndex = Referer.RefIndex ");
  f.Append(qp[report::QueryPieces::kRefererFilter]);
  return f;
}

void TfrmReporter::RunSummaryQuery(const report::SqlFragment& from_where,
                                   std::string_view select_list) {
  static constexpr std::string_view kDefaultSelect =
      "select sum(Hits) Hits, sum(nkb) NKB,sum(PageViews) PageViews,sum(Clients) Clients ";
  if (engine_ == nullptr) return;
  // The engine's text only: the request's values travel bound inside `from_where`.
  report::SqlFragment query(std::string(select_list.empty() ? kDefaultSelect : select_list) + " ");
  query.Append(from_where);
  engine_->RunSummaryLine(query);
}

report::SqlFragment TfrmReporter::BuildDateRangeFilter(std::string_view table) {
  return report::DayRangeCondition(table, dt::WholeDays(request_.start_date),
                                   dt::WholeDays(request_.end_date));
}

void TfrmReporter::DeleteResultTables() {
  // The result source is closed first, so that this writer does not hold a table open while the
  // server drops it.
  if (results_) results_->Close();
  auto folders = Folders();
  if (!folders.ok()) return;
  std::error_code ec;
  // A profile without a statistics database has no result tables, so no command server is started
  // for it.
  if (!std::filesystem::exists(folders->statistics, ec)) return;
  // The command server made the tables and keeps the list of those it made; it drops them.
  foxpro::CommandServer server(foxpro::ServerOptions{.base_folder = request_.base_folder});
  if (!server.SetDefault(folders->data.string()).ok()) return;
  for (const std::string& table : {result_table_, result_table2_}) {
    Status s = server.DropResultTable(table);
    // A failed drop is only logged, and the loop still tries the second table.
    if (!s.ok()) Log("the result table " + table + " was not deleted: " + s.message());
  }
}

std::string TfrmReporter::BandwidthText(double kb) const {
  // 512000 KB gives 512000 / 1000 / 1024 = 500, shown with two decimals and the unit word.
  return GroupedTwoDecimals(kb / 1000 / 1024) + " " + Word("FinBandMB");
}

void TfrmReporter::SendProgress(std::string_view text, int, int) { progress_.emplace_back(text); }

std::string TfrmReporter::StreamingCaption(std::string_view heads) {
  std::string out(heads);
  // Only a media profile has its captions changed: "Hits;Page Views" becomes "Packets;Clip
  // Requests". Other profiles get the heads back untouched.
  if (!is_media_) return out;
  out = ReplaceAll(out, "Hits", "Packets");
  return ReplaceAll(out, "Page Views", "Clip Requests");
}

std::uint32_t TfrmReporter::GetChartColour(int index) { return ListColour(RowColor(index)); }

void TfrmReporter::Log(std::string_view line) {
  // The line is kept in memory first, so log_lines() has it even when no base folder is set and no
  // day log is written.
  log_lines_.emplace_back(line);
  if (!request_.base_folder.empty())
    shared::WriteDailyLog(request_.base_folder, line, clock_)
        .IgnoreOnPurpose();  // the line stays in log_lines_ whatever the day log gives
}

}  // namespace orv::writer
