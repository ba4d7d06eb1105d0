/*
 * Accepts a table name if it is one of three fixed names, and otherwise only if the statistics
 * catalogue knows it.
 */
#include "reportserver/data/report_tables.h"

#include "base/ascii.h"
#include "shared/statistics/statistics_catalogue.h"

namespace orv::report {

bool IsReportTable(std::string_view name) {
  if (ascii::EqualsIgnoreCase(name, "Hours") || ascii::EqualsIgnoreCase(name, "WeekDay") ||
      ascii::EqualsIgnoreCase(name, "Errors"))
    return true;
  return shared::StatisticsCatalogue().Find(name) != nullptr;
}

}  // namespace orv::report
