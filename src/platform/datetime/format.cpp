/*
 * Writes and reads date-times by a format string in which a run of one letter is a token. Append
 * walks the format and writes the fields of a decoded value; ParseInto walks the same kind of
 * format against a text and collects fields in a ParseState, which Finish checks and encodes.
 * Tokens that stand for a whole format from the settings make either walker call itself, with
 * depth bounding the nesting. ParseDate and ParseXbaseDate read fixed shapes without a format, and
 * each parser answers 0 for text it can't read.
 */
#include "platform/datetime/format.h"

#include "base/ascii.h"
#include "platform/datetime/names.h"

namespace orv::dt {
namespace {

// Digits are made lowest first, padded with zeros up to min_digits and then written in reverse: 7
// with two digits gives "07". A negative value is written as 0.
void AppendNumber(std::string& out, int value, int min_digits) {
  char buf[12];
  int n = 0;
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n < min_digits) buf[n++] = '0';
  while (n > 0) out.push_back(buf[--n]);
}

// `lower` must be a lower-case letter, since just the format's character is folded.
std::size_t RunLength(std::string_view f, std::size_t i, char lower) {
  std::size_t n = 0;
  while (i + n < f.size() && ascii::ToLower(f[i + n]) == lower) ++n;
  return n;
}

// The run of `lower` (either case) at f[i] as `value`: `full_digits` digits when the run is that
// long or longer, as few as it needs otherwise. Moves i past the run.
void AppendRun(std::string& out, std::string_view f, std::size_t& i, char lower, int value,
               int full_digits) {
  const std::size_t n = RunLength(f, i, lower);
  i += n;
  // Five minutes are "05" for "nn" and "5" for "n". A run shorter than full_digits does not pad at
  // all: 7 ms is "7" for "zz" and "007" for "zzz".
  AppendNumber(out, value, n >= static_cast<std::size_t>(full_digits) ? full_digits : 1);
}

bool StartsAt(std::string_view f, std::size_t i, std::string_view word) {
  return ascii::StartsWithIgnoreCase(f.substr(i), word);
}

// After an h token: does an am/pm token come before the next h (outside quotes)?
bool Uses12Hour(std::string_view f, std::size_t i) {
  bool in_quotes = false;
  char quote = 0;
  for (; i < f.size(); ++i) {
    const char c = f[i];
    if (in_quotes) {
      if (c == quote) in_quotes = false;
      continue;
    }
    if (c == '"' || c == '\'') {
      in_quotes = true;
      quote = c;
    } else if (c == 'h' || c == 'H') {
      return false;
    } else if (c == 'a' || c == 'A') {
      return StartsAt(f, i, "am/pm") || StartsAt(f, i, "a/p") || StartsAt(f, i, "ampm");
    }
  }
  return false;
}

// p is the decoded form of value and is handed down unchanged, so nested formats show the same
// moment without decoding again.
void Append(std::string& out, std::string_view f, DateTime value, const FormatSettings& s,
            const DateTimeParts& p, int depth) {
  // The last letter met outside quotes. Separators and quoted text leave it alone, which is how
  // the m in "hh:mm" still sees the h.
  char last_token = 0;
  bool use_12h = false;
  std::size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    const char token = ascii::ToUpper(c);
    if (c == '"' || c == '\'') {
      const std::size_t end = f.find(c, i + 1);
      // Without a closing quote the rest of the format is literal text.
      const std::size_t stop = end == std::string_view::npos ? f.size() : end;
      out.append(f.substr(i + 1, stop - i - 1));
      i = stop == f.size() ? stop : stop + 1;
      continue;
    }
    if (token == 'M' && last_token == 'H') {
      AppendRun(out, f, i, 'm', p.time.minute, 2);
      // An m run straight after an hour means minutes. Recording it as N makes the next m run a
      // month again, as in "hh:mm mm".
      last_token = 'N';
      continue;
    }
    if (ascii::IsAlpha(c)) last_token = token;
    switch (token) {
      case 'C': {
        ++i;
        // A format in the settings may itself hold c, t or a long d run. From depth 2 on these
        // write nothing, which ends the recursion even if a format names itself.
        if (depth < 2) {
          Append(out, s.short_date, value, s, p, depth + 1);
          // At exactly midnight, milliseconds included, just the date is written.
          if (p.time != Time{}) {
            out.push_back(' ');
            Append(out, s.long_time, value, s, p, depth + 1);
          }
        }
        break;
      }
      case 'D': {
        const std::size_t n = RunLength(f, i, 'd');
        i += n;
        const int dow = DayOfWeek(value);
        if (n <= 2) {
          // The run length doubles as the digit count: the 5th is "5" for "d" and "05" for "dd".
          AppendNumber(out, p.date.day, static_cast<int>(n));
        } else if (n == 3) {
          out.append(ShortDayName(dow));
        } else if (n == 4) {
          out.append(LongDayName(dow));
        } else if (depth < 2) {
          // Five d's stand for the short date format, six or more for the long one.
          Append(out, n == 5 ? s.short_date : s.long_date, value, s, p, depth + 1);
        }
        break;
      }
      case 'M': {
        const std::size_t n = RunLength(f, i, 'm');
        i += n;
        if (n <= 2) {
          AppendNumber(out, p.date.month, static_cast<int>(n));
        } else if (n == 3) {
          out.append(ShortMonthName(p.date.month));
        } else {
          out.append(LongMonthName(p.date.month));
        }
        break;
      }
      case 'Y': {
        const std::size_t n = RunLength(f, i, 'y');
        i += n;
        // 2007 is "07" for one or two y's and "2007" for three or more.
        if (n <= 2) {
          AppendNumber(out, p.date.year % 100, 2);
        } else {
          AppendNumber(out, p.date.year, 4);
        }
        break;
      }
      case 'H': {
        const std::size_t n = RunLength(f, i, 'h');
        i += n;
        // i must already stand behind this h run, or the search would stop at its own h and answer
        // false.
        use_12h = Uses12Hour(f, i);
        int hour = p.time.hour;
        if (use_12h) {
          // Maps 0 to 12, 13 to 1 and leaves 12 at 12.
          hour %= 12;
          if (hour == 0) hour = 12;
        }
        AppendNumber(out, hour, n >= 2 ? 2 : 1);
        break;
      }
      case 'N':
        AppendRun(out, f, i, 'n', p.time.minute, 2);
        break;
      case 'S':
        AppendRun(out, f, i, 's', p.time.second, 2);
        break;
      case 'Z':
        AppendRun(out, f, i, 'z', p.time.millisecond, 3);
        break;
      case 'T': {
        const std::size_t n = RunLength(f, i, 't');
        i += n;
        if (depth < 2) Append(out, n == 1 ? s.short_time : s.long_time, value, s, p, depth + 1);
        break;
      }
      case 'A': {
        const bool pm = p.time.hour >= 12;
        if (StartsAt(f, i, "am/pm")) {
          // The letters are copied from the format and keep its case: in "AM/PM" the afternoon
          // text starts 3 characters in and gives "PM". Skipping the whole marker also keeps its m
          // from being read as a month.
          out.append(f.substr(i + (pm ? 3 : 0), 2));
          i += 5;
        } else if (StartsAt(f, i, "a/p")) {
          out.append(f.substr(i + (pm ? 2 : 0), 1));
          i += 3;
        } else if (StartsAt(f, i, "ampm")) {
          // This form takes its text from the settings instead of from the format.
          out.append(pm ? s.pm : s.am);
          i += 4;
        } else {
          out.push_back(c);
          ++i;
        }
        break;
      }
      case '/':
        out.push_back(s.date_separator);
        ++i;
        break;
      case ':':
        out.push_back(s.time_separator);
        ++i;
        break;
      default:
        out.push_back(c);
        ++i;
        break;
    }
  }
}

// ---- parsing ----

struct ParseState {
  // -1 means the field was not read, which Finish needs to tell a missing date part from a zero in
  // the text. The time fields start at 0, so times may leave parts out.
  int year = -1, month = -1, day = -1;
  int hour = 0, minute = 0, second = 0, ms = 0;
  int ampm = 0;  // 0 none, 1 am, 2 pm
};

// The digit limit lets fields stand without separators: limits of 4, 2 and 2 split "20240131" into
// 2024, 1 and 31. The callers' limits of at most 4 also keep v from overflowing. When there is no
// digit, pos and out stay as they were.
bool ReadNumber(std::string_view t, std::size_t& pos, std::size_t max_digits, int& out,
                std::size_t* digits = nullptr) {
  std::size_t n = 0;
  int v = 0;
  while (pos + n < t.size() && n < max_digits && ascii::IsDigit(t[pos + n])) {
    v = v * 10 + (t[pos + n] - '0');
    ++n;
  }
  if (n == 0) return false;
  pos += n;
  out = v;
  if (digits != nullptr) *digits = n;
  return true;
}

// Longest run of letters at pos.
std::string_view Word(std::string_view t, std::size_t pos) {
  std::size_t n = 0;
  while (pos + n < t.size() && ascii::IsAlpha(t[pos + n])) ++n;
  return t.substr(pos, n);
}

// 49 becomes 2049 and 50 becomes 1950.
int WindowYear(int two_digit) { return two_digit < 50 ? 2000 + two_digit : 1900 + two_digit; }

// Reads t from pos as the format asks. On failure pos and st may already have moved part of the
// way, so a caller that wants to go on must keep its own copies.
bool ParseInto(std::string_view t, std::size_t& pos, std::string_view f, const FormatSettings& s,
               ParseState& st, int depth) {
  char last_token = 0;
  std::size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    const char token = ascii::ToUpper(c);
    if (c == '"' || c == '\'') {
      const std::size_t end = f.find(c, i + 1);
      const std::size_t stop = end == std::string_view::npos ? f.size() : end;
      const std::string_view lit = f.substr(i + 1, stop - i - 1);
      // Quoted text must be present in the input, in upper or lower case.
      if (!ascii::StartsWithIgnoreCase(t.substr(pos), lit)) return false;
      pos += lit.size();
      i = stop == f.size() ? stop : stop + 1;
      continue;
    }
    // The same minute rule as in Append, so a format reads back what it writes.
    if (token == 'M' && last_token == 'H') {
      i += RunLength(f, i, 'm');
      if (!ReadNumber(t, pos, 2, st.minute)) return false;
      last_token = 'N';
      continue;
    }
    if (ascii::IsAlpha(c)) last_token = token;
    switch (token) {
      case 'C':
      case 'T': {
        const std::size_t n = RunLength(f, i, ascii::ToLower(c));
        i += n;
        // Nesting past the limit fails the parse, whereas Append writes nothing for it.
        if (depth >= 2) return false;
        if (token == 'C') {
          if (!ParseInto(t, pos, s.short_date, s, st, depth + 1)) return false;
          // The time after a "c" date is optional. It is tried on a copy of the state, and if it
          // fails both the fields and the position go back to the end of the date, with the space
          // unread.
          std::size_t save = pos;
          if (pos < t.size() && t[pos] == ' ') {
            ++pos;
            ParseState trial = st;
            if (ParseInto(t, pos, s.long_time, s, trial, depth + 1)) {
              st = trial;
            } else {
              pos = save;
            }
          }
        } else if (!ParseInto(t, pos, n == 1 ? s.short_time : s.long_time, s, st, depth + 1)) {
          return false;
        }
        break;
      }
      case 'D': {
        const std::size_t n = RunLength(f, i, 'd');
        i += n;
        if (n <= 2) {
          if (!ReadNumber(t, pos, 2, st.day)) return false;
        } else if (n <= 4) {
          const std::string_view w = Word(t, pos);
          // The weekday must be a known name, but it is not stored or compared with the date.
          if (DayFromName(w) == 0) return false;
          pos += w.size();
        } else {
          if (depth >= 2) return false;
          if (!ParseInto(t, pos, n == 5 ? s.short_date : s.long_date, s, st, depth + 1))
            return false;
        }
        break;
      }
      case 'M': {
        const std::size_t n = RunLength(f, i, 'm');
        i += n;
        if (n <= 2) {
          if (!ReadNumber(t, pos, 2, st.month)) return false;
        } else {
          const std::string_view w = Word(t, pos);
          st.month = MonthFromName(w);
          // MonthFromName answers 0 for a word it doesn't know.
          if (st.month == 0) return false;
          pos += w.size();
        }
        break;
      }
      case 'Y': {
        const std::size_t n = RunLength(f, i, 'y');
        i += n;
        std::size_t digits = 0;
        if (!ReadNumber(t, pos, n <= 2 ? 2 : 4, st.year, &digits)) return false;
        // What counts is the number of digits in the text, not in the format: under "yyyy" the
        // text "24" is 2024, while "0024" stays year 24.
        if (digits <= 2) st.year = WindowYear(st.year);
        break;
      }
      case 'H':
        i += RunLength(f, i, 'h');
        if (!ReadNumber(t, pos, 2, st.hour)) return false;
        break;
      case 'N':
        i += RunLength(f, i, 'n');
        if (!ReadNumber(t, pos, 2, st.minute)) return false;
        break;
      case 'S':
        i += RunLength(f, i, 's');
        if (!ReadNumber(t, pos, 2, st.second)) return false;
        break;
      case 'Z': {
        i += RunLength(f, i, 'z');
        std::size_t digits = 0;
        if (!ReadNumber(t, pos, 3, st.ms, &digits)) return false;
        break;
      }
      case 'A': {
        // The width of the marker in the format, which also selects the kind: 5 for am/pm, 3 for
        // a/p, 4 for ampm, 0 for a plain letter.
        std::size_t width = 0;
        if (StartsAt(f, i, "am/pm")) {
          width = 5;
        } else if (StartsAt(f, i, "a/p")) {
          width = 3;
        } else if (StartsAt(f, i, "ampm")) {
          width = 4;
        }
        if (width == 0) {
          if (pos >= t.size() || t[pos] != c) return false;
          ++pos;
          ++i;
          break;
        }
        i += width;
        const std::string_view rest = t.substr(pos);
        if (width == 4) {
          if (ascii::StartsWithIgnoreCase(rest, s.am)) {
            st.ampm = 1;
            pos += s.am.size();
          } else if (ascii::StartsWithIgnoreCase(rest, s.pm)) {
            st.ampm = 2;
            pos += s.pm.size();
          } else {
            return false;
          }
        } else {
          if (rest.empty()) return false;
          const char a = ascii::ToLower(rest[0]);
          // Either case is accepted whatever the format uses; only the five-character form goes on
          // to require the m.
          if (a != 'a' && a != 'p') return false;
          st.ampm = a == 'a' ? 1 : 2;
          pos += 1;
          if (width == 5) {
            if (pos >= t.size() || ascii::ToLower(t[pos]) != 'm') return false;
            ++pos;
          }
        }
        break;
      }
      default: {
        // The format's / and : stand for the separators of the settings. Other characters must
        // match themselves, letters in either case.
        const char want = c == '/' ? s.date_separator : c == ':' ? s.time_separator : c;
        if (pos >= t.size() || ascii::ToLower(t[pos]) != ascii::ToLower(want)) return false;
        ++pos;
        ++i;
        break;
      }
    }
  }
  return true;
}

// Range checks wait until here because the fields can come in any order, with the am/pm marker
// before or after the hour.
DateTime Finish(const ParseState& st) {
  int hour = st.hour;
  if (st.ampm != 0) {
    // With a marker the hour must be 1 to 12. Then 12 am becomes 0, 12 pm becomes 12 and 1 pm
    // becomes 13.
    if (hour < 1 || hour > 12) return 0;
    hour %= 12;
    if (st.ampm == 2) hour += 12;
  }
  const bool has_date = st.year >= 0 || st.month >= 0 || st.day >= 0;
  // A text without any date field is a time alone and gives a fraction of a day. A date with a
  // part missing gives 0.
  if (!has_date) return EncodeTime(hour, st.minute, st.second, st.ms);
  if (st.year < 0 || st.month < 0 || st.day < 0) return 0;
  return EncodeDateTime(st.year, st.month, st.day, hour, st.minute, st.second, st.ms);
}

}  // namespace

void AppendDateTime(std::string& out, std::string_view format, DateTime value,
                    const FormatSettings& settings) {
  // The nesting depth starts at 0 and the value is decoded once for the whole output.
  Append(out, format, value, settings, Decode(value), 0);
}

std::string FormatDateTime(std::string_view format, DateTime value,
                           const FormatSettings& settings) {
  std::string out;
  out.reserve(format.size() + 16);
  AppendDateTime(out, format, value, settings);
  return out;
}

DateTime ParseDateTime(std::string_view text, std::string_view format,
                       const FormatSettings& settings) noexcept {
  const std::string_view t = ascii::Trim(text);
  std::size_t pos = 0;
  ParseState st;
  // Text left over after the format is used up is an error, not ignored.
  if (!ParseInto(t, pos, format, settings, st, 0) || pos != t.size()) return 0;
  return Finish(st);
}

std::string FormatXbaseDate(DateTime value) {
  // Only an exact 0 gives an empty text; a bare time such as 0.5 has day serial 0 and gives
  // "18991230".
  if (value == 0) return std::string();
  return FormatDateTime("yyyymmdd", value);
}

DateTime ParseXbaseDate(std::string_view text) noexcept {
  const std::string_view t = ascii::Trim(text);
  // The exact length also bounds the loops below, which read 4 + 2 + 2 = 8 characters without
  // further checks.
  if (t.size() != 8) return 0;
  int v[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < widths[k]; ++j, ++pos) {
      if (!ascii::IsDigit(t[pos])) return 0;
      v[k] = v[k] * 10 + (t[pos] - '0');
    }
  }
  // An impossible date such as "20230230" has the right shape but ends as 0 here.
  return EncodeDate(v[0], v[1], v[2]);
}

// Reads three parts with one separator between each two, assigns them by `order`, and then accepts
// an optional time. The separators need not be alike, so "2024-01/31" passes.
DateTime ParseDate(std::string_view text, DateOrder order) noexcept {
  const std::string_view t = ascii::Trim(text);
  std::size_t pos = 0;
  int parts[3] = {0, 0, 0};
  std::size_t digits[3] = {0, 0, 0};
  int month_by_name = 0;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (pos >= t.size()) return 0;
      const char sep = t[pos];
      if (sep != '/' && sep != '-' && sep != '.' && sep != ' ') return 0;
      ++pos;
    }
    const std::string_view w = Word(t, pos);
    if (!w.empty()) {
      const int m = MonthFromName(w);
      if (m == 0 || month_by_name != 0) return 0;
      month_by_name = m;
      parts[k] = m;
      digits[k] = 0;
      pos += w.size();
      continue;
    }
    if (!ReadNumber(t, pos, 4, parts[k], &digits[k])) return 0;
  }
  int y = 0, m = 0, d = 0;
  std::size_t year_digits = 0;
  switch (order) {
    case DateOrder::kMonthDayYear:
      m = parts[0], d = parts[1], y = parts[2], year_digits = digits[2];
      break;
    case DateOrder::kDayMonthYear:
      d = parts[0], m = parts[1], y = parts[2], year_digits = digits[2];
      break;
    case DateOrder::kYearMonthDay:
      y = parts[0], m = parts[1], d = parts[2], year_digits = digits[0];
      break;
  }
  if (year_digits == 0) return 0;  // a month name in the year's place
  if (year_digits <= 2) y = WindowYear(y);
  const DateTime date = EncodeDate(y, m, d);
  // 30 December 1899 has serial 0 and is therefore answered as "no date" too.
  if (date == 0) return 0;
  if (pos == t.size()) return date;
  // Optional time part.
  while (pos < t.size() && (t[pos] == ' ' || t[pos] == 'T')) ++pos;
  ParseState st;
  // Once anything follows the date, hours and minutes are required. Seconds may follow them, and a
  // fraction may follow the seconds.
  if (!ReadNumber(t, pos, 2, st.hour)) return 0;
  if (pos >= t.size() || t[pos] != ':') return 0;
  ++pos;
  if (!ReadNumber(t, pos, 2, st.minute)) return 0;
  if (pos < t.size() && t[pos] == ':') {
    ++pos;
    if (!ReadNumber(t, pos, 2, st.second)) return 0;
    if (pos < t.size() && t[pos] == '.') {
      ++pos;
      if (!ReadNumber(t, pos, 3, st.ms)) return 0;
    }
  }
  while (pos < t.size() && t[pos] == ' ') ++pos;
  if (pos < t.size()) {
    const std::string_view w = t.substr(pos);
    // The whole remaining text is compared, so nothing may stand after the marker.
    if (ascii::EqualsIgnoreCase(w, "AM")) {
      st.ampm = 1;
    } else if (ascii::EqualsIgnoreCase(w, "PM")) {
      st.ampm = 2;
    } else {
      return 0;
    }
  }
  int hour = st.hour;
  if (st.ampm != 0) {
    if (hour < 1 || hour > 12) return 0;
    hour = hour % 12 + (st.ampm == 2 ? 12 : 0);
  }
  const DateTime time = EncodeTime(hour, st.minute, st.second, st.ms);
  // EncodeTime gives 0 both for midnight and for a bad time, and the fields tell them apart: 00:00
  // has all of them 0 and passes, 25:00 does not and is refused.
  if (time == 0 && (hour | st.minute | st.second | st.ms) != 0) return 0;
  return date + time;
}

}  // namespace orv::dt
