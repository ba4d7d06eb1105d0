/*
 * Reads one field of a query result by column name and turns it into text, a whole number, a
 * double, an exact decimal or a date. The readers share one lookup, which gives null for a row,
 * column or cell that is not there, and they turn that null into empty text or zero. A missing
 * column therefore looks like an empty value unless HasField is asked.
 */
#include "reportserver/writer/tables/row_cursor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/ascii.h"
#include "platform/datetime/format.h"

namespace orv::report::tables {

std::string FieldTextNoFraction(const CellValue& value) {
  std::string text(ascii::Trim(CellText(value)));
  // Five is the length of ".0000": "12.0000" becomes "12", "12.5000" stays, and a bare ".0000" is
  // not cut to nothing.
  if (text.size() > 5 && text.ends_with(".0000")) text.resize(text.size() - 5);
  return text;
}

const CellValue* RowCursor::Cell(std::size_t pos, std::string_view name) const {
  if (pos >= rows_->rows.size()) return nullptr;
  const int col = rows_->ColumnIndex(name);
  if (col < 0) return nullptr;
  const auto& row = rows_->rows[pos];
  const auto idx = static_cast<std::size_t>(col);
  // A row may hold fewer cells than there are columns, so its own length is checked too.
  return idx < row.size() ? &row[idx] : nullptr;
}

std::string RowCursor::Text(std::string_view name) const { return TextAt(pos_, name); }

std::string RowCursor::TextAt(std::size_t pos, std::string_view name) const {
  const CellValue* cell = Cell(pos, name);
  return cell == nullptr ? std::string() : FieldTextNoFraction(*cell);
}

std::int64_t RowCursor::Int(std::string_view name) const {
  const CellValue* cell = Cell(pos_, name);
  if (cell == nullptr) return 0;
  // Taken directly, because a double cannot hold every integer above 2^53.
  if (const auto* i = std::get_if<std::int64_t>(cell)) return *i;
  if (const auto* s = std::get_if<std::string>(cell)) return Amount::FromText(*s).Whole();
  const double d = CellNumber(*cell);
  // Casting NaN, infinity or a value outside the 64-bit range is undefined; 9.0e18 lies just below
  // 2^63.
  if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return 0;
  return static_cast<std::int64_t>(d);
}

double RowCursor::Number(std::string_view name) const {
  const CellValue* cell = Cell(pos_, name);
  return cell == nullptr ? 0.0 : CellNumber(*cell);
}

Amount RowCursor::Exact(std::string_view name) const {
  const CellValue* cell = Cell(pos_, name);
  if (cell == nullptr) return Amount();
  if (const auto* i = std::get_if<std::int64_t>(cell)) return Amount::FromWhole(*i);
  if (const auto* d = std::get_if<double>(cell)) return Amount::FromDouble(*d);
  if (const auto* s = std::get_if<std::string>(cell)) return Amount::FromText(*s);
  return Amount();
}

dt::DateTime RowCursor::Date(std::string_view name) const {
  const CellValue* cell = Cell(pos_, name);
  if (cell == nullptr) return 0;
  if (const auto* i = std::get_if<std::int64_t>(cell)) return static_cast<dt::DateTime>(*i);
  if (const auto* d = std::get_if<double>(cell)) return *d;
  const auto* s = std::get_if<std::string>(cell);
  if (s == nullptr) return 0;
  // The length of the trimmed text picks the format. Six digits at most are a day number, so eight
  // can mean yyyymmdd; seven digits give 0.
  const std::string_view t = ascii::Trim(*s);
  // A day number as text: the statistics tables keep their day columns so.
  if (!t.empty() && t.size() <= 6 && std::all_of(t.begin(), t.end(), ascii::IsDigit)) {
    dt::DateTime day = 0;
    for (char c : t) day = day * 10 + (c - '0');
    return day;
  }
  if (t.size() == 8) return dt::ParseXbaseDate(t);
  if (t.size() == 14) return dt::ParseDateTime(t, "yyyymmddhhnnss");
  if (t.size() == 19) return dt::ParseDateTime(t, "yyyy-mm-dd hh:nn:ss");
  return 0;
}

}  // namespace orv::report::tables
