/*
 * Turns text from a request into checked pieces of query text, or refuses it with a message that
 * quotes the offending part. BuildDateFilter and SplitSettingLine cut their input with SplitAt and
 * read numbers with ReadWhole, the dates by way of DayOf. BuildFileStatQuery checks a page name
 * and column numbers before it joins them to fixed column names. The three builders share no state
 * and return at the first item that fails.
 */
#include "shared/query_texts.h"

#include <charconv>
#include <vector>

#include "base/ascii.h"
#include "platform/datetime/datetime.h"

namespace orv::shared {

namespace {

// Empty pieces are kept, so n separators always give n + 1 pieces and an empty text gives one;
// callers rely on that count. The pieces are views into text.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(separator, from);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(from));
      return out;
    }
    out.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

// A whole number of digits only (an optional "-" in front when `negative_ok`).
bool ReadWhole(std::string_view text, std::int64_t& value, bool negative_ok) {
  text = ascii::Trim(text);
  if (text.empty()) return false;
  if (text.front() == '-' && !negative_ok) return false;
  for (std::size_t i = text.front() == '-' ? 1 : 0; i < text.size(); ++i)
    if (!ascii::IsDigit(text[i])) return false;
  // A lone "-" passes the digit loop, and so does a number too long for 64 bits; the conversion
  // rejects both.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The whole day of month, day and year texts, or -1 when they make no date.
std::int64_t DayOf(std::string_view month, std::string_view day, std::string_view year) {
  std::int64_t m = 0;
  std::int64_t d = 0;
  std::int64_t y = 0;
  if (!ReadWhole(month, m, false) || !ReadWhole(day, d, false) || !ReadWhole(year, y, false))
    return -1;
  // The year is bounded while still 64 bits wide, before it is narrowed to int.
  if (y < 1 || y > 9999 ||
      !dt::IsValidDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)))
    return -1;
  return dt::WholeDays(
      dt::EncodeDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)));
}

Status NotADate(std::string_view item) {
  return Status::Refused(
      "not a date or a range of dates (mm-dd-yyyy or mm-dd-yyyy-mm-dd-yyyy): \"" +
      std::string(item) + "\"");
}

}  // namespace

Result<std::string> BuildDateFilter(std::string_view list) {
  std::string out;
  for (std::string_view raw : SplitAt(list, ';')) {
    const std::string_view item = ascii::Trim(raw);
    if (item.empty()) continue;  // "a;;b" and a trailing ";" hold no item
    // The same "-" stands inside a date and between two dates, so the number of pieces tells them
    // apart: 3 for a date, 6 for a range. With another count both days stay -1 and the item is
    // refused.
    const std::vector<std::string_view> parts = SplitAt(item, '-');
    std::int64_t first = -1;
    std::int64_t last = -1;
    if (parts.size() == 3) {
      // A single date becomes a range of one day: "03-01-2024" gives 45352 as both bounds.
      first = last = DayOf(parts[0], parts[1], parts[2]);
    } else if (parts.size() == 6) {
      first = DayOf(parts[0], parts[1], parts[2]);
      last = DayOf(parts[3], parts[4], parts[5]);
    }
    if (first < 0 || last < 0) return NotADate(item);
    if (last < first)
      return Status::Refused("the range of dates runs backwards: \"" + std::string(item) + "\"");
    // The first item opens the outer bracket that the return closes, so the .or. terms stay
    // together when the condition is combined with others.
    out += out.empty() ? "(" : " .or. ";
    out += "((DDate >= \"" + std::to_string(first) + "\") .and. (DDate <= \"" +
           std::to_string(last) + "\"))";
  }
  // Each accepted item adds text, so out is empty only when the list held nothing but blanks and
  // ";".
  if (out.empty()) return Status::Refused("no date was selected");
  return out + ")";
}

Result<SettingLine> SplitSettingLine(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos)
    return Status::Refused("a setting line is a name, \"=\" and seven values: \"" +
                           std::string(line) + "\"");
  // Only the first "=" separates, so a value may contain another. Empty values count towards the
  // seven, while a comma inside a text makes an eighth and the line is refused.
  const std::vector<std::string_view> v = SplitAt(line.substr(eq + 1), ',');
  if (v.size() != 7)
    return Status::Refused("a setting line holds seven values separated by commas, not " +
                           std::to_string(v.size()) + ": \"" + std::string(line) + "\"");
  SettingLine out;
  out.v1 = std::string(v[0]);
  out.v3 = std::string(v[2]);
  out.v5 = std::string(v[4]);
  out.v7 = std::string(v[6]);
  std::int64_t* numbers[] = {&out.v2, &out.v4, &out.v6};
  for (int i = 0; i < 3; ++i) {
    // i = 0, 1, 2 picks indexes 1, 3 and 5, which are values 2, 4 and 6 in the message's counting
    // from 1.
    const std::string_view text = v[static_cast<std::size_t>(2 * i + 1)];
    if (!ReadWhole(text, *numbers[i], true))
      return Status::Refused("value " + std::to_string(2 * i + 2) +
                             " of a setting line is no whole number: \"" + std::string(text) +
                             "\"");
  }
  return out;
}

Result<FileStatQuery> BuildFileStatQuery(std::string_view page,
                                         const std::array<std::int64_t, 3>& params) {
  const std::string_view name = ascii::Trim(page);
  if (name.empty()) return Status::Refused("no page was chosen for the URL parameter query");
  if (name.find_first_of("\";\r\n") != std::string_view::npos)
    return Status::Refused(
        "a page name with a double quote, \";\" or a line break cannot be "
        "queried: \"" +
        std::string(name) + "\"");
  FileStatQuery q;
  q.columns = "filnames.filename";
  bool used[6] = {};
  for (std::int64_t p : params) {
    if (p == -1) continue;
    // This range check must come before used[p], whose six slots are indexed by the parameter
    // number itself; slot 0 stays unused.
    if (p < 1 || p > 5)
      return Status::Refused("a URL parameter is numbered 1 to 5 (or -1 for none), not " +
                             std::to_string(p));
    if (used[p])
      return Status::Refused("the URL parameter " + std::to_string(p) + " is chosen twice");
    used[p] = true;
    // Columns follow the order of params: 4, -1, 2 gives
    // "filnames.filename,filnames.param4,filnames.param2".
    q.columns += ",filnames.param" + std::to_string(p);
  }
  q.group = q.columns;
  q.condition = "filnames.filename == \"" + std::string(name) + "\"";
  return q;
}

}  // namespace orv::shared
