#pragma once
// The report command: runs reports of the catalogue over one profile of an installation and
// writes each report's rows as CSV, in place of a page. Used by `orvreport` and its tests.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/status.h"

namespace orv::tools {

struct ReportRequest {
  std::string base_folder;           // the installation's base folder
  std::string profile;               // a profile of that installation
  std::vector<std::string> reports;  // report names as the catalogue spells them
  std::int64_t first_day = 0;        // report period as whole-day numbers; 0 and 0: every day
  std::int64_t last_day = 0;
};

// The names of the catalogue's reports, one each, in catalogue order, whatever variants they
// have (reports the page writer draws without a query are left out).
std::vector<std::string> RunnableReports();

// The SITETYPE of the profile's record in Datamain, trimmed ("Interactive", "Fast", ...).
// NotFound when Datamain has no profile of that name.
Result<std::string> ProfileSiteType(const std::string& base_folder, const std::string& profile);

// Runs each report, in the variant of the profile's SITETYPE, and writes "== <name>" and its rows
// as CSV to `out`. A report that fails is written with its error text to `err`; the result is then
// Invalid naming the first failing report (the other reports still run). NotFound when the profile
// has no statistics database.
Status RunReports(const ReportRequest& request, std::ostream& out, std::ostream& err);

}  // namespace orv::tools
