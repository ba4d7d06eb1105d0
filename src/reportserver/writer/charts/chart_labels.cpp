/*
 * Turns raw cell texts and KB values into the words the charts show. The functions share no state
 * and can be called in any order. Text that cannot be read raises no error: depending on the
 * function it comes back unchanged, as an empty text or as 0, so callers must expect those
 * results.
 */
#include "reportserver/writer/charts/chart_labels.h"

#include <charconv>
#include <cstdio>

#include "base/ascii.h"
#include "platform/datetime/datetime.h"
#include "platform/datetime/format.h"

namespace orv::writer::charts {

namespace {

std::string LastChars(std::string_view text, std::size_t n) {
  return std::string(text.size() > n ? text.substr(text.size() - n) : text);
}

// The number must fill the whole text: "12a", an empty text or a leading blank fails, which is why
// callers trim first. After a failure `out` may still have changed.
bool ParseInt(std::string_view text, int& out) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

std::string DayLabel(std::string_view day) {
  day = ascii::Trim(day);
  dt::DateTime value = dt::ParseXbaseDate(day);
  int number = 0;
  // The date reading goes first, so "20261201" is not taken for a day count. A plain 2 fails as a
  // date and becomes 1/1/1900.
  if (value == 0 && ParseInt(day, number) && number > 0) value = number;
  return value > 0 ? dt::FormatDateTime("m/d/yyyy", value) : std::string(day);
}

std::string CutBarLabel(std::string_view label) {
  if (label.size() <= 22) return std::string(label);
  std::string cut = LastChars(label, 23);
  const std::size_t blank = cut.find(' ');
  // "Products and Services Pages" keeps "ucts and Services Pages"; its blank at position 4 shows a
  // word cut in two, so "and Services Pages" remains.
  if (blank != std::string::npos && blank < 10) cut = cut.substr(blank + 1, 30);
  return cut;
}

std::string RefererHost(std::string_view referer) {
  const std::size_t start = referer.find("//");
  if (start == std::string_view::npos) return std::string(referer);
  std::string_view rest = referer.substr(start + 2);
  return std::string(rest.substr(0, rest.find('/')));
}

// The limits are exclusive, so exactly 1000 stays undivided. BandwidthAxisTitle() repeats them and
// must change with them.
double BandwidthDivisor(double kb) {
  if (kb > 1e9) return 1e9;
  if (kb > 1e6) return 1e6;
  if (kb > 1000) return 1000;
  return 1;
}

std::string BandwidthAxisTitle(double kb, const ChartTexts& texts) {
  std::string title = texts.Word("FinBandwidth");
  const char* unit = kb > 1e9 ? "FinBandGB" : kb > 1e6 ? "FinBandMB" : kb > 1000 ? "FinBandKB" : "";
  if (*unit != '\0') title += " (" + texts.Word(unit) + ")";
  return title;
}

std::string WeekdayName(std::string_view day_number) {
  static constexpr const char* kNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
  int n = 0;
  if (!ParseInt(ascii::Trim(day_number), n) || n < 1 || n > 7) return {};
  return kNames[n - 1];
}

std::string WeekLabel(std::string_view week) {
  week = ascii::Trim(week);
  int year = 0, number = 0;
  if (week.size() < 5 || !ParseInt(week.substr(0, 4), year) || !ParseInt(week.substr(4), number) ||
      year == 0)
    return {};
  if (number > 52) {
    number -= 52;
    ++year;
  }
  // Monday of ISO week 1 is the Monday of the week holding 4 January.
  const dt::DateTime jan4 = dt::EncodeDate(year, 1, 4);
  // For "202610", 4 January 2026 is a Sunday, so week 1 starts six days earlier on 12/29/2025;
  // nine weeks on gives 03/02/2026 as the Monday.
  const dt::DateTime monday = jan4 - (dt::IsoDayOfWeek(jan4) - 1) + 7.0 * (number - 1);
  const auto text = [](dt::DateTime d) {
    const dt::Date date = dt::DecodeDate(d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", date.month, date.day, date.year);
    return std::string(buf);
  };
  char head[16];
  std::snprintf(head, sizeof head, "%04d%02d", year, number);
  return std::string(head) + " (" + text(monday) + " - " + text(monday + 6) + ")";
}

int HexPairValue(std::string_view text) {
  text = ascii::Trim(text);
  if (text.empty()) return 0;
  // "1A0F" is read as 0F and gives 15.
  const std::string_view pair = text.size() > 2 ? text.substr(text.size() - 2) : text;
  int value = 0;
  const auto [ptr, ec] = std::from_chars(pair.data(), pair.data() + pair.size(), value, 16);
  return ec == std::errc() && ptr == pair.data() + pair.size() ? value : 0;
}

}  // namespace orv::writer::charts
