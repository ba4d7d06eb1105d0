/*
 * Works out report ranges and output file names on dates held as day counts, so adding 1 moves one
 * day and the fraction is the time of day. GetPeriodDates picks one branch by period name and cuts
 * the result to whole days; ExpandNameMacros rewrites one text in fixed steps, with date shifts
 * ahead of the macros that print the date. Both pass day shifts that may leave the calendar
 * through Valid and keep the old value when it returns nothing. Number texts go through
 * ParseIntOrZero, which turns bad input into 0.
 */
#include "shared/funcs_dates.h"

#include <cmath>
#include <optional>

#include "base/ascii.h"
#include "platform/datetime/format.h"
#include "platform/datetime/names.h"

namespace orv::shared {
namespace {

using dt::DateTime;

constexpr std::size_t kTailChars = 200;
constexpr std::size_t kTailCharsAfterShift = 300;

// The value when it is a valid day-count date, else nothing (for steps that may leave the
// calendar).
std::optional<DateTime> Valid(DateTime v) {
  // The finite test has to be there: a NaN compares false with both limits and would pass as a
  // date. The upper limit is the midnight after the last day, so times during that day still count
  // as valid.
  if (!std::isfinite(v) || v < dt::EncodeDate(dt::kMinYear, 1, 1) ||
      v >= dt::EncodeDate(dt::kMaxYear, 12, 31) + 1)
    return std::nullopt;
  return v;
}

// Day numbers start with Sunday as 1: a Wednesday is 4, so 3 days come off; a Sunday stays where
// it is.
DateTime SundayOnOrBefore(DateTime d) { return dt::DateOf(d) - (dt::DayOfWeek(d) - 1); }

DateTime FirstOfMonth(int year, int month) { return dt::EncodeDate(year, month, 1); }
DateTime LastOfMonth(int year, int month) {
  return dt::EncodeDate(year, month, dt::DaysInMonth(year, month));
}

// The first and last day of the month, or with `whole_year` of the year, that holds `day`.
void PeriodHolding(DateTime day, bool whole_year, DateTime& from, DateTime& to) {
  const dt::Date d = dt::DecodeDate(day);
  from = whole_year ? dt::EncodeDate(d.year, 1, 1) : FirstOfMonth(d.year, d.month);
  to = whole_year ? dt::EncodeDate(d.year, 12, 31) : LastOfMonth(d.year, d.month);
}

// The month (year, month) shifted by delta months.
void ShiftMonth(int& year, int& month, int delta) {
  // Months are counted from year 0 so a shift carries into the year: January 2024 less one is
  // 24288 - 1 = 24287, which divides into 2023 and remainder 11, December. January of year 1 less
  // one gives year 0, which callers must reject.
  int index = year * 12 + (month - 1) + delta;
  year = index / 12;
  month = index % 12 + 1;
}

int ParseIntOrZero(std::string_view text) {
  std::string_view t = ascii::Trim(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // At most nine digits after the sign are read, so the sum below cannot overflow an int; a longer
  // number counts as 0. A lone sign also gives 0.
  if (t.empty() || t.size() > 9) return 0;
  int v = 0;
  for (char c : t) {
    if (!ascii::IsDigit(c)) return 0;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// text[0..pos) + insert + up to `tail` characters of text after the macro.
void ReplaceAt(std::string& text, std::size_t pos, std::size_t macro_len, std::string_view insert,
               std::size_t tail) {
  std::string out = text.substr(0, pos);
  out += insert;
  const std::size_t after = pos + macro_len;
  // Text further than `tail` characters behind the macro is dropped, so each replacement can
  // shorten a long name.
  if (after < text.size()) out += text.substr(after, tail);
  text = std::move(out);
}

void Append2(std::string& out, int v) {
  // Only the last two digits are written, with a leading zero: 7 gives "07", 124 gives "24". The
  // value must not be negative.
  out.push_back(static_cast<char>('0' + (v / 10) % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

// Replaces every occurrence of macro (exact case) by value; inserted text is not scanned again.
void ReplaceExact(std::string& text, std::string_view macro, std::string_view value) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t pos = text.find(macro, from);
    if (pos == std::string::npos) return;
    ReplaceAt(text, pos, macro.size(), value, kTailChars);
    // Searching resumes behind the inserted value; a value that contained the macro would
    // otherwise be replaced without end.
    from = pos + value.size();
  }
}

}  // namespace

void GetPeriodDates(std::string_view period, DateTime& from, DateTime& to, DateTime last_log,
                    DateTime first_log, DateTime today) {
  const std::string name = ascii::Lower(period);
  const dt::Date now = dt::DecodeDate(today);
  today = dt::DateOf(today);
  // Leaves the target untouched when there is no value, which is how a branch keeps the incoming
  // date.
  auto set = [](DateTime& target, std::optional<DateTime> value) {
    if (value) target = *value;
  };

  if (name == "complete log") {
    from = first_log;
    to = last_log;
  } else if (name == "today") {
    from = to = today;
  } else if (name == "yesterday") {
    from = to = today - 1;
  } else if (name == "this week") {
    from = SundayOnOrBefore(today);
    to = from + 6;
  } else if (name == "previous week") {
    set(from, Valid(SundayOnOrBefore(to - 7)));
    to = from + 6;
  } else if (name == "this month") {
    PeriodHolding(today, false, from, to);
  } else if (name == "this month to date") {
    PeriodHolding(today, false, from, to);
    if (dt::DateOf(last_log) < to) to = last_log;
    // When the log ends before this month, the capped end lies before the first of the month. With
    // today 15 May and the last log day 20 April, both ends become 20 April.
    if (from > to) from = to;
  } else if (name == "this year") {
    PeriodHolding(today, true, from, to);
  } else if (name == "first day of log") {
    from = to = first_log;
  } else if (name == "first week of log") {
    from = first_log;
    to = first_log + 6;
  } else if (name == "first month of log" || name == "first year of log") {
    PeriodHolding(first_log, name == "first year of log", from, to);
  } else if (name == "last day of log") {
    from = to = last_log;
  } else if (name == "last week of log") {
    // Finds the Sunday on or before the last log day by way of the following day's Monday. For a
    // Saturday, the next day is ISO day 7, its Monday is 6 days earlier and the Sunday before that
    // is the last log day less 6.
    const DateTime next = dt::DateOf(last_log) + 1;
    const DateTime monday = next - (dt::IsoDayOfWeek(next) - 1);
    from = monday - 1;
    to = from + 6;
  } else if (name == "last month of log" || name == "last year of log") {
    PeriodHolding(last_log, name == "last year of log", from, to);
  } else if (name == "previous day") {
    set(from, Valid(from - 1));
    to = from;
  } else if (name == "next day") {
    set(from, Valid(to + 1));
    to = from;
  } else if (name == "last month") {
    // Counts back from today and ignores the incoming range, unlike "previous month" below.
    int y = now.year, m = now.month;
    ShiftMonth(y, m, -1);
    set(from, Valid(FirstOfMonth(y, m)));
    set(to, Valid(LastOfMonth(y, m)));
  } else if (name == "previous month" || name == "next month") {
    const int delta = name == "next month" ? 1 : -1;
    const dt::Date f = dt::DecodeDate(from);
    // Each end is shifted by its own month and widened to the month's edge, so a range over
    // several months keeps its span: 10 January to 20 March becomes 1 February to 30 April with
    // "next month".
    const dt::Date t = dt::DecodeDate(to);
    int fy = f.year, fm = f.month, ty = t.year, tm = t.month;
    ShiftMonth(fy, fm, delta);
    ShiftMonth(ty, tm, delta);
    const DateTime new_from = FirstOfMonth(fy, fm);
    const DateTime new_to = LastOfMonth(ty, tm);
    if (dt::IsValidDate(fy, fm, 1)) from = new_from;
    if (dt::IsValidDate(ty, tm, 1)) to = new_to;
  } else if (name == "previous year") {
    // Only the year of `from` matters; the result is that whole calendar year less one, and both
    // ends change together or not at all.
    const int y = dt::DecodeDate(from).year - 1;
    if (dt::IsValidDate(y, 1, 1)) {
      from = dt::EncodeDate(y, 1, 1);
      to = dt::EncodeDate(y, 12, 31);
    }
  } else if (name == "next week") {
    set(from, Valid(from + 7));
    set(to, Valid(to + 7));
  } else if (name == "next year") {
    // Moves each end by a year and keeps its day, so a partial range stays partial. A result of 0
    // counts as no date and leaves that end alone.
    const DateTime f = dt::IncYear(from, 1);
    const DateTime t = dt::IncYear(to, 1);
    if (f != 0) from = f;
    if (t != 0) to = t;
  }
  // The log dates and the incoming range may carry a time of day, so every branch, and an unknown
  // name too, ends with this cut.
  from = dt::DateOf(from);
  to = dt::DateOf(to);
}

std::string_view DayName(DateTime date) noexcept { return dt::LongDayName(dt::DayOfWeek(date)); }

std::string_view MonthAbbrev(int month) noexcept {
  static constexpr std::string_view kNames[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                  "jul", "aug", "sep", "oct", "nov", "dec"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : std::string_view();
}

std::string FormatDateMinutes(DateTime value) {
  return dt::FormatDateTime(dt::kScheduleFormat, value);
}

DateTime ParseDateTimeText(std::string_view text) noexcept {
  auto part = [&](std::size_t pos1, std::size_t len) {
    const std::size_t pos = pos1 - 1;
    // The bounds test comes first because substr throws for a start behind the end, and this
    // function is noexcept. A text without a time therefore reads as midnight: "2024/03/05" gives
    // hour and minute 0. The separator characters are not looked at.
    return pos < text.size() ? ParseIntOrZero(text.substr(pos, len)) : 0;
  };
  return dt::EncodeDateTime(part(1, 4), part(6, 2), part(9, 2), part(12, 2), part(15, 2), 0);
}

std::string ExpandNameMacros(std::string_view name_template, std::string_view site_name,
                             DateTime now) {
  std::string text(name_template);

  // 1. %site%, any case; the inserted name is not scanned again.
  for (std::size_t from = 0;;) {
    // The position found is relative to the rest of the text from `from`, so `from` is added back
    // before replacing.
    const std::size_t pos = ascii::FindIgnoreCase(std::string_view(text).substr(from), "%site%");
    if (pos == std::string_view::npos) break;
    ReplaceAt(text, from + pos, 6, site_name, kTailChars);
    from += pos + site_name.size();
  }

  // 2, 3. Date shifts.
  DateTime working = now;
  // All backward shifts are done before the forward ones, wherever they stand in the name. Shifts
  // add up: "%date-1%%date-1%" moves two days back.
  for (const auto& [macro, sign] :
       {std::pair<std::string_view, int>{"%date-", -1}, {"%date+", 1}}) {
    // Starts again from the beginning after each removal. Every pass takes out at least the six
    // macro characters, so the loop ends.
    for (;;) {
      const std::size_t pos = ascii::FindIgnoreCase(text, macro);
      if (pos == std::string_view::npos) break;
      const std::size_t close = text.find('%', pos + macro.size());
      if (close == std::string::npos) {
        ReplaceAt(text, pos, macro.size(), "", kTailCharsAfterShift);
        continue;
      }
      const int days = ParseIntOrZero(
          std::string_view(text).substr(pos + macro.size(), close - pos - macro.size()));
      ReplaceAt(text, pos, close + 1 - pos, "", kTailCharsAfterShift);
      if (std::optional<DateTime> moved = Valid(working + sign * days)) working = *moved;
    }
  }

  // Decoded only after all shifts, so the macros below describe the shifted date.
  const dt::Date d = dt::DecodeDate(working);
  std::string two;
  // 4. %dd%, %mm% (lower case only).
  Append2(two, d.day);
  ReplaceExact(text, "%dd%", two);
  two.clear();
  Append2(two, d.month);
  ReplaceExact(text, "%mm%", two);

  // 5. %mon%, any case, letter case taken from the macro.
  for (std::size_t from = 0;;) {
    const std::size_t rel = ascii::FindIgnoreCase(std::string_view(text).substr(from), "%mon%");
    if (rel == std::string_view::npos) break;
    const std::size_t pos = from + rel;
    std::string abbrev(MonthAbbrev(d.month));
    // The three letters of the abbreviation line up with the three between the percent signs: in
    // March "%Mon%" gives "Mar" and "%MON%" gives "MAR". The case must be read before ReplaceAt
    // removes the macro.
    for (std::size_t i = 0; i < abbrev.size(); ++i)
      if (ascii::IsAlpha(text[pos + 1 + i]) && text[pos + 1 + i] <= 'Z')
        abbrev[i] = ascii::ToUpper(abbrev[i]);
    ReplaceAt(text, pos, 5, abbrev, kTailChars);
    from = pos + abbrev.size();
  }

  // 6. Years.
  two.clear();
  Append2(two, d.year % 100);
  // Cannot match inside "%yyyy%", because there the second y is followed by another y and not by a
  // percent sign.
  ReplaceExact(text, "%yy%", two);
  std::string four;
  // Written as two halves, 20 and 24 for 2024, which also pads early years: 33 gives "0033".
  Append2(four, d.year / 100);
  Append2(four, d.year % 100);
  ReplaceExact(text, "%yyyy%", four);

  // 7, 8. Weeks.
  const std::string iso_week = std::to_string(dt::IsoWeekOfYear(working));
  ReplaceExact(text, "%wy%", iso_week);
  ReplaceExact(text, "%ww%", iso_week);
  // Counts blocks of seven days from the first, not calendar weeks: days 1 to 7 give 1, day 8
  // gives 2, days 29 to 31 give 5.
  ReplaceExact(text, "%wm%", std::to_string((d.day - 1) / 7 + 1));
  return text;
}

}  // namespace orv::shared
