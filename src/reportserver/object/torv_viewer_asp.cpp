#include "reportserver/object/torv_viewer_asp.h"

#include <chrono>
#include <exception>
#include <optional>
#include <random>
#include <thread>

#include "base/ascii.h"
#include "platform/paths/paths.h"
#include "platform/registry/services.h"
#include "reportserver/delivery/delivery_runs.h"
#include "reportserver/object/drill_down.h"
#include "reportserver/object/page_files.h"
#include "reportserver/object/page_pieces.h"
#include "reportserver/writer/charts/chart_step.h"
#include "reportserver/writer/report_texts.h"
#include "reportserver/writer/tables/page_writer/report_table_writers.h"
#include "reportserver/writer/tables/report_keys.h"
#include "shared/query_texts.h"
#include "shared/site_folders.h"
#include "shared/tmdm.h"

namespace orv::object {

namespace {

constexpr int kStartBudget = 40;
constexpr std::string_view kNoDataDate = "12-30-1899";

// The eleven report headings whose " Overview" is an overview page.
constexpr std::string_view kHeadings[] = {
    "Traffic Reports",     "User Activity",         "Watch Activity", "Visitors",
    "Sites Visited",       "URL Categories",        "Page Reports",   "Advertisement",
    "Browser Information", "Search Engine Results", "Errors",
};

bool IsOverview(std::string_view name) {
  const std::size_t at = name.find(" Overview");
  if (at == std::string_view::npos) return false;
  for (std::string_view h : kHeadings)
    if (name.substr(0, at) == h) return true;
  return false;
}

Result<std::int64_t> ToInteger(std::string_view text, std::string_view what) {
  const std::string_view t = ascii::Trim(text);
  std::int64_t value = 0;
  bool negative = false;
  std::size_t i = 0;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    i = 1;
  }
  if (i >= t.size())
    return Status::Invalid(std::string(what) + " is not a number: \"" + std::string(text) + "\"");
  for (; i < t.size(); ++i) {
    if (!ascii::IsDigit(t[i]) || value > 100000000)
      return Status::Invalid(std::string(what) + " is not a number: \"" + std::string(text) + "\"");
    value = value * 10 + (t[i] - '0');
  }
  return negative ? -value : value;
}

// The session stamp: the session id and a random number below 999999.
// True when the current profile record can be locked (and it is unlocked again at once): the
// merge monitor holds that lock while it writes the profile. Another request's probe holds it for
// an instant only, so the probe is tried for about half a second before a request is told that
// the profile is being updated.
bool ProbeProfileLock(xbase::Table& site) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (site.LockRecord().ok()) {
      site.UnlockRecord();
      return true;
    }
  }
  return false;
}

std::string SessionStamp(std::string_view session_id) {
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> draw(0, 999998);
  return std::string(session_id) + std::to_string(draw(random));
}

}  // namespace

Result<std::string> UrlParamQuery(std::string_view cat_list) {
  auto line = shared::SplitSettingLine(cat_list);
  if (!line.ok()) return line.status();
  auto query = shared::BuildFileStatQuery(line->v1, {line->v2, line->v4, line->v6});
  if (!query.ok()) return query.status();
  // The items are separated by ";": a text that holds one would shift every item after it.
  for (const std::string* text : {&line->v3, &line->v5, &line->v7})
    if (text->find(';') != std::string::npos)
      return Status::Refused("a parameter text of the URL parameter query holds a \";\": \"" +
                             *text + "\"");
  return " " + query->columns + " ; " + query->group + " ; " + query->condition + " ; " + line->v3 +
         " ; " + line->v5 + " ; " + line->v7;
}

Result<dt::DateTime> ParseRequestDate(std::string_view text) {
  const std::string t(ascii::Trim(text));
  const std::size_t a = t.find('-');
  const std::size_t b = a == std::string::npos ? a : t.find('-', a + 1);
  if (b == std::string::npos) return Status::Invalid("not a date (mm-dd-yyyy): " + t);
  auto month = ToInteger(t.substr(0, a), "the month");
  auto day = ToInteger(t.substr(a + 1, b - a - 1), "the day");
  auto year = ToInteger(t.substr(b + 1, 20), "the year");
  if (!month.ok() || !day.ok() || !year.ok() ||
      !dt::IsValidDate(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day)))
    return Status::Invalid("not a date (mm-dd-yyyy): " + t);
  return dt::EncodeDate(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day));
}

bool IsValidSessionId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!ascii::IsAlnum(c)) return false;
  return true;
}

bool IsSessionFile(std::string_view file_name, std::string_view session_id) {
  if (session_id.empty()) return false;
  const std::size_t dot = file_name.rfind('.');
  std::string_view stem = file_name.substr(0, dot);
  if (!stem.empty() && stem.back() == '2') {
    // "<key><stamp>2": the clients and bandwidth image; the 2 may also be the stamp's last digit.
    std::string_view shorter = stem.substr(0, stem.size() - 1);
    if (IsSessionFile(std::string(shorter) + ".x", session_id)) return true;
  }
  std::size_t digits = 0;
  while (digits < stem.size() && ascii::IsDigit(stem[stem.size() - 1 - digits])) ++digits;
  if (digits == 0 || digits > 6) return false;
  stem.remove_suffix(digits);
  return stem.size() > session_id.size() && stem.ends_with(session_id);
}

TOrvViewerASP::TOrvViewerASP(ViewerConfig config) : config_(std::move(config)) {
  clock_ = config_.clock != nullptr ? config_.clock : &system_clock_;
}

TOrvViewerASP::~TOrvViewerASP() {
  dm3_.reset();
  dmasp_.reset();
}

writer::WriterSeams TOrvViewerASP::Seams() const {
  if (config_.seams) return config_.seams();
  writer::WriterSeams seams;
  writer::charts::InstallChartSeams(seams);
  report::tables::InstallReportTables(seams.tables);
  return seams;
}

writer::WriterSeams TOrvViewerASP::RunSeams(const std::string& profile) const {
  writer::WriterSeams seams = Seams();
  delivery::RunOptions run_options;
  run_options.receiver = config_.status_receiver;
  run_options.settings = config_.registry;
  seams.runs = std::make_shared<delivery::DeliveryRuns>(profile, std::move(run_options));
  return seams;
}

Result<std::unique_ptr<TOrvViewerASP>> TOrvViewerASP::Create(ViewerConfig config) {
  std::unique_ptr<TOrvViewerASP> object(new TOrvViewerASP(std::move(config)));
  ORV_RETURN_IF_ERROR(object->Start());
  return object;
}

std::string TOrvViewerASP::ReadSetting(std::string_view section, std::string_view name,
                                       std::string_view fallback) const {
  if (config_.registry == nullptr) return std::string(ascii::Trim(fallback));
  return reg::ReadProductSetting(*config_.registry, section, name, fallback);
}

Status TOrvViewerASP::Start() {
  const std::string from = ReadSetting(reg::kControl, "DataFromPath", "");
  base_ = from.empty() ? config_.install_root : std::filesystem::path(paths::ToSlashes(from));
  std::error_code ec;
  if (base_.empty() || !std::filesystem::is_directory(base_, ec))
    return Status::Io("the base folder of the report server is not a folder: \"" + base_.string() +
                      "\"");
  // A folder without system tables is no installation: no retry makes one.
  if (auto tables = paths::Resolve(base_, "Datamain");
      !tables.ok() || !std::filesystem::is_directory(*tables, ec))
    return Status::NotFound("the base folder " + base_.string() +
                            " holds no installation (no Datamain folder)");
  ORV_RETURN_IF_ERROR(InstallPageFiles(base_));
  Status last;
  for (int budget = kStartBudget; budget > 0; --budget) {
    if (!dmasp_) dmasp_ = std::make_unique<shared::TDMASP>(*clock_);
    last = dmasp_->OpenData(base_.string());
    if (last.ok()) {
      if (!dm3_) dm3_ = std::make_unique<writer::Tdm3>();
      dm3_->SetBaseFolder(base_);
      return Status::Ok();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return Status::Io("the data of the report server could not be opened: " + last.message());
}

Result<std::string> TOrvViewerASP::FindProfile(std::string_view site_name) {
  const std::string_view wanted = ascii::Trim(site_name);
  xbase::Table* site = dmasp_->qrySite();
  if (wanted.empty() || site == nullptr || !site->First().ok())
    return Status::NotFound("no profile named \"" + std::string(wanted) + "\"");
  while (site->has_record() && !site->eof()) {
    const std::string stored = site->GetString("DESCRIPT");
    const std::string_view name = ascii::Trim(stored);
    if (!site->deleted() && ascii::EqualsIgnoreCase(name, wanted)) return std::string(name);
    if (!site->Next().ok()) break;
  }
  return Status::NotFound("no profile named \"" + std::string(wanted) + "\"");
}

bool TOrvViewerASP::IsReadOnlyForUser(std::string_view profile, std::string_view user_type) {
  if (user_type != "OrvantaUser") return false;
  if (!FindProfile(profile).ok()) return false;
  xbase::Table* site = dmasp_->qrySite();
  return site->HasField("READONLY") && site->GetBool("READONLY");
}

Result<std::string> TOrvViewerASP::CreateSingleReportASP(const SingleReportArgs& args) {
  // 2-4: the dates of the web session.
  if (ascii::Trim(args.date_start).empty()) return SessionExpiredPage();
  auto start = ParseRequestDate(args.date_start);
  if (!start.ok()) return start.status();
  auto end = ParseRequestDate(args.date_end);
  if (!end.ok()) return end.status();
  if (ascii::Trim(args.date_start) == kNoDataDate) {
    const std::string next_scan = ReadSetting(reg::kControl, "TimeBeforeNextScan", "120");
    if (args.profil_type == "Hosted" || args.profil_type == "Hosted eCommerce")
      return WriteHostedNoDataPage(args.site_name, next_scan);
    return WriteNoDataPage(args.site_name, next_scan);
  }
  // A period that ends before it starts holds no day: refused before any file is touched.
  if (*end < *start)
    return Status::Invalid("DateEndStr " + args.date_end + " is before DateStartStr " +
                           args.date_start + ": the report has no day to show");
  // The profile and the session are checked before any file is touched.
  if (!IsValidSessionId(args.session_id))
    return Status::Refused("the session id must be 1 to 64 letters and digits");
  dmasp_->CloseTables();
  ORV_RETURN_IF_ERROR(dmasp_->OpenTables());
  auto profile = FindProfile(args.site_name);
  if (!profile.ok()) return profile.status();
  auto folders = shared::ResolveSiteFolders(base_, *profile);
  if (!folders.ok()) return folders.status();
  // 5: the URL parameter query of one page, checked before any file is touched.
  std::string url_param_query;
  if (args.report_name == "URL Parameter Query Phase2") {
    auto query = UrlParamQuery(args.cat_list);
    if (!query.ok()) return query.status();
    url_param_query = std::move(*query);
  }
  // The drill-down is checked before any file is touched (it is applied in step 11).
  const std::string report = args.report_name == "URL 2D  Parameter Analysis"
                                 ? std::string("URL 2D+ Parameter Analysis")
                                 : args.report_name;
  // The scenario of a funnel takes the funnel's name in FileIndex: it is no drill-down item (the
  // scenario never drills down).
  const bool funnel_request = report == "Scenario Analysis";
  // The URL parameter analyses take their conversion page in FileIndex: its description, or two
  // blanks and its index (the blanks kept); it is no drill-down item either.
  const bool conversion_request =
      report::tables::IsOneOf(report, report::tables::UrlParameterReports());
  // On an Interactive profile the page of one chosen user, client or category takes the selected
  // item as that choice (a bound value of its query); every other request drills down with it.
  const bool interactive =
      ascii::EqualsIgnoreCase(ascii::Trim(dmasp_->qrySite()->GetString("SITETYPE")), "Interactive");
  const bool takes_choice = interactive && ShowsChosenItem(report);
  const std::string chosen_item = takes_choice ? ChosenItem(args.file_index) : std::string();
  std::optional<DrillDown> drill;
  if (!funnel_request && !conversion_request && !takes_choice &&
      (!ascii::Trim(args.file_index).empty() || writer::IsCountryRefererStat(report))) {
    auto made = MakeDrillDown(report, args.file_index);
    if (!made.ok()) return made.status();
    drill = std::move(*made);
  }
  // 6: the chart images and page markers of this session's earlier pages.
  std::error_code ec;
  if (std::filesystem::is_directory(folders->html, ec))
    for (const auto& entry : std::filesystem::directory_iterator(folders->html, ec))
      if (entry.is_regular_file(ec) &&
          IsSessionFile(entry.path().filename().string(), args.session_id))
        std::filesystem::remove(entry.path(), ec);
  // 7
  shared::TMDM mdm(base_);
  mdm.LoadLookupTables().IgnoreOnPurpose();  // a missing list leaves its conditions empty
  try {
    // 8: the overview pages, the no-data page and an all-reports request are the report runs of
    // the delivery; a request never delivers.
    writer::TfrmReporter writer(*clock_, RunSeams(*profile));
    writer::WriterRequest& rq = writer.request();
    rq.base_folder = base_.string();
    writer.SetLookupModule(&mdm);
    writer.SetRegistry(config_.registry);
    rq.url_param_query = url_param_query;
    rq.asp_mode = true;
    rq.output_folder = args.output_folder;
    rq.output_abs_folder = args.output_abs_folder;
    rq.must_have_header = args.must_have_header;
    rq.has_drill = false;
    std::string file_index;
    for (char c : args.file_index)
      if (c != '\'') file_index.push_back(c);
    rq.file_index = takes_choice ? std::string() : file_index;
    rq.chosen_item = chosen_item;
    rq.site_name = *profile;  // as stored: the profile's folders keep their own spelling
    rq.auth_user = args.auth_user;
    rq.start_date = *start;
    rq.end_date = *end;
    rq.called_from_schedule = false;
    auto start_at = ToInteger(args.start_at, "StartAt");
    auto show_count = ToInteger(args.show_count, "ShowCount");
    auto start_group = ToInteger(args.start_at_group, "StartAtGroup");
    auto show_group = ToInteger(args.show_count_group, "ShowCountGroup");
    if (!start_at.ok() || !show_count.ok() || !start_group.ok() || !show_group.ok())
      return std::string(kRefreshText);
    rq.start_at = *start_at;
    rq.show_count = *show_count;
    rq.start_at_group = *start_group;
    rq.show_count_group = *show_group;
    // 9
    dm3_->SetBaseFolder(base_);
    dm3_->SetDataPath(*profile, folders->data);
    dm3_->LoadLayouts(dmasp_->qryReports());
    writer.AttachDataModules(dmasp_.get(), dm3_.get());
    // The funnel of the scenario: the request's item without its apostrophes, a bound value of
    // the engine's query.
    if (funnel_request) writer.Request().funnel_name = std::string(ascii::Trim(file_index));
    if (conversion_request) writer.Request().funnel_name = file_index;
    // 10
    if (!FindProfile(*profile).ok()) return std::string(kRefreshText);
    const std::string profil_type(ascii::Trim(dmasp_->qrySite()->GetString("PROFILTYPE")));
    if (!writer::Tdm3::IsReportIncluded(report, profil_type)) {
      writer.CloseData();
      writer.SendSiteMessage();
      return NotECommercePage();
    }
    // 11
    rq.drill_filter = {};
    rq.drill_key.clear();
    rq.trend_wanted = true;
    rq.session_stamp = SessionStamp(args.session_id);
    if (drill) {
      rq.has_drill = true;
      rq.drill_filter = drill->filter;
      rq.drill_key = drill->key;
      rq.drill_is_file = drill->drill_is_file;
      rq.trend_wanted = drill->trend_wanted;
      if (drill->show_trend_off) rq.show_trend = false;
      if (drill->show_count > 0) rq.show_count = drill->show_count;
    }
    // 12: a profile the merge monitor is writing is locked.
    if (!FindProfile(*profile).ok()) return std::string(kRefreshText);
    if (!ProbeProfileLock(*dmasp_->qrySite())) {
      writer.CloseData();
      return UpdatingPage();
    }
    rq.overview_images = false;
    rq.overview_mode = false;
    std::string out;
    if (ascii::Trim(report).empty()) {
      Status s = writer.WriteAllReports();
      if (!s.ok()) return s;
    } else if (IsOverview(report)) {
      rq.overview_mode = true;
      auto page = writer.WriteOverviewPage(report, args.theme, args.language);
      if (!page.ok()) return page.status();
      out = *page;
    } else {
      auto page = writer.CreateReport(report, true, args.language, args.theme);
      if (!page.ok()) return page.status();
      out = *page;
    }
    // A request from a page or the command line delivers nothing (schedule number 0).
    // 13
    writer.CloseData();
    writer.SendSiteMessage();
    return out;
  } catch (const std::exception&) {
    return std::string(kRefreshText);
  }
}

Result<std::string> TOrvViewerASP::CreateAllReports(std::string_view site_name, dt::DateTime start,
                                                    dt::DateTime end, bool called_from_schedule,
                                                    std::int64_t schedule_number) {
  auto profile = FindProfile(site_name);
  if (!profile.ok()) return profile.status();
  shared::TMDM mdm(base_);
  mdm.LoadLookupTables().IgnoreOnPurpose();  // without the lists the reports run unnamed
  shared::TDMASP dmasp(*clock_);
  ORV_RETURN_IF_ERROR(dmasp.OpenData(base_.string()));
  writer::Tdm3 dm3;
  dm3.SetBaseFolder(base_);
  auto folders = shared::ResolveSiteFolders(base_, *profile);
  if (!folders.ok()) return folders.status();
  dm3.SetDataPath(*profile, folders->data);
  dm3.LoadLayouts(dmasp.qryReports());
  // The run's pages, progress, static site and delivery are the report runs of the delivery.
  writer::TfrmReporter writer(*clock_, RunSeams(*profile));
  writer::WriterRequest& rq = writer.request();
  rq.base_folder = base_.string();
  writer.SetLookupModule(&mdm);
  writer.SetRegistry(config_.registry);
  rq.drill_filter = {};
  rq.trend_wanted = true;
  rq.no_trend_links = true;
  rq.must_have_header = 1;
  rq.start_at = 1;
  rq.show_count = 30;
  rq.site_name = *profile;
  rq.start_date = start;
  rq.end_date = end;
  rq.called_from_schedule = called_from_schedule;
  writer.AttachDataModules(&dmasp, &dm3);
  Status s;
  if (called_from_schedule) {
    s = writer.WriteAllReports();
    if (s.ok()) s = writer.DeliverReport(schedule_number);
  } else {
    std::string output_to;
    if (xbase::Table* site = dmasp.qrySite(); site != nullptr && site->First().ok())
      for (; site->has_record() && !site->eof();
           site->Next().IgnoreOnPurpose())  // a failed move ends at eof()
        if (!site->deleted() &&
            ascii::EqualsIgnoreCase(ascii::Trim(site->GetString("DESCRIPT")), *profile)) {
          output_to = std::string(ascii::Trim(site->GetString("OUTPUTTO")));
          break;
        }
    if (output_to != "Return Control to Main Screen") {
      s = writer.WriteAllReports();
      if (s.ok()) s = writer.DeliverReport(0);
    }
  }
  writer.CloseData();
  writer.SendSiteMessage();
  if (!s.ok()) return s;
  return std::string();
}

}  // namespace orv::object
