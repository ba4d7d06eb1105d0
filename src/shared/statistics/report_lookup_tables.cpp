#include "shared/statistics/report_lookup_tables.h"

#include <iterator>
#include <string>
#include <string_view>

#include "platform/datetime/names.h"
#include "platform/xbase/table.h"

namespace orv::shared {

namespace {

constexpr std::string_view kHours = "Hours";
constexpr std::string_view kWeekDay = "WeekDay";
constexpr std::string_view kErrors = "Errors";

// The HTTP status codes of failed requests with their names, for the error reports.
struct StatusName {
  int code;
  std::string_view name;
};
constexpr StatusName kStatusNames[] = {
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {429, "Too Many Requests"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
};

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
  defs.emplace_back(std::string(kErrors),
                    std::vector<xbase::FieldDef>{xbase::NumericField("STATUSCODE", 3, 0),
                                                 xbase::CharField("DESCRIPT", 40)},
                    std::vector<xbase::TagDef>{xbase::Tag("STATUSCODE", "STATUSCODE")});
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
  const auto error_row = [](xbase::Table& t, int row) {
    const StatusName& n = kStatusNames[row];
    Status s = t.SetDouble("STATUSCODE", n.code);
    return s.ok() ? t.SetString("DESCRIPT", std::string(n.name)) : s;
  };
  ORV_RETURN_IF_ERROR(
      FillWhenEmpty(db, kErrors, static_cast<int>(std::size(kStatusNames)), error_row));
  return tx.Commit();
}

}  // namespace orv::shared
