#pragma once
// The report command: runs reports of the catalogue over one profile of an installation and
// writes each report's rows as CSV, in place of a page. Used by `orvreport` and its tests.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::tools {

struct ReportRequest {
  std::string base_folder;     // the installation's base folder
  std::string profile;         // a profile of that installation
  std::int64_t first_day = 0;  // report period as whole-day numbers; 0 and 0: every day
  std::int64_t last_day = 0;
};

// The names of the catalogue's reports, one each, in catalogue order, whatever variants they
// have (reports the page writer draws without a query are left out).
std::vector<std::string> RunnableReports();

// The SITETYPE of the profile's record in Datamain, trimmed ("Interactive", "Fast", ...).
// NotFound when Datamain has no profile of that name.
Result<std::string> ProfileSiteType(const std::string& base_folder, const std::string& profile);

// Runs the report `name` (as the catalogue spells it) over the profile, in the variant of the
// profile's SITETYPE, and gives its rows as CSV a user reads (ReadableCsv); the general summary
// ("GeneralFirst") as one row of its totals. "" when the period holds nothing the report shows
// (the engine then writes no page, so not even the column names are known). NotFound when the
// profile has no statistics database; Invalid "report <name> failed: <error>" (the error as plain
// text) when the report fails.
Result<std::string> RunReport(const ReportRequest& request, const std::string& name);

// An error text of the report engine as plain text: its line breaks ("<BR>") as "; ", any other
// markup left out.
std::string PlainErrorText(std::string_view html);

}  // namespace orv::tools
