/*
 * Turns raw report values into the texts and small pieces of markup that the table writers put in
 * cells, and decides which values may become links. The functions keep no state between calls,
 * except LabelImages, whose list of texts grows with use. Language texts come from the TableHost
 * passed in. MayLink builds on HasActiveContent, and DecodeUrlText on RemoveBlanks and HexValue.
 */
#include "reportserver/writer/tables/text_rules.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "base/ascii.h"
#include "platform/datetime/format.h"
#include "platform/datetime/names.h"
#include "reportserver/writer/tables/table_context.h"
#include "shared/html/html_out.h"

namespace orv::report::tables {

// The base comes first: Percentage(200, 50) is 25. A zero or negative base gives 0 instead of a
// division.
double Percentage(double base, double value) { return base > 0 ? value * 100.0 / base : 0.0; }

// 5.5 gives "  5.50". Wider numbers are not cut to six characters; the buffer has room for 60
// digits before the point.
std::string Fixed62(double value) {
  std::array<char, 64> buf{};
  std::snprintf(buf.data(), buf.size(), "%6.2f", value);
  return buf.data();
}

std::string Fixed62Trimmed(double value) { return std::string(ascii::Trim(Fixed62(value))); }

// Works on whole hundredths of the absolute value and puts the sign back last. 1234567.891 becomes
// 123456789, which splits into "1234567" and 89 and gives "1,234,567.89".
std::string ThousandsTwoDecimals(double value) {
  const double scaled = std::round(std::fabs(value) * 100.0);
  // The cast to a 64-bit integer is undefined for infinities, NaN and values out of range, so
  // those are written without grouping.
  if (!std::isfinite(scaled) || scaled > 9.0e18) return Fixed62Trimmed(value);
  const auto hundredths = static_cast<std::int64_t>(scaled);
  std::string digits = std::to_string(hundredths / 100);
  // Goes from right to left so that an inserted comma does not shift the places still to come: for
  // seven digits, 4 and then 1.
  for (int pos = static_cast<int>(digits.size()) - 3; pos > 0; pos -= 3)
    digits.insert(static_cast<std::size_t>(pos), ",");
  const std::int64_t cents = hundredths % 100;
  // The test on hundredths keeps -0.001 from being written as "-0.00".
  return std::string(value < 0 && hundredths != 0 ? "-" : "") + digits + "." +
         (cents < 10 ? "0" : "") + std::to_string(cents);
}

std::string CountryName(TableHost& host, std::string_view text) {
  // The digit test keeps a dotted IP address from having its last number looked up as a country.
  if (!text.empty() && !ascii::IsDigit(text.front())) {
    const std::size_t dot = text.rfind('.');
    // A row without a country code (".") is of an unknown country, not of the empty key.
    if (dot != std::string_view::npos && dot + 1 < text.size())
      return host.LangText(text.substr(dot + 1));
  }
  return host.LangText("FinUnknown");
}

std::string DateText(TableHost& host, dt::DateTime date) {
  if (date == 0) return {};
  const int dow = dt::DayOfWeek(date);
  const dt::Date day = dt::DecodeDate(date);
  std::string weekday = host.LangText("FinDay" + std::string(dt::LongDayName(dow)));
  if (weekday.size() > 3) weekday.resize(3);
  // The blank that starts the pattern separates the month name from the day.
  return weekday + ", " + host.LangText("FinMonth" + std::string(dt::LongMonthName(day.month))) +
         dt::FormatDateTime(" d yyyy", date);
}

bool IsPaidTraffic(std::string_view text, std::string_view drill_filter) {
  const std::string lower = ascii::Lower(text);
  for (std::string_view mark : {"googlesyndication", "googleadservices", "overture", "ppc"})
    if (lower.find(mark) != std::string::npos) return true;
  // Unlike the marks above, this test minds case and needs the quote directly before PPC.
  return drill_filter.find("\"PPC") != std::string_view::npos;
}

bool HasActiveContent(std::string_view text) {
  const std::string lower = ascii::Lower(text);
  // The "lt;" forms find tags whose "<" was already escaped, and the shortened names match without
  // the whole tag name.
  for (std::string_view tag : {"<scrip", "lt;scrip", "<obje", "lt;obje", "<applet", "lt;applet"})
    if (lower.find(tag) != std::string::npos) return true;
  return false;
}

bool MayLink(std::string_view value) {
  if (HasActiveContent(value)) return false;
  const std::string_view v = ascii::Trim(value);
  // Has to come before the scheme scan, which would refuse "http:" like any other scheme.
  if (html::IsLinkableUrl(v)) return true;
  // A scheme of its own ("javascript:", "file:", "data:") is never linked.
  std::size_t i = 0;
  while (i < v.size() && (ascii::IsAlnum(v[i]) || v[i] == '+' || v[i] == '-' || v[i] == '.')) ++i;
  // The scan stops at the first character that cannot be in a scheme name. "file:x" stops at the
  // colon and is refused; "dir/a:b" stops at the slash and passes, as do an empty value and one
  // that starts with a digit.
  return !(i > 0 && i < v.size() && v[i] == ':' && ascii::IsAlpha(v.front()));
}

std::string SoftBreakSlashes(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Escapes one character at a time so that the break added next keeps its own "&".
    html::AppendEscapedText(out, std::string_view(&c, 1));
    if (c == '/') out += "&shy;";
  }
  return out;
}

std::string RemoveBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char l = ascii::ToLower(c);
  if (l >= 'a' && l <= 'f') return l - 'a' + 10;
  return -1;
}
}  // namespace

// Each round searches from the start again, so a decoded "%" can begin another escape: "%2541"
// becomes "%41" and then "A". A round shortens the text by two characters, so the loop ends.
// Blanks are dropped only at the start; one that comes from "%20" stays.
std::string DecodeUrlText(std::string_view text) {
  std::string out = RemoveBlanks(text);
  while (true) {
    const std::size_t pct = out.find('%');
    if (pct == std::string::npos) break;
    const std::string_view pair = ascii::Trim(
        std::string_view(out).substr(pct + 1, std::min<std::size_t>(2, out.size() - pct - 1)));
    // A "%" at the end of the text, as in "100%", has too few characters after it and stays as it
    // is.
    if (pair.size() != 2) break;
    const int hi = HexValue(pair[0]);
    const int lo = HexValue(pair[1]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) break;
    out.replace(pct, 3, 1, static_cast<char>(hi * 16 + lo));
  }
  return out;
}

std::string SearchEngineLogo(std::string_view name, bool asp_mode) {
  struct Logo {
    std::string_view mark;
    std::string_view engine;
  };
  // The first mark found wins, so order matters for a name that holds two of them. Marks must be
  // lower case without blanks, like the key they are searched in: "America Online" becomes
  // "americaonline" and gives "logo-aol.gif".
  static constexpr Logo kLogos[] = {
      {"google", "google"},
      {"yahoo", "yahoo"},
      {"msn", "msn"},
      {"aol", "aol"},
      {"americaonline", "aol"},
      {"overture", "overture"},
      {"froogle", "google"},
      {"teoma", "teoma"},
      {"lycos", "lycos"},
      {"askjeeves", "askjeeves"},
      {"altavista", "altavista"},
      {"hotbot", "hotbot"},
      {"kanoodle", "kanoodle"},
      {"tucows", "tucows"},
      {"mamma", "mamma"},
      {"eoroseek", "eoroseek"},
      {"dogpile", "dogpile"},
      {"netscape", "netscape"},
      {"alltheweb", "alltheweb"},
      {"looksmart", "looksmart"},
      {"opendirectory", "dmoz"},
      {"dmoz", "dmoz"},
      {"inktomi", "inktomi"},
      {"directhit", "directhit"},
      {"gigablast", "gigablast"},
      {"fastatw", "fastatw"},
      {"excite", "excite"},
      {"tiscali", "tiscali"},
      {"about", "about"},
  };
  const std::string key = ascii::Lower(RemoveBlanks(name));
  std::string file = "logo-blank.gif";
  for (const Logo& logo : kLogos) {
    if (key.find(logo.mark) != std::string::npos) {
      file = "logo-" + std::string(logo.engine) + ".gif";
      break;
    }
  }
  if (asp_mode) file = "./images/50x20/" + file;
  return "<img border=0 valign=middle height=14 src=\"./" + file + "\" width=50>";
}

// The low byte is red and is written first: 0x00B06020 gives "2060B0".
std::string ColourHex(std::uint32_t colour) {
  std::array<char, 8> buf{};
  std::snprintf(buf.data(), buf.size(), "%02X%02X%02X", colour & 0xFFu, (colour >> 8) & 0xFFu,
                (colour >> 16) & 0xFFu);
  return buf.data();
}

// The number is the text's position in the list, padded to two digits: "label09.gif", then
// "label10.gif". Texts are only ever appended, so a name once given stays the same.
std::string LabelImages::Name(std::string_view text) {
  std::size_t index = 0;
  while (index < texts_.size() && texts_[index] != text) ++index;
  if (index == texts_.size()) texts_.emplace_back(text);
  std::string name = index > 9 ? "label" : "label0";
  return name + std::to_string(index) + ".gif";
}

}  // namespace orv::report::tables
