#include "reportserver/writer/tables/amount.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/ascii.h"

namespace orv::report::tables {

Amount Amount::FromDouble(double value) {
  const double scaled = std::round(value * static_cast<double>(kScale));
  if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e18) return Amount();
  return FromUnits(static_cast<std::int64_t>(scaled));
}

Amount Amount::FromText(std::string_view text) {
  const std::string_view t = ascii::Trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  std::int64_t whole = 0;
  std::int64_t fraction = 0;
  std::int64_t fraction_scale = kScale;
  bool any_digit = false;
  bool round_up = false;
  for (; i < t.size() && ascii::IsDigit(t[i]); ++i) {
    if (whole > 900000000000000) return FromDouble(std::strtod(std::string(t).c_str(), nullptr));
    whole = whole * 10 + (t[i] - '0');
    any_digit = true;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    for (; i < t.size() && ascii::IsDigit(t[i]); ++i) {
      any_digit = true;
      if (fraction_scale > 1) {
        fraction_scale /= 10;
        fraction += (t[i] - '0') * fraction_scale;
      } else if (fraction_scale == 1) {
        round_up = t[i] >= '5';
        fraction_scale = 0;
      }
    }
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E'))
    return FromDouble(std::strtod(std::string(t).c_str(), nullptr));
  if (!any_digit) return Amount();
  std::int64_t units = whole * kScale + fraction + (round_up ? 1 : 0);
  return FromUnits(negative ? -units : units);
}

std::string Amount::ShortestText() const {
  const bool negative = units_ < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(units_) : static_cast<std::uint64_t>(units_);
  std::string out = negative ? "-" : "";
  out += std::to_string(magnitude / kScale);
  std::uint64_t fraction = magnitude % kScale;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, 4 - digits.size(), '0');
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  return out;
}

std::string Amount::TwoDecimals() const {
  const bool negative = units_ < 0;
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(units_) : static_cast<std::uint64_t>(units_);
  magnitude = (magnitude + 50) / 100;  // hundredths, half away from zero
  std::string out = negative && magnitude != 0 ? "-" : "";
  out += std::to_string(magnitude / 100);
  out += '.';
  const std::uint64_t cents = magnitude % 100;
  if (cents < 10) out += '0';
  out += std::to_string(cents);
  return out;
}

}  // namespace orv::report::tables
