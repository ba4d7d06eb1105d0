/*
 * Formats numbers, dates, labels and colours for report pages and builds SQL conditions from
 * filter lists. Most functions are independent and keep no state. The filter path runs from
 * BuildIncludeExcludeFilter through PatternCondition, which calls NextPatternTerm until the list
 * is used up and binds each term as a parameter.
 */
#include "reportserver/writer/report_texts.h"

#include <array>
#include <charconv>
#include <cmath>

#include "base/ascii.h"

namespace orv::writer {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty search text would match at the same position forever, so it leaves the text
  // unchanged.
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t hit = text.find(from, at);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(at, hit - at));
    out.append(to);
    // The search goes on behind the hit in the source text, so inserted text is never searched
    // again and `to` may contain `from`.
    at = hit + from.size();
  }
  out.append(text.substr(at));
  return out;
}

std::string FloatToPointText(double value) {
  char buf[64];
  // std::to_chars ignores the locale, which is what keeps the decimal separator a point.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string GroupedTwoDecimals(double value) {
  if (!std::isfinite(value)) value = 0;
  const bool negative = value < 0;
  // Rounding to whole cents first lets a carry reach the whole digits: 1.999 becomes 200 cents and
  // prints as "2.00".
  const auto cents = static_cast<std::int64_t>(std::llround(std::fabs(value) * 100));
  std::string whole = std::to_string(cents / 100);
  // Commas go in from the right, so the positions still to come stay valid: 1234567 gets one at 4,
  // then one at 1, giving "1,234,567".
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
    whole.insert(static_cast<std::size_t>(at), ",");
  // The sign depends on the rounded cents, so -0.001 prints as "0.00" and not "-0.00".
  std::string out = negative && cents != 0 ? "-" : "";
  out += whole + "." + TwoDigits(static_cast<int>(cents % 100));
  return out;
}

std::string TwoDigits(int value) {
  std::string s = std::to_string(value);
  return s.size() == 1 ? "0" + s : s;
}

std::string AverageText(double days, double total) {
  // Written as a negation so that a NaN day count also gives "0".
  if (!(days > 0)) return "0";
  return std::to_string(static_cast<std::int64_t>(std::llround(total / days)));
}

std::string SplitPair(int part, std::string_view text) {
  const std::size_t at = text.find(';');
  if (at == std::string_view::npos) return std::string(text);
  // Only the first ";" splits, so part 2 of "a;b;c" is "b;c". Each part number other than 1 gives
  // the second half.
  return std::string(part == 1 ? text.substr(0, at) : text.substr(at + 1));
}

std::string ShortLabel(std::string_view text) {
  if (text.size() <= 29) return std::string(text);
  std::string rest(text);
  if (const std::size_t at = rest.rfind('/'); at != std::string::npos) rest = rest.substr(at + 1);
  if (const std::size_t at = rest.rfind('\\'); at != std::string::npos) rest = rest.substr(at + 1);
  // A long path that ends in a separator leaves nothing after the cut, and the label must not be
  // empty.
  if (rest.empty()) rest = "/";
  if (rest.size() > 23) rest = rest.substr(rest.size() - 23);
  return rest;
}

// With a count of 25, a limit of 10 gives 10, while limits of 0 or 50 give 25.
std::int64_t LimitCount(std::int64_t limit, std::int64_t count) {
  return limit > 0 && limit <= count ? limit : count;
}

std::uint32_t ListColour(std::string_view colour) {
  if (colour.size() != 7 || colour[0] != '#') return 0;
  std::uint32_t rgb[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const char* first = colour.data() + 1 + 2 * i;
    auto [p, ec] = std::from_chars(first, first + 2, rgb[i], 16);
    // The end check rejects a pair such as "1g", where from_chars succeeds after one digit.
    if (ec != std::errc() || p != first + 2) return 0;
  }
  // Red goes into the lowest byte: "#ff8000" gives 0x000080ff.
  return rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
}

std::string SemicolonsToBlanks(std::string_view text) { return ReplaceAll(text, ";", " "); }

std::string FlattenLines(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string StripParentheses(std::string_view text) {
  if (!text.empty() && text.front() == '(') text.remove_prefix(1);
  if (!text.empty() && text.back() == ')') text.remove_suffix(1);
  return std::string(text);
}

namespace {

constexpr std::size_t kTermLimit = 300;

// The next term of a pattern list, and the rest of the list after it.
std::string NextPatternTerm(std::string& list) {
  std::string trimmed(ascii::Trim(list));
  std::string term;
  std::string rest;
  if (!trimmed.empty() && trimmed.front() == '"') {
    const std::string after = trimmed.substr(1);
    const std::size_t apos = after.find('\'');
    if (apos == std::string::npos) {
      term = after;
    } else {
      term = after.substr(0, apos + 1);
      rest = after.substr(apos + 1);
    }
    if (term.size() > kTermLimit) term.resize(kTermLimit);
  } else {
    // Without a blank, find returns npos and substr takes the whole text, so the rest stays empty
    // and the caller's loop ends.
    const std::size_t blank = trimmed.find(' ');
    term = trimmed.substr(0, blank);
    if (blank != std::string::npos) rest = trimmed.substr(blank);
  }
  rest = std::string(ascii::Trim(rest));
  if (rest.size() > kTermLimit) rest.resize(kTermLimit);
  list = rest;
  // Quote characters are dropped: a filter text is a value, and a value never ends a string.
  std::string clean;
  for (char c : term)
    if (c != '"' && c != '\'') clean.push_back(c);
  return clean;
}

}  // namespace

// The field name goes into the SQL text as it stands and only the terms are bound, so pass a
// column name here, never a filter value.
report::SqlFragment PatternCondition(std::string_view field, std::string_view opening,
                                     std::string_view list) {
  std::string rest = ReplaceAll(ascii::Trim(list), "*", "%");
  if (rest.empty()) return {};
  report::SqlFragment f(opening);
  bool first = true;
  while (!rest.empty()) {
    const std::string term = NextPatternTerm(rest);
    // A term made only of quote characters comes back empty and is skipped, so it adds neither a
    // condition nor an " or ".
    if (term.empty()) continue;
    if (!first) f.Append(" or ");
    f.Append("(" + std::string(field) + " like ");
    f.AppendParam(term);
    f.Append(") ");
    first = false;
  }
  // If no term survived, the opening is thrown away too; its open parenthesis with nothing inside
  // would break the statement.
  if (first) return {};
  // An opening with "not" has opened two parentheses and needs both closed. For field f and the
  // list "a* b", the opening " and (" gives two like conditions joined by " or ", bound to "a%"
  // and "b".
  f.Append(opening.find("not") != std::string_view::npos ? ")) " : ")");
  return f;
}

// Each condition starts with " and ", so the result belongs behind an existing condition. With
// both lists empty only the blank remains.
report::SqlFragment BuildIncludeExcludeFilter(std::string_view field, std::string_view exclude,
                                              std::string_view include) {
  report::SqlFragment f = PatternCondition(field, " and (", include);
  f.Append(PatternCondition(field, " and (not (", exclude));
  f.Append(" ");
  return f;
}

namespace {
constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
}  // namespace

// Months count from 1 and the table from 0, hence the subtraction.
std::string MonthName(dt::DateTime date) {
  return std::string(kMonths[static_cast<std::size_t>(dt::DecodeDate(date).month - 1)]);
}
std::string MonthShortName(dt::DateTime date) { return MonthName(date).substr(0, 3); }
// Adding 6 modulo 7 maps Sunday, 1, to index 0 and Saturday, 7, to index 6.
std::string DayName(dt::DateTime date) {
  // DayOfWeek: 1 = Sunday ... 7 = Saturday.
  return std::string(kDays[static_cast<std::size_t>((dt::DayOfWeek(date) + 6) % 7)]);
}

std::string HourRangeCaption(int hour) {
  const auto clock = [](int h) {
    // Hour 24 occurs as the end of the range that starts at 23, so it has to read as midnight like
    // hour 0.
    if (h == 0 || h == 24) return std::string("Midnight");
    if (h == 12) return std::string("12pm");
    return h < 12 ? std::to_string(h) + "am" : std::to_string(h - 12) + "pm";
  };
  if (hour == 11) return "11am to 12pm";
  return clock(hour) + " to " + clock(hour + 1);
}

}  // namespace orv::writer
