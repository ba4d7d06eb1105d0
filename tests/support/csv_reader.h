#pragma once
// Reads CSV text as a strict reader does: fields separated by commas, a quoted field may hold
// commas, line breaks and doubled quotes; a quote anywhere else is an error.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::test {

using CsvRows = std::vector<std::vector<std::string>>;

// The records of `text` (each ended by "\n" or "\r\n"), or nullopt when it is not valid CSV.
inline std::optional<CsvRows> ReadCsv(std::string_view text) {
  CsvRows rows;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false, was_quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      if (!field.empty() || was_quoted) return std::nullopt;
      quoted = was_quoted = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
      was_quoted = false;
    } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (c == '\r') ++i;
      record.push_back(std::move(field));
      field.clear();
      was_quoted = false;
      rows.push_back(std::move(record));
      record.clear();
    } else {
      if (was_quoted) return std::nullopt;
      field += c;
    }
  }
  if (quoted || !field.empty() || !record.empty()) return std::nullopt;  // an unended record
  return rows;
}

}  // namespace orv::test
