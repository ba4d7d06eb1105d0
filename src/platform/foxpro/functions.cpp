/*
 * Implements the text and number routines of the dialect and makes them callable from SQL. The Fox
 * routines work on plain doubles and string views and know nothing of SQLite; the Fn callbacks
 * unpack the SQL values, settle NULLs and type mismatches, and pass the rest to those routines.
 * RegisterFoxFunctions binds the callbacks to their fox_ names on one connection, so it has to run
 * there before SQL using those names is prepared. No state is kept between calls, and text is
 * compared and counted in bytes.
 */
#include "platform/foxpro/functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/ascii.h"
#include "platform/foxpro/messages.h"
#include "platform/sqlite/glue.h"

namespace orv::foxpro {

// ---- plain routines ---------------------------------------------------------------------------

namespace {

// The decimal text of v rounded half away from zero to `decimals` places, rounding the shortest
// decimal form of v (so 1.005 rounds to 1.01 as its reader expects, not to 1.00 as its binary
// value would).
std::string RoundedText(double v, int decimals) {
  // 400 characters hold the fixed form of even the largest and smallest doubles. The empty text
  // returned on failure is what FoxStr tests for; `decimals` must not be negative, which FoxStr's
  // clamp ensures.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (res.ec != std::errc()) return std::string();
  std::string text(buf, res.ptr);
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  const std::size_t dot = text.find('.');
  std::string whole = dot == std::string::npos ? text : text.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  bool up = false;
  if (frac.size() > static_cast<std::size_t>(decimals)) {
    // The first dropped digit alone decides, since a 5 there already means half or more whatever
    // follows it.
    up = frac[static_cast<std::size_t>(decimals)] >= '5';
    frac.resize(static_cast<std::size_t>(decimals));
  }
  frac.append(static_cast<std::size_t>(decimals) - frac.size(), '0');
  std::string digits = whole + frac;
  // Adds one to the last kept digit and carries through nines. Whole part and fraction are joined,
  // so the carry crosses the point by itself: 9.96 to one place keeps 99, becomes 100 and is cut
  // into 10.0.
  if (up) {
    std::size_t i = digits.size();
    while (i > 0) {
      --i;
      if (digits[i] == '9') {
        digits[i] = '0';
        if (i == 0) digits.insert(digits.begin(), '1');
      } else {
        ++digits[i];
        break;
      }
    }
  }
  const std::size_t whole_len = digits.size() - static_cast<std::size_t>(decimals);
  std::string out = digits.substr(0, whole_len);
  if (decimals > 0) out += "." + digits.substr(whole_len);
  // A negative value that rounds to nothing loses its sign: -0.04 to one place is 0.0, not -0.0.
  const bool zero = out.find_first_not_of("0.") == std::string::npos;
  if (negative && !zero) out.insert(out.begin(), '-');
  return out;
}

}  // namespace

// Gives up decimals one at a time until the text fits: 123.456 in width 5 with 2 decimals is first
// 123.46, six characters, then 123.5, which fits. A whole number that is still too long, or a
// value that is not finite, fills the field with asterisks. The result is therefore exactly as
// long as the width, capped at 255, or empty when the width is not positive.
std::string FoxStr(double n, int width, int decimals, char point) {
  if (width <= 0) return std::string();
  width = std::min(width, 255);
  decimals = std::clamp(decimals, 0, 18);
  if (!std::isfinite(n)) return std::string(static_cast<std::size_t>(width), '*');
  for (int d = decimals; d >= 0; --d) {
    // Rounds n afresh on each try; shortening the previous text would round twice and turn 2.449
    // into 2.45 and then 2.5 instead of 2.4.
    std::string s = RoundedText(n, d);
    if (s.empty()) break;
    if (static_cast<int>(s.size()) <= width) {
      if (point != '.') std::replace(s.begin(), s.end(), '.', point);
      return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
    }
  }
  return std::string(static_cast<std::size_t>(width), '*');
}

// Reads the longest number at the start of the text and ignores the rest: "12abc" gives 12 and
// ".5" gives 0.5. A text without a leading number gives 0, as does a number outside the range of a
// double.
double FoxVal(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  const std::size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t digits_from = i;
  while (i < s.size() && ascii::IsDigit(s[i])) ++i;
  bool any = i > digits_from;
  if (i < s.size() && s[i] == '.') {
    ++i;
    const std::size_t frac = i;
    while (i < s.size() && ascii::IsDigit(s[i])) ++i;
    any = any || i > frac;
  }
  if (!any) return 0.0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // The exponent is taken only when digits follow it, so "3e" and "3east" both read as 3.
    std::size_t k = i + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    if (k < s.size() && ascii::IsDigit(s[k])) {
      while (k < s.size() && ascii::IsDigit(s[k])) ++k;
      i = k;
    }
  }
  std::string_view num = s.substr(start, i - start);
  // std::from_chars accepts a leading minus but not a plus.
  if (!num.empty() && num.front() == '+') num.remove_prefix(1);
  double out = 0.0;
  auto res = std::from_chars(num.data(), num.data() + num.size(), out);
  if (res.ec != std::errc()) return 0.0;
  return out;
}

// Returns a position counted from 1, with 0 for not found, for an empty needle or for an
// occurrence below 1.
int FoxAt(std::string_view needle, std::string_view haystack, int occurrence) {
  if (needle.empty() || occurrence < 1) return 0;
  std::size_t from = 0;
  for (int k = 1;; ++k) {
    const std::size_t p = haystack.find(needle, from);
    if (p == std::string_view::npos) return 0;
    if (k == occurrence) return static_cast<int>(p) + 1;
    // Moves on by one byte, not by the needle's length, so overlapping matches count: the second
    // "aa" in "aaaa" is at position 2.
    from = p + 1;
  }
}

bool FoxContains(std::string_view needle, std::string_view haystack) {
  // find reports an empty needle at position 0, so the emptiness test is what makes it count as
  // not contained.
  return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

bool FoxLike(std::string_view value, std::string_view pattern, char escape) {
  // Iterative matcher with one back-track point for the last "%".
  std::size_t v = 0, p = 0;
  std::size_t star_p = std::string_view::npos, star_v = 0;
  while (v < value.size()) {
    if (p < pattern.size()) {
      char pc = pattern[p];
      // An escaped character matches only itself; on a mismatch control falls through to the
      // back-track below. An escape at the very end of the pattern has nothing to escape and goes
      // on as an ordinary character.
      if (escape != '\0' && pc == escape && p + 1 < pattern.size()) {
        if (value[v] == pattern[p + 1]) {
          v += 1;
          p += 2;
          continue;
        }
      } else if (pc == '%') {
        star_p = p++;
        star_v = v;
        continue;
      } else if (pc == '_' || pc == value[v]) {
        ++v;
        ++p;
        continue;
      }
    }
    // On a mismatch the last "%" takes one more byte and matching resumes after it. For "abcbd"
    // against "a%bd" the first b matches but c is not d, so "%" grows to "bc" and the final "bd"
    // matches. Earlier "%" signs need no retry, because the last one can absorb whatever they
    // would.
    if (star_p == std::string_view::npos) return false;
    p = star_p + 1;
    v = ++star_v;
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}

// The result matches the literal itself in FoxLike when the same escape is given there: with "!"
// as escape, "50%!" becomes "50!%!!".
std::string EscapeLike(std::string_view literal, char escape) {
  std::string out;
  out.reserve(literal.size());
  for (char c : literal) {
    if (c == '%' || c == '_' || c == escape) out += escape;
    out += c;
  }
  return out;
}

// Strips blanks only, not tabs, and returns a view into the caller's text, which must outlive it.
std::string_view FoxRTrim(std::string_view s) noexcept {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
std::string_view FoxLTrim(std::string_view s) noexcept {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}
std::string_view FoxAllTrim(std::string_view s) noexcept { return FoxLTrim(FoxRTrim(s)); }

// Gives -1, 0 or 1. The padded flags mark sides whose trailing blanks do not count, and they also
// choose how many bytes are compared. With kExactCompare the length matters as well, so "ab" and
// "abc" differ.
int FoxCompareText(std::string_view a, std::string_view b, int flags) noexcept {
  const bool lp = (flags & kLeftPadded) != 0;
  const bool rp = (flags & kRightPadded) != 0;
  if (lp) a = FoxRTrim(a);
  if (rp) b = FoxRTrim(b);
  if ((flags & kExactCompare) != 0) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // A padded side is compared over the length of the other one, so a padded "abc" equals "ab" but
  // a padded "a" does not. Two padded sides use the longer length, which makes "ab" less than
  // "abc"; with no flags the shorter length decides, so an empty text equals anything.
  std::size_t n;
  if (lp && rp)
    n = std::max(a.size(), b.size());
  else if (lp)
    n = b.size();
  else if (rp)
    n = a.size();
  else
    n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes past the end read as blanks, and the unsigned type puts bytes above 127 after ASCII.
    const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// ---- SQLite functions -------------------------------------------------------------------------

namespace {

using sqlite::Transient;

bool IsNumber(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}
bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// The text call must come before the byte count, since it may convert the value and so change its
// length. The view lasts no longer than the SQL value it came from.
std::string_view TextOf(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  const int n = sqlite3_value_bytes(v);
  return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

// The text may be a local of the callback, as in FnAdd, so SQLite has to take its own copy.
void ResultText(sqlite3_context* ctx, std::string_view s) {
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), Transient());
}

void TypeMismatch(sqlite3_context* ctx) {
  sqlite3_result_error(ctx, msg::kTypeMismatch.data(), static_cast<int>(msg::kTypeMismatch.size()));
}

// A text that is a whole number ("  12", "3.5"), for comparing stored text with a number.
bool StrictNumber(std::string_view s, double& out) {
  s = FoxAllTrim(s);
  if (s.empty()) return false;
  if (s.front() == '+') s.remove_prefix(1);
  auto res = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be used up: "12abc" is refused here, while FoxVal reads it as 12.
  return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// Integers are compared as such because doubles merge neighbours above 2^53: 9007199254740993 and
// 9007199254740992 would come out equal.
int CompareNumbers(sqlite3_value* a, sqlite3_value* b) {
  if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
    const auto x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// A NULL on either side gives NULL, not an order. Two numbers compare by value and two texts by
// FoxCompareText with the flags of the third argument.
void FnCmp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNull(argv[0]) || IsNull(argv[1])) {
    sqlite3_result_null(ctx);
    return;
  }
  const int flags = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
  const bool na = IsNumber(argv[0]), nb = IsNumber(argv[1]);
  if (na && nb) {
    sqlite3_result_int(ctx, CompareNumbers(argv[0], argv[1]));
    return;
  }
  if (na != nb) {
    // One number and one text: the text must be a complete number, so "12 " equals 12, while "abc"
    // against 12 is an error rather than a silent 0.
    double x = 0, y = 0;
    const bool ok = na ? (x = sqlite3_value_double(argv[0]), StrictNumber(TextOf(argv[1]), y))
                       : (y = sqlite3_value_double(argv[1]), StrictNumber(TextOf(argv[0]), x));
    if (!ok) {
      TypeMismatch(ctx);
      return;
    }
    sqlite3_result_int(ctx, x < y ? -1 : (x > y ? 1 : 0));
    return;
  }
  sqlite3_result_int(ctx, FoxCompareText(TextOf(argv[0]), TextOf(argv[1]), flags));
}

void FnContains(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[0]) || IsNull(argv[1])) {
    sqlite3_result_null(ctx);
    return;
  }
  if (IsNumber(argv[0]) || IsNumber(argv[1])) {
    TypeMismatch(ctx);
    return;
  }
  sqlite3_result_int(ctx, FoxContains(TextOf(argv[0]), TextOf(argv[1])) ? 1 : 0);
}

// Unlike FnContains this has no type check, so a number is matched through the text SQLite makes
// of it.
void FnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNull(argv[0]) || IsNull(argv[1])) {
    sqlite3_result_null(ctx);
    return;
  }
  char esc = '\0';
  if (argc > 2 && !IsNull(argv[2])) {
    std::string_view e = TextOf(argv[2]);
    // The size is in bytes, so an empty text and a multi-byte character are both refused; a NULL
    // escape means none.
    if (e.size() != 1) {
      static constexpr std::string_view kMsg = "The ESCAPE text must be one character";
      sqlite3_result_error(ctx, kMsg.data(), static_cast<int>(kMsg.size()));
      return;
    }
    esc = e[0];
  }
  sqlite3_result_int(ctx, FoxLike(TextOf(argv[0]), TextOf(argv[1]), esc) ? 1 : 0);
}

void FnAt(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNull(argv[0]) || IsNull(argv[1])) {
    sqlite3_result_null(ctx);
    return;
  }
  if (IsNumber(argv[0]) || IsNumber(argv[1])) {
    TypeMismatch(ctx);
    return;
  }
  const int occ = argc > 2 ? sqlite3_value_int(argv[2]) : 1;
  sqlite3_result_int(ctx, FoxAt(TextOf(argv[0]), TextOf(argv[1]), occ));
}

// The trim routine is a template argument, so each instance is a plain function that SQLite can
// call back.
template <std::string_view (*Trim)(std::string_view) noexcept>
void FnTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  if (IsNumber(argv[0])) {
    TypeMismatch(ctx);
    return;
  }
  ResultText(ctx, Trim(TextOf(argv[0])));
}

void FnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  // A number is passed on as a double, so the result is a float even for an integer argument.
  if (IsNumber(argv[0])) {
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    return;
  }
  sqlite3_result_double(ctx, FoxVal(TextOf(argv[0])));
}

void FnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  double n = 0;
  if (IsNumber(argv[0]))
    n = sqlite3_value_double(argv[0]);
  else if (!StrictNumber(TextOf(argv[0]), n)) {
    TypeMismatch(ctx);
    return;
  }
  // The function is registered with four arguments, so a caller gets the defaults (width 10, no
  // decimals, a "." point) by passing NULL.
  const int width = argc > 1 && !IsNull(argv[1]) ? sqlite3_value_int(argv[1]) : 10;
  const int decimals = argc > 2 && !IsNull(argv[2]) ? sqlite3_value_int(argv[2]) : 0;
  char point = '.';
  if (argc > 3 && !IsNull(argv[3])) {
    std::string_view p = TextOf(argv[3]);
    if (!p.empty()) point = p[0];
  }
  ResultText(ctx, FoxStr(n, width, decimals, point));
}

// Adds two numbers or joins two texts, keeping the trailing blanks of the first: "a " and "b" give
// "a b". Two integers stay an integer; a number with a text is an error.
void FnAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[0]) || IsNull(argv[1])) {
    sqlite3_result_null(ctx);
    return;
  }
  const bool na = IsNumber(argv[0]), nb = IsNumber(argv[1]);
  if (na && nb) {
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_type(argv[1]) == SQLITE_INTEGER)
      sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) + sqlite3_value_int64(argv[1]));
    else
      sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) + sqlite3_value_double(argv[1]));
    return;
  }
  if (na || nb) {
    TypeMismatch(ctx);
    return;
  }
  std::string s(TextOf(argv[0]));
  s += TextOf(argv[1]);
  ResultText(ctx, s);
}

// Cuts trailing blanks from a text and leaves other types as they are, NULL included. A text of
// blanks alone becomes an empty text, not NULL.
void FnStore(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int t = sqlite3_value_type(argv[0]);
  if (t == SQLITE_TEXT) {
    ResultText(ctx, FoxRTrim(TextOf(argv[0])));
    return;
  }
  sqlite3_result_value(ctx, argv[0]);
}

}  // namespace

Status RegisterFoxFunctions(sqlite3* db) {
  using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);
  struct Def {
    const char* name;
    int argc;
    Fn fn;
  };
  // SQLite picks a function by name and argument count, so fox_like and fox_at need an entry for
  // each count they accept.
  const Def defs[] = {
      {"fox_cmp", 3, FnCmp},
      {"fox_contains", 2, FnContains},
      {"fox_like", 2, FnLike},
      {"fox_like", 3, FnLike},
      {"fox_at", 2, FnAt},
      {"fox_at", 3, FnAt},
      {"fox_rtrim", 1, FnTrim<FoxRTrim>},
      {"fox_ltrim", 1, FnTrim<FoxLTrim>},
      {"fox_alltrim", 1, FnTrim<FoxAllTrim>},
      {"fox_val", 1, FnVal},
      {"fox_str", 4, FnStr},
      {"fox_add", 2, FnAdd},
      {"fox_store", 1, FnStore},
  };
  for (const Def& d : defs) {
    // SQLITE_DETERMINISTIC promises that equal arguments give equal results, which lets SQLite
    // reuse a result; a callback that came to depend on a setting or the clock would break that
    // promise. When an entry fails, those before it stay registered on the connection.
    if (sqlite3_create_function_v2(db, d.name, d.argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   d.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
      return Status::Invalid(std::string("cannot register SQL function ") + d.name + ": " +
                             sqlite3_errmsg(db));
  }
  return Status::Ok();
}

}  // namespace orv::foxpro
