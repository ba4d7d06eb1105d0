/*
 * Runs the report engine against a reporter that records, then turns what it left behind into CSV
 * text. RunReport checks that the profile's database file exists and reads its SITETYPE before it
 * fills the reporter's request and starts the engine. It then takes the first outcome that
 * applies: error text, recorded rows, general totals, or nothing. The reporter keeps its own copy
 * of the rows, so they can still be read after the engine has finished.
 */
#include "tools/orvreport/report_command.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "base/ascii.h"
#include "platform/xbase/table.h"
#include "reportserver/data/foxpro_query_server.h"
#include "reportserver/data/recording_reporter.h"
#include "reportserver/data/report_catalogue.h"
#include "reportserver/data/tfrmdatetraffic.h"
#include "shared/datamain.h"
#include "shared/tmdm.h"
#include "tools/orvreport/readable_csv.h"

namespace orv::tools {

namespace {

// Whole-day numbers that cover every date a log can carry (the five-digit day key).
constexpr std::int64_t kFirstDayEver = 1;
constexpr std::int64_t kLastDayEver = 99999;

// The page-type list the page reports narrow their rows with, from the lookup lists.
std::string PageTypeList(const std::string& base_folder) {
  shared::TMDM tmdm;
  tmdm.SetBaseFolder(base_folder);
  // A failed load is not reported: the caller gets an empty list and the report still runs.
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
    // Only the first variant of a name gets in, so A, B, A gives A, B. The set holds views, so the
    // names must stay in place during the loop.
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
  // Three outcomes: the search failed, it found nothing, or the table now stands on the profile's
  // record, which GetString reads below.
  auto found = (*site)->Locate("DESCRIPT", profile, {.no_case = true});
  if (!found.ok()) return found.status();
  if (!*found) return Status::NotFound("Datamain has no profile named " + profile);
  return std::string(ascii::Trim((*site)->GetString("SITETYPE")));
}

// Copies text and drops tags in one pass: "a<BR>b<i>c</i>" becomes "a; bc". A break before any
// text adds nothing, and separators left at the end are cut off.
std::string PlainErrorText(std::string_view html) {
  std::string plain;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] != '<') {
      plain += html[i];
      continue;
    }
    const std::size_t close = html.find('>', i);
    // A "<" that is never closed is no tag, so the rest is kept as it stands.
    if (close == std::string_view::npos) {
      plain += html.substr(i);
      break;
    }
    if (ascii::EqualsIgnoreCase(ascii::Trim(html.substr(i + 1, close - i - 1)), "BR") &&
        !plain.empty())
      plain += "; ";
    i = close;
  }
  while (plain.ends_with("; ")) plain.resize(plain.size() - 2);
  return std::string(ascii::Trim(plain));
}

namespace {

// The general summary's totals ("Hits:<n>Pageviews:<n>clients:<n>nkb:<n>uniq:<n>") as a CSV
// header and one row.
std::string GeneralSummaryCsv(std::string_view text) {
  struct Part {
    std::string_view label;
    std::string_view column;
  };
  // The order must be that of the text, because a value ends where the next label begins:
  // "Hits:12Pageviews:5" gives 12 for HITS.
  static constexpr Part kParts[] = {{"Hits:", "HITS"},
                                    {"Pageviews:", "PAGEVIEWS"},
                                    {"clients:", "CLIENTS"},
                                    {"nkb:", "BYTES"},
                                    {"uniq:", "UNIQUECLIENTS"}};
  std::string head, row;
  for (std::size_t i = 0; i < std::size(kParts); ++i) {
    const std::size_t at = text.find(kParts[i].label);
    std::string value;
    // A missing label leaves its field empty, so header and row keep the same five columns.
    if (at != std::string_view::npos) {
      const std::size_t from = at + kParts[i].label.size();
      const std::size_t to =
          i + 1 < std::size(kParts) ? text.find(kParts[i + 1].label, from) : text.size();
      value = std::string(ascii::Trim(
          text.substr(from, to == std::string_view::npos ? text.size() - from : to - from)));
    }
    if (i > 0) {
      head += ',';
      row += ',';
    }
    head += kParts[i].column;
    row += CsvField(value);
  }
  return head + "\n" + row + "\n";
}

// The recording reporter that keeps the rows of the page it was asked to write.
class RowsReporter : public report::RecordingReporter {
 public:
  using RecordingReporter::RecordingReporter;
  bool BuildReportPage(const report::PageRequest& page) override {
    const bool written = RecordingReporter::BuildReportPage(page);
    // Rows are taken whatever the base call returned, and a later page replaces them. With no open
    // source rows_ stays unset, which RunReport tells apart from a result with zero rows.
    if (result_source().IsOpen()) rows_ = result_source().Rows();
    return written;
  }
  const std::optional<report::ResultRows>& rows() const { return rows_; }

 private:
  std::optional<report::ResultRows> rows_;
};

}  // namespace

Result<std::string> RunReport(const ReportRequest& request, const std::string& name) {
  const Result<std::string> db =
      report::RecordingReporter::DatabaseFile(request.base_folder, request.profile);
  if (!db.ok()) return db.status();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*db, ec))
    return Status::NotFound("profile " + request.profile + " has no statistics yet: " + *db);
  auto site_type = ProfileSiteType(request.base_folder, request.profile);
  if (!site_type.ok()) return site_type.status();

  // Only two zeros mean every day; a single 0 is passed on as a day number.
  const bool every_day = request.first_day == 0 && request.last_day == 0;
  RowsReporter reporter(request.base_folder, request.profile);
  reporter.SetPeriod(every_day ? kFirstDayEver : request.first_day,
                     every_day ? kLastDayEver : request.last_day);
  reporter.Request().site_type = *site_type;
  reporter.Request().query_pieces[report::QueryPieces::kPageTypes] =
      report::SqlFragment::Param(PageTypeList(request.base_folder));
  reporter.layouts().Add({.emfname = name, .descript = name});
  report::TfrmDateTraffic engine(report::FoxProFactory(request.base_folder));
  // The engine gets a pointer, so the reporter is declared first and outlives it.
  engine.SetReporter(&reporter);
  engine.BuildReportData(name);

  // Errors come first, so rows recorded before a failure are not handed out as a result.
  if (!engine.ErrorText().empty())
    return Status::Invalid("report " + name + " failed: " + PlainErrorText(engine.ErrorText()));
  if (reporter.rows()) return ReadableCsv(*reporter.rows());
  if (!engine.GeneralText().empty()) return GeneralSummaryCsv(engine.GeneralText());
  return std::string();  // the engine writes no page when the period holds nothing to show
}

}  // namespace orv::tools
