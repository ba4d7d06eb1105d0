/*
 * Connects the page writer to the delivery functions. Two small adapters, WriterTexts and
 * WriterPages, let those functions use the writer through plain interfaces, and SiteOf gathers the
 * writer's current settings into one SitePages value. Most DeliveryRuns methods build these afresh
 * for a call and pass them on, while the options, the status channel, the run lock and the last
 * delivery outcome stay in the object between calls. A full run takes the lock, empties the HTML
 * folder, loads the settings and only then gathers the site.
 */
#include "reportserver/delivery/delivery_runs.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "base/ascii.h"
#include "reportserver/delivery/all_reports.h"
#include "reportserver/delivery/delivery_settings.h"
#include "reportserver/delivery/overview_pages.h"
#include "reportserver/delivery/report_menu.h"
#include "reportserver/delivery/static_site.h"
#include "reportserver/writer/page_resources.h"
#include "reportserver/writer/tfrmreporter.h"
#include "shared/file_helpers.h"

namespace orv::delivery {

namespace {

namespace fs = std::filesystem;

// The language texts of the writer's report data module.
class WriterTexts final : public SiteTexts {
 public:
  explicit WriterTexts(writer::TfrmReporter& w) : w_(w) {}
  std::string LangDescript(std::string_view text) const override {
    // Without a data module or an active language table the text comes back unchanged.
    if (w_.dm3() == nullptr || !w_.dm3()->lang().active()) return std::string(text);
    return w_.dm3()->lang().GetLangDescript(text);
  }
  // A heading without a language text is shown as it is named, not as its "(Fin...)" key.
  std::string TranslateCaption(std::string_view caption) const override {
    std::string text = w_.TranslateCaption(caption);
    // Only a result that both starts with "(Fin" and ends with ")" is taken for a key: "(FinAbc)"
    // gives back the caption, "(FinAbc" is kept as a translation.
    if (text.rfind("(Fin", 0) == 0 && !text.empty() && text.back() == ')')
      return std::string(caption);
    return text;
  }
  std::string WatchGroup(int watch) const override { return w_.GetWatchGroup(watch); }
  std::string RowColorAttr(int n) const override { return w_.RowColorAttr(n); }

 private:
  writer::TfrmReporter& w_;
};

// Puts the profile table on the profile's record (Descript compared without case).
Result<bool> LocateProfile(shared::TDMASP& dmasp, std::string_view site_name) {
  // Moves the shared profile table, so later reads through qrySite see the record found here. A
  // missing profile is a false value, not an error; only a table that is not open gives Invalid.
  xbase::Table* site = dmasp.qrySite();
  if (site == nullptr) return Status::Invalid("the profile table is not open");
  return site->Locate("DESCRIPT", site_name, {.no_case = true});
}

// The writer's DefPage of the profile record ("default.htm" when unfit).
std::string StartPageOf(writer::TfrmReporter& w) {
  shared::TDMASP* dmasp = w.dmasp();
  if (dmasp == nullptr || dmasp->qrySite() == nullptr) return "default.htm";
  Result<bool> found = LocateProfile(*dmasp, w.request().site_name);
  if (!found.ok() || !*found) return "default.htm";
  return CheckedStartPage(dmasp->qrySite()->GetString("DEFPAGE"));
}

// The result holds a pointer to `texts`, which must outlive it. The settings are copied as they
// stand now, so they have to be loaded first. When the writer has no HTML folder, html_folder
// stays empty.
SitePages SiteOf(writer::TfrmReporter& w, const std::vector<MenuEntry>& catalogue,
                 const SiteTexts& texts) {
  SitePages site;
  site.base_folder = w.request().base_folder;
  if (auto html = w.HtmlFolder(); html.ok()) site.html_folder = *html;
  site.start_page = StartPageOf(w);
  site.profile_type = w.site().profil_type;
  site.theme = w.site().theme;
  site.logo_name = w.site().logo_name;
  site.web_mode = w.request().asp_mode;
  site.catalogue = catalogue;
  site.texts = &texts;
  return site;
}

// Keeps references to the writer and the site, so both must outlive it.
class WriterPages final : public ReportPageMaker {
 public:
  WriterPages(writer::TfrmReporter& w, const SitePages& site) : w_(w), site_(site) {}
  Status CreateReportFile(const MenuEntry& entry) override {
    // The request and the flags belong to the writer and last from one report to the next. Setting
    // the row counts and clearing the drill filter and flags here keeps one report's state out of
    // the following page.
    w_.request().show_count = entry.table_count;
    w_.request().show_count_group = entry.tab_sub_cnt;
    w_.request().drill_filter = {};
    w_.request().has_drill = false;
    w_.flags() = writer::PageFlags{};
    return w_.CreateReportFile(entry.descript, /*delete_first=*/true, w_.site().language,
                               w_.site().theme);
  }
  Status CreateAllReportsPage() override {
    w_.flags() = writer::PageFlags{};
    Result<std::string> page =
        w_.CreateReport("All Reports", /*delete_first=*/true, w_.site().language, w_.site().theme);
    // The frame page and toc.htm are written only once the All Reports page has succeeded.
    if (!page.ok()) return page.status();
    ORV_RETURN_IF_ERROR(WriteFrameSetPage(site_));
    return WriteTocPage(site_);
  }
  bool PageExists(const MenuEntry& entry) override {
    // A run of a web request leaves each page's text with the writer and saves none: nothing to
    // wait for.
    if (w_.request().asp_mode) return true;
    // With an error code the check does not throw on a file system error; such a page counts as
    // not there yet.
    std::error_code ec;
    return fs::is_regular_file(site_.html_folder / PageNameOf(entry.descript), ec);
  }
  // The walk pauses at most five times for a page, so a missing one holds the run up for about 2.5
  // seconds.
  void Pause() override { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

 private:
  writer::TfrmReporter& w_;
  const SitePages& site_;
};

}  // namespace

Result<instance::InstanceLock> LockReportRun(const fs::path& site_folder,
                                             std::string_view site_name) {
  const std::string path = (site_folder / "run.lock").string();
  Result<instance::InstanceLock> lock = instance::InstanceLock::Acquire(path);
  // Only a busy lock gets the message below; other failures go back unchanged.
  if (lock.ok() || lock.status().code() != Code::kBusy) return lock;
  // The holder is read after the attempt failed, so it may no longer be known; the process is
  // named only for a number above 0.
  const pid_t holder = instance::InstanceLock::HolderOf(path);
  return Status::Busy("another report run of " + std::string(site_name) + " is going on" +
                      (holder > 0 ? " (process " + std::to_string(holder) + ")" : "") +
                      "; this one is refused, try again when it has ended");
}

// The channel reads the receiver from options_, because the parameter has already been moved from.
// For this options_ must be declared before channel_ in the class, as members are initialised in
// declaration order.
DeliveryRuns::DeliveryRuns(std::string site_name, RunOptions options)
    : options_(std::move(options)), channel_(std::move(site_name), options_.receiver) {
  if (options_.catalogue.empty()) options_.catalogue = DefaultReportMenu();
}

Status DeliveryRuns::WriteAllReports(writer::TfrmReporter& writer) {
  auto html = writer.HtmlFolder();
  if (!html.ok()) return html.status();
  // The lock is kept in the object after the run, so a further run through the same object goes on
  // under it instead of asking again.
  if (!run_lock_.held()) {
    auto site_folder = writer.SiteFolder();
    if (!site_folder.ok()) return site_folder.status();
    Result<instance::InstanceLock> lock = LockReportRun(*site_folder, writer.request().site_name);
    if (!lock.ok()) return lock.status();
    run_lock_ = std::move(*lock);
  }
  std::error_code ec;
  fs::create_directories(*html, ec);
  // Emptying the folder must come after the lock: a refused run would otherwise delete the pages
  // of the run that is going on.
  shared::DeleteFolderFiles(*html);
  // Must come before SiteOf, which copies the profile type, theme and logo name.
  writer.LoadSiteSettings("");
  const WriterTexts texts(writer);
  const SitePages site = SiteOf(writer, options_.catalogue, texts);
  WriterPages pages(writer, site);
  Result<AllReportsResult> run = delivery::WriteAllReports(
      options_.catalogue, writer.site().profil_type, writer.site().site_type, channel_, pages);
  if (!run.ok()) return run.status();
  // Single report failures only reach the log; the run itself still returns Ok.
  for (const std::string& failure : run->failures) writer.Log(failure);
  return Status::Ok();
}

Result<std::string> DeliveryRuns::WriteOverviewPage(writer::TfrmReporter& writer,
                                                    std::string_view name, std::string_view theme,
                                                    std::string_view language) {
  // Gathers the site when it is called, not when it is defined, so it sees the writer's settings
  // of that moment. It captures by reference and is valid only during this call.
  const auto index_pages = [&]() -> Status {
    const WriterTexts texts(writer);
    const SitePages site = SiteOf(writer, options_.catalogue, texts);
    ORV_RETURN_IF_ERROR(WriteFrameSetPage(site));
    return WriteTocPage(site);
  };
  return delivery::WriteOverviewPage(writer, options_.catalogue, channel_, name, theme, language,
                                     index_pages);
}

void DeliveryRuns::WriteOverviewGallery(writer::TfrmReporter& writer, std::string_view name) {
  auto html = writer.HtmlFolder();
  // Without an HTML folder the gallery is still called, with an empty path.
  delivery::WriteOverviewGallery(writer, options_.catalogue, html.ok() ? *html : fs::path(), name);
}

void DeliveryRuns::WriteNoDetailPage(writer::TfrmReporter& writer, std::string_view) {
  delivery::WriteNoDetailPage(writer);
}

void DeliveryRuns::WriteAllReportsBody(writer::TfrmReporter& writer) {
  const WriterTexts texts(writer);
  const SitePages site = SiteOf(writer, options_.catalogue, texts);
  for (const std::string& line : AllReportsBody(site)) writer.WritePageLine(line);
}

std::string DeliveryRuns::CopySiteLogo(writer::TfrmReporter& writer) {
  auto html = writer.HtmlFolder();
  // An empty name tells the caller that there was no folder to copy the logo into.
  if (!html.ok()) return {};
  return writer::CopySiteLogo(writer.request().base_folder, *html,
                              CheckedLogoName(writer.site().logo_name));
}

Status DeliveryRuns::DeliverReport(writer::TfrmReporter& writer, std::int64_t schedule_number) {
  shared::TDMASP* dmasp = writer.dmasp();
  if (dmasp == nullptr || dmasp->qrySite() == nullptr)
    return Status::Invalid("the page writer has no profile tables");
  // Puts the profile table on this profile's record; ctx.profile below is the same table and
  // relies on that position.
  Result<bool> found = LocateProfile(*dmasp, writer.request().site_name);
  if (!found.ok()) return found.status();
  if (!*found) return Status::NotFound("no profile " + writer.request().site_name);
  auto site_folder = writer.SiteFolder();
  if (!site_folder.ok()) return site_folder.status();
  const WriterTexts texts(writer);

  DeliveryContext ctx;
  ctx.site_name = writer.request().site_name;
  ctx.base_folder = writer.request().base_folder;
  ctx.site_folder = *site_folder;
  ctx.called_from_schedule = writer.request().called_from_schedule;
  ctx.channel = &channel_;
  ctx.clock = &writer.clock();
  ctx.settings = options_.settings;
  ctx.profile = dmasp->qrySite();
  ctx.schedule = dmasp->qrySchedule();
  ctx.global = dmasp->qryGlobal();
  if (ctx.global != nullptr) (void)dmasp->qryGlobal()->First();
  ctx.catalogue = options_.catalogue;
  ctx.texts = &texts;
  // The name is copied into the function, so it stays valid after ctx has been moved; the tables
  // behind dmasp must still exist when it is called.
  ctx.unlock_site = [dmasp, name = ctx.site_name] { dmasp->ReleaseSiteLock(name); };
  ctx.internet_connected = options_.internet_connected;
  ctx.office_program = options_.office_program;
  ctx.ftp_client_options = options_.ftp_client_options;
  ReportDelivery delivery(std::move(ctx));
  // Kept for later reading as well as returned. The early returns above leave the outcome of the
  // previous delivery in place.
  outcome_ = delivery.DeliverReport(schedule_number);
  return outcome_.status;
}

}  // namespace orv::delivery
