#include "shared/statistics/report_lookup_tables.h"

#include <string>
#include <string_view>

#include "platform/datetime/names.h"
#include "platform/xbase/table.h"

namespace orv::shared {

namespace {

constexpr std::string_view kHours = "Hours";
constexpr std::string_view kWeekDay = "WeekDay";

std::string HourName(int hour) {
  const int twelve = hour % 12 == 0 ? 12 : hour % 12;
  return std::to_string(twelve) + (hour < 12 ? " AM" : " PM");
}

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return n < 10 ? "0" + s : s;
}

// Appends rows when the table is empty. `fill(table, row)` writes row `row` of `rows`.
template <typename Fill>
Status FillWhenEmpty(xbase::Database& db, std::string_view name, int rows, Fill fill) {
  auto table = xbase::Table::Open(db, name);
  if (!table.ok()) return table.status();
  auto count = (*table)->RecordCount();
  if (!count.ok()) return count.status();
  if (*count > 0) return (*table)->Close();
  for (int row = 0; row < rows; ++row) {
    ORV_RETURN_IF_ERROR((*table)->Append());
    ORV_RETURN_IF_ERROR(fill(**table, row));
    ORV_RETURN_IF_ERROR((*table)->Post());
  }
  return (*table)->Close();
}

}  // namespace

std::vector<xbase::TableDef> ReportLookupTableDefs() {
  std::vector<xbase::TableDef> defs;
  defs.emplace_back(
      std::string(kHours),
      std::vector<xbase::FieldDef>{xbase::CharField("DHOUR", 2), xbase::CharField("DESCRIPT", 20)},
      std::vector<xbase::TagDef>{xbase::Tag("DHOUR", "DHOUR")});
  defs.emplace_back(
      std::string(kWeekDay),
      std::vector<xbase::FieldDef>{xbase::CharField("DOW", 1), xbase::CharField("DESCRIPT", 20)},
      std::vector<xbase::TagDef>{xbase::Tag("DOW", "DOW")});
  return defs;
}

Status EnsureReportLookupRows(xbase::Database& db) {
  const auto hour_row = [](xbase::Table& t, int hour) {
    Status s = t.SetString("DHOUR", TwoDigits(hour));
    return s.ok() ? t.SetString("DESCRIPT", HourName(hour)) : s;
  };
  // DOW "1" is Monday and "7" Sunday; the day names run from Sunday (day 1).
  const auto day_row = [](xbase::Table& t, int row) {
    Status s = t.SetString("DOW", std::to_string(row + 1));
    return s.ok() ? t.SetString("DESCRIPT", dt::LongDayName(row == 6 ? 1 : row + 2)) : s;
  };
  xbase::Transaction tx(db);
  ORV_RETURN_IF_ERROR(tx.status());
  ORV_RETURN_IF_ERROR(FillWhenEmpty(db, kHours, 24, hour_row));
  ORV_RETURN_IF_ERROR(FillWhenEmpty(db, kWeekDay, 7, day_row));
  return tx.Commit();
}

}  // namespace orv::shared
