/*
 * Reads cells of a result table by row and field name, giving an empty text or 0 for an unknown
 * field or a row past the end.
 */
#include <algorithm>

#include "base/ascii.h"
#include "reportserver/writer/charts/chart_inputs.h"

namespace orv::writer::charts {

std::string RowReader::Text(std::size_t row, std::string_view field) const {
  const int col = rows_.ColumnIndex(field);
  if (col < 0 || row >= rows_.rows.size()) return {};
  return std::string(ascii::Trim(report::CellText(rows_.rows[row][static_cast<std::size_t>(col)])));
}

double RowReader::Number(std::size_t row, std::string_view field) const {
  const int col = rows_.ColumnIndex(field);
  if (col < 0 || row >= rows_.rows.size()) return 0;
  return report::CellNumber(rows_.rows[row][static_cast<std::size_t>(col)]);
}

double RowReader::Sum(std::string_view field, std::size_t count) const {
  // A count of 0 means all rows; with 8 rows, a count of 10 also adds 8.
  const std::size_t n = count == 0 ? size() : std::min(count, size());
  double sum = 0;
  for (std::size_t r = 0; r < n; ++r) sum += Number(r, field);
  return sum;
}

}  // namespace orv::writer::charts
