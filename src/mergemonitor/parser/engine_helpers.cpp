/*
 * Turns short log texts into numbers, dates and words, probes a file for its line ending and size,
 * and cuts a line into fields a second time. No function keeps state between calls, and text or
 * files that cannot be read come back as ordinary values such as 0, -1, 1, 2 or an empty string.
 * EncodeLineDate reads its six parts through SmallNumber. ResplitLine builds its fields in strings
 * the caller owns and points the LogLine at them.
 */
#include "mergemonitor/parser/engine_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <limits>

#include "base/ascii.h"
#include "base/text.h"
#include "mergemonitor/parser/log_format.h"
#include "platform/datetime/datetime.h"

namespace orv::merge {

namespace {

// A whole text as a non-negative decimal number; -1 when it is not one.
int SmallNumber(std::string_view s) noexcept {
  s = ascii::TrimControls(s);
  // Nine digits at most keep the sum below within a 32-bit int: 999,999,999 still fits.
  if (s.empty() || s.size() > 9) return -1;
  int value = 0;
  for (char c : s) {
    if (!ascii::IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::int64_t NumberField(std::string_view text) noexcept {
  std::string_view s = ascii::TrimControls(text);
  if (s.empty() || s == "-") return 0;
  const std::size_t blank = s.find(' ');
  if (blank != std::string_view::npos) s = s.substr(0, blank);
  // from_chars would accept a leading minus for a signed type, so this test is what turns "-5"
  // into 0.
  if (s.empty() || !ascii::IsDigit(s.front())) return 0;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The end check demands that the whole word was digits: "12a" stops at the "a" and gives 0,
  // while "12 a" was cut to "12" above and gives 12.
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  return value;
}

bool AllDigits(std::string_view text) noexcept {
  for (char c : text) {
    if (!ascii::IsDigit(c)) return false;
  }
  return true;
}

std::string TwoDigits(int value) {
  if (value >= 0 && value < 10) return std::string{'0', static_cast<char>('0' + value)};
  return std::to_string(value);
}

double EncodeLineDate(std::string_view year, std::string_view month, std::string_view minute,
                      std::string_view second, std::string_view millisecond,
                      std::string_view day) noexcept {
  const int y = SmallNumber(year);
  const int m = SmallNumber(month);
  const int d = SmallNumber(day);
  // An unreadable part arrives as -1 and a zero part as 0, so one comparison rejects both.
  if (y <= 0 || m <= 0 || d <= 0) return 0;
  // Unlike the date parts, an unreadable time part does not reject the line: its -1 is raised to
  // 0.
  const int mi = std::max(0, SmallNumber(minute));
  const int s = std::max(0, SmallNumber(second));
  const int ms = std::max(0, SmallNumber(millisecond));
  return dt::EncodeDateTime(y, m, d, 0, mi, s, ms);
}

std::string ReplaceWord(std::string_view text, std::string_view word,
                        std::string_view replacement) {
  // find would match an empty word at position 0, so it is treated as not occurring.
  const std::size_t at = word.empty() ? std::string_view::npos : text.find(word);
  if (at == std::string_view::npos) return std::string();
  std::string out(text.substr(0, at));
  out += replacement;
  out += text.substr(at + word.size(), 200);
  return out;
}

std::vector<std::string> SplitWords(std::string_view name) {
  std::vector<std::string> words;
  const std::string_view s = ascii::TrimControls(name);
  std::size_t i = 0;
  while (i < s.size() && words.size() < 20) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    // The rest of an overlong word is dropped, not made into another word: 100 characters give the
    // first 80, and i then moves past all 100.
    words.emplace_back(s.substr(i, std::min<std::size_t>(80, j - i)));
    i = j;
  }
  return words;
}

int LineEndOf(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 2;
  char head[4096];
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  for (std::size_t i = 0; i < got; ++i) {
    if (head[i] == '\n') return 2;
    // "a\rb" gives 1 and "a\r\n" gives 2; a carriage return that is the last byte read has no
    // successor to judge by and gives 2.
    if (head[i] == '\r') return i + 1 < got && head[i + 1] == '\n' ? 2 : (i + 1 < got ? 1 : 2);
  }
  return 2;
}

std::int64_t MeasureFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 1;
  const std::int64_t step = static_cast<std::int64_t>(st.st_size) / 200;
  return step < 1 ? 1 : step;
}

int ResplitLine(std::string_view line, std::string_view separators, bool comma_mode, int log_format,
                int field_capacity, ResplitScratch& scratch, LogLine& out) {
  out.ClearFields();
  // Capping at kMaxFields keeps made a valid index into both scratch.texts and out.fields. A
  // capacity of 20 allows 15 fields; one of 5 or less allows none.
  const int limit = std::min(kMaxFields, std::max(0, field_capacity - 5));
  auto is_gap = [](char c) { return c == '\t' || c == ' ' || c == ',' || c == '|'; };
  auto is_sep = [&](char c) { return separators.find(c) != std::string_view::npos; };
  std::size_t i = 0;
  const std::size_t n = line.size();
  int made = 0;
  while (made < limit) {
    while (i < n && is_gap(line[i])) ++i;
    if (i >= n) break;
    // These strings are reused, so another call with the same scratch overwrites the texts that an
    // earlier result points to.
    std::string& field = scratch.texts[static_cast<std::size_t>(made)];
    field.clear();
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      const std::size_t stop = close == std::string_view::npos ? n : close;
      field.assign(line.substr(i + 1, stop - i - 1));
      if (field.empty()) field.push_back('-');
      i = stop == n ? n : stop + 1;
    } else {
      std::size_t j = i;
      if (comma_mode) {
        while (j < n && line[j] != ',') ++j;
      } else {
        while (j < n && !is_sep(line[j])) {
          if (line[j] == '-' && j + 1 < n && is_sep(line[j + 1])) {
            ++j;  // "-" before a separator ends the field, the dash kept
            break;
          }
          ++j;
        }
      }
      field.assign(line.substr(i, j - i));
      i = j;
    }
    if (!field.empty() && field.back() == ',') field.pop_back();
    if (made == 0 && !field.empty() && field.back() == '-') {
      // "host-" becomes "host", while a lone "-" is emptied here and then put back.
      field.pop_back();
      if (field.empty()) field.push_back('-');
    }
    if (log_format == kFormatTab && field.empty() && i < n) field.push_back(' ');
    // The view is taken only after the last edit, because changing the string later could move its
    // buffer or leave the view with an old length.
    out.fields[static_cast<std::size_t>(made)] = field;
    ++made;
  }
  out.field_count = made;
  out.fields_seen = made;
  return made;
}

}  // namespace orv::merge
