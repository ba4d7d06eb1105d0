#include "tools/orvreport/report_command.h"

#include <filesystem>
#include <memory>
#include <set>

#include "base/ascii.h"
#include "platform/xbase/table.h"
#include "reportserver/data/foxpro_query_server.h"
#include "reportserver/data/recording_reporter.h"
#include "reportserver/data/report_catalogue.h"
#include "reportserver/data/tfrmdatetraffic.h"
#include "shared/datamain.h"
#include "shared/tmdm.h"

namespace orv::tools {

namespace {

// Whole-day numbers that cover every date a log can carry (the five-digit day key).
constexpr std::int64_t kFirstDayEver = 1;
constexpr std::int64_t kLastDayEver = 99999;

// The page-type list the page reports narrow their rows with, from the lookup lists.
std::string PageTypeList(const std::string& base_folder) {
  shared::TMDM tmdm;
  tmdm.SetBaseFolder(base_folder);
  if (!tmdm.LoadLookupTables().ok()) return {};
  auto list = tmdm.GetPageTypeList();
  return list.ok() ? *list : std::string();
}

}  // namespace

std::vector<std::string> RunnableReports() {
  std::vector<std::string> names;
  std::set<std::string_view> seen;
  for (const report::ReportDef& def : report::ReportCatalogue()) {
    if (def.family == report::Family::kNoQuery) continue;
    if (seen.insert(def.name).second) names.emplace_back(def.name);
  }
  return names;
}

Result<std::string> ProfileSiteType(const std::string& base_folder, const std::string& profile) {
  xbase::DatabaseOptions options;
  options.read_only = true;
  auto db = shared::OpenDatamain(base_folder, options);
  if (!db.ok()) return db.status();
  auto site = xbase::Table::Open(**db, "sSite");
  if (!site.ok()) return site.status();
  auto found = (*site)->Locate("DESCRIPT", profile, {.no_case = true});
  if (!found.ok()) return found.status();
  if (!*found) return Status::NotFound("Datamain has no profile named " + profile);
  return std::string(ascii::Trim((*site)->GetString("SITETYPE")));
}

Status RunReports(const ReportRequest& request, std::ostream& out, std::ostream& err) {
  const Result<std::string> db =
      report::RecordingReporter::DatabaseFile(request.base_folder, request.profile);
  if (!db.ok()) return db.status();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*db, ec))
    return Status::NotFound("profile " + request.profile + " has no statistics yet: " + *db);
  auto site_type = ProfileSiteType(request.base_folder, request.profile);
  if (!site_type.ok()) return site_type.status();

  const bool every_day = request.first_day == 0 && request.last_day == 0;
  const std::int64_t first = every_day ? kFirstDayEver : request.first_day;
  const std::int64_t last = every_day ? kLastDayEver : request.last_day;
  const std::string page_types = PageTypeList(request.base_folder);

  Status first_failure;
  const std::vector<std::string> names =
      request.reports.empty() ? RunnableReports() : request.reports;
  for (const std::string& name : names) {
    report::RecordingReporter reporter(request.base_folder, request.profile);
    reporter.SetPeriod(first, last);
    reporter.Request().site_type = *site_type;
    reporter.Request().query_pieces[report::QueryPieces::kPageTypes] =
        report::SqlFragment::Param(page_types);
    reporter.layouts().Add({.emfname = name, .descript = name});
    report::TfrmDateTraffic engine(report::FoxProFactory(request.base_folder));
    engine.SetReporter(&reporter);
    engine.BuildReportData(name);

    out << "== " << name << "\n";
    if (!engine.ErrorText().empty()) {
      err << name << ": " << engine.ErrorText() << "\n";
      if (first_failure.ok()) first_failure = Status::Invalid("report " + name + " failed");
      continue;
    }
    if (reporter.pages().empty()) {
      out << "(no page)\n";
      continue;
    }
    const report::RecordedPage& page = reporter.pages().back();
    out << (page.has_data ? page.result_csv : std::string("(no data)\n"));
  }
  return first_failure;
}

}  // namespace orv::tools
