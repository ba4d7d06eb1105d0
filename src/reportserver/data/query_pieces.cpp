#include "reportserver/data/query_pieces.h"

#include "base/ascii.h"

namespace orv::report {

namespace {

SqlFragment DateTimeRange(std::string_view column, std::int64_t first_day, std::int64_t last_day) {
  // From the first moment of the first day to the first moment after the last day.
  return SqlFragment(" (" + std::string(column) + " >= " + std::to_string(first_day) + ") .and. (" +
                     std::string(column) + " < " + std::to_string(last_day + 1) + ") ");
}

}  // namespace

std::string DayKeyText(std::int64_t day) { return std::to_string(day); }

SqlFragment DayRangeCondition(std::string_view table, std::int64_t first_day,
                              std::int64_t last_day) {
  const std::string column = table.empty() ? std::string("DDate") : std::string(table) + ".DDate";
  return SqlFragment(" (" + column + " >= \"" + DayKeyText(first_day) + "\") .and. (" + column +
                     " <= \"" + DayKeyText(last_day) + "\") ");
}

void QueryPieces::SetPeriod(std::int64_t first_day, std::int64_t last_day) {
  (*this)[kDateTimeRange] = DateTimeRange("DDateTime", first_day, last_day);
  (*this)[kCompleteDateTimeRange] = DateTimeRange("Complete.DDateTime", first_day, last_day);
  (*this)[kDayRange] = DayRangeCondition("", first_day, last_day);
  (*this)[kDateTimeRangeCopy] = (*this)[kDateTimeRange];
  (*this)[kDayRangeCopy] = (*this)[kDayRange];
  (*this)[kErrorDayRange] = DayRangeCondition("FilesErr", first_day, last_day);
}

Status QueryPieces::SetDrillDown(std::string_view column, std::string value) {
  if (!IsPlainColumnReference(column))
    return Status::Invalid("not a column name: " + std::string(column));
  // Exact comparison: the detail of one row must not pull in rows whose key merely begins with
  // the chosen value (or every row, for an empty value).
  SqlFragment f(" and " + std::string(column) + " == ");
  f.AppendParam(std::move(value));
  f.Append(" ");
  (*this)[kDrillDown] = std::move(f);
  return Status::Ok();
}

bool IsPlainColumnReference(std::string_view name) {
  if (name.empty()) return false;
  int dots = 0;
  bool part_empty = true;
  for (char c : name) {
    if (c == '.') {
      if (part_empty || ++dots > 1) return false;
      part_empty = true;
      continue;
    }
    if (!ascii::IsAlnum(c) && c != '_') return false;
    part_empty = false;
  }
  return !part_empty;
}

}  // namespace orv::report
