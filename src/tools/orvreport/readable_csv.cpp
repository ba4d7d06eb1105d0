/*
 * Writes the rows of a report result as CSV text that a person can read. ReadableCsv first lets
 * ShownColumns leave out the deletion mark and repeated THE columns, then looks up a rule for each
 * column that stays; the rule may rename the heading and format the cell. Cells without a rule are
 * only trimmed. CsvField quotes last, after formatting.
 */
#include "tools/orvreport/readable_csv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "platform/datetime/datetime.h"
#include "platform/datetime/format.h"

namespace orv::tools {

namespace {

using report::CellValue;

std::string Trimmed(const CellValue& v) { return std::string(ascii::Trim(report::CellText(v))); }

bool AllDigits(std::string_view s) {
  // Without this an empty text would pass as all digits.
  if (s.empty()) return false;
  for (char c : s)
    if (!ascii::IsDigit(c)) return false;
  return true;
}

// A day key: the day number of the statistics tables, or the yyyymmdd of the complete log.
std::string DayText(const CellValue& v) {
  const std::string text = Trimmed(v);
  // Must come before the number test, since 20240315 is also a valid number and would be read as a
  // day count. Here it gives 2024-03-15.
  if (text.size() == 8 && AllDigits(text))
    return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
  const double day = report::CellNumber(v);
  // Zero, negative and non-numeric cells keep their text. A double may carry a time of day, which
  // floor removes.
  if (day <= 0 || !(AllDigits(text) || std::holds_alternative<double>(v))) return text;
  return dt::FormatDateTime("yyyy-mm-dd", std::floor(day));
}

std::string StampText(const CellValue& v) {
  const double stamp = report::CellNumber(v);
  // A stamp of zero or less is no date and is shown as its plain text.
  if (stamp <= 0) return Trimmed(v);
  return dt::FormatDateTime("yyyy-mm-dd hh:nn:ss", stamp);
}

std::string YearMonthText(const CellValue& v) {
  const std::string text = Trimmed(v);
  // 202403 gives 2024-03; a text of another shape is shown unchanged.
  if (text.size() != 6 || !AllDigits(text)) return text;
  return text.substr(0, 4) + "-" + text.substr(4, 2);
}

std::string WeekText(const CellValue& v) {
  const std::string text = Trimmed(v);
  if (text.size() != 6 || !AllDigits(text)) return text;
  // 202407 gives 2024-W07.
  return text.substr(0, 4) + "-W" + text.substr(4, 2);
}

struct ColumnRule {
  std::string_view column;
  std::string_view shown_as;  // "" : the column's own name
  std::function<std::string(const CellValue&)> value;
};

const std::vector<ColumnRule>& Rules() {
  // NKB changes its heading only; the value is written as it stands.
  static const std::vector<ColumnRule> kRules = {
      {"NKB", "BYTES", Trimmed},    {"DDATE", "", DayText},
      {"DDATETIME", "", StampText}, {"STARTDATE", "", StampText},
      {"ENDDATE", "", StampText},   {"DYEARMONTH", "", YearMonthText},
      {"DWEEKNO", "", WeekText},    {"MYDATETIME", "", StampText},
      {"LASTSEEN", "", StampText},
  };
  return kRules;
}

// Null means no rule. The pointers stay valid because the table is static.
const ColumnRule* RuleOf(std::string_view column) {
  for (const ColumnRule& r : Rules())
    if (ascii::EqualsIgnoreCase(r.column, column)) return &r;
  return nullptr;
}

// Columns shown, by index into the result's columns.
std::vector<std::size_t> ShownColumns(const report::ResultRows& rows) {
  const std::size_t n = rows.columns.size();
  auto same_values = [&](std::size_t a, std::size_t b) {
    for (const auto& row : rows.rows)
      if (Trimmed(row[a]) != Trimmed(row[b])) return false;
    return true;
  };
  std::vector<bool> dropped(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& name = rows.columns[i];
    if (ascii::EqualsIgnoreCase(name, "_DELETED")) {
      dropped[i] = true;
      continue;
    }
    // Only names with something after THE are candidates, as name.substr(3) is compared below.
    if (!ascii::StartsWithIgnoreCase(name, "THE") || name.size() <= 3) continue;
    for (std::size_t j = 0; j < n && !dropped[i]; ++j) {
      // A dropped column cannot be the reason to drop another, so one copy of the values always
      // stays.
      if (j == i || dropped[j] || ascii::EqualsIgnoreCase(rows.columns[j], "_DELETED")) continue;
      // With no rows same_values would hold for any pair, so names decide: THEPAGE goes only if
      // there is a PAGE.
      const bool duplicate = rows.rows.empty()
                                 ? ascii::EqualsIgnoreCase(rows.columns[j], name.substr(3))
                                 : same_values(i, j);
      // Of two equal THE columns the first one stays.
      const bool other_stays = !ascii::StartsWithIgnoreCase(rows.columns[j], "THE") || j < i;
      if (duplicate && other_stays) dropped[i] = true;
    }
  }
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < n; ++i)
    if (!dropped[i]) shown.push_back(i);
  return shown;
}

}  // namespace

std::string CsvField(const std::string& text) {
  // Plain text goes out unquoted; otherwise inner quotes are doubled, so a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string ReadableCsv(const report::ResultRows& rows) {
  const std::vector<std::size_t> shown = ShownColumns(rows);
  std::vector<const ColumnRule*> rules;
  // Runs in step with shown: rules[k] belongs to column shown[k].
  for (std::size_t i : shown) rules.push_back(RuleOf(rows.columns[i]));
  std::string out;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    if (k > 0) out += ',';
    const ColumnRule* rule = rules[k];
    out += CsvField(rule != nullptr && !rule->shown_as.empty() ? std::string(rule->shown_as)
                                                               : rows.columns[shown[k]]);
  }
  // The heading line is written even when there are no rows.
  out += '\n';
  for (const auto& row : rows.rows) {
    for (std::size_t k = 0; k < shown.size(); ++k) {
      if (k > 0) out += ',';
      const CellValue& cell = row[shown[k]];
      out += CsvField(rules[k] != nullptr ? rules[k]->value(cell) : Trimmed(cell));
    }
    out += '\n';
  }
  return out;
}

}  // namespace orv::tools
