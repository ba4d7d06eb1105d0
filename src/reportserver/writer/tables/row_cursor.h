#pragma once
// RowCursor: the table writers' walk over the result of a report's query (the report data
// source), with the field readings of the report data module: the trimmed text with a trailing
// ".0000" cut, the 64-bit whole number, the floating-point number and the date-time.
//
// The cursor does not own the rows; they must outlive it. Reading a field that the result does
// not have gives the empty text and 0; reading past the end gives the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/datetime/datetime.h"
#include "reportserver/data/result_source.h"
#include "reportserver/writer/tables/amount.h"

namespace orv::report::tables {

class RowCursor {
 public:
  explicit RowCursor(const ResultRows& rows) : rows_(&rows) {}

  void First() { pos_ = 0; }
  void Next() {
    if (pos_ < rows_->rows.size()) ++pos_;
  }
  void Prior() {
    if (pos_ > 0) --pos_;
  }
  bool Eof() const { return pos_ >= rows_->rows.size(); }
  std::size_t Position() const { return pos_; }
  void MoveTo(std::size_t pos) { pos_ = pos < rows_->rows.size() ? pos : rows_->rows.size(); }
  std::size_t Count() const { return rows_->rows.size(); }
  bool HasField(std::string_view name) const { return rows_->ColumnIndex(name) >= 0; }
  const ResultRows& Rows() const { return *rows_; }

  // The field of the current row as trimmed text, a trailing ".0000" cut.
  std::string Text(std::string_view name) const;
  // The field of the row at `pos` (same rules).
  std::string TextAt(std::size_t pos, std::string_view name) const;
  // The field as a whole number, cut toward zero; a text by its leading number; NULL 0.
  std::int64_t Int(std::string_view name) const;
  double Number(std::string_view name) const;
  // The field as an exact decimal.
  Amount Exact(std::string_view name) const;
  // A date-time field: a day-count number as it is, a "yyyymmdd" text as that day, "yyyymmddhhmmss"
  // with its time; 0 for anything else.
  dt::DateTime Date(std::string_view name) const;

 private:
  const CellValue* Cell(std::size_t pos, std::string_view name) const;
  const ResultRows* rows_;
  std::size_t pos_ = 0;
};

// The report data module's field text: trimmed, a trailing ".0000" cut.
std::string FieldTextNoFraction(const CellValue& value);

}  // namespace orv::report::tables
