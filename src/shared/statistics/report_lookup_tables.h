#pragma once
// The small description tables that the reports join to the statistics: Hours (DHOUR "00".."23"
// with its name) and WeekDay (DOW "1" Monday .. "7" Sunday, as the complete log writes it, with
// the day's name) for the activity reports, Errors (STATUSCODE with its name) for the error
// reports. A profile's Data folder was given them filled; here they
// are created from the catalogue and filled when empty.

#include <vector>

#include "base/status.h"
#include "platform/xbase/catalogue.h"
#include "platform/xbase/database.h"

namespace orv::shared {

// The table definitions of Hours and WeekDay, for the statistics catalogue.
std::vector<xbase::TableDef> ReportLookupTableDefs();

// Fills Hours, WeekDay and Errors of `db` when they hold no record; leaves filled tables alone.
// Io on a write failure (nothing half written: one transaction).
Status EnsureReportLookupRows(xbase::Database& db);

}  // namespace orv::shared
