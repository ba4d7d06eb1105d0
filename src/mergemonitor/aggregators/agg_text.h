#pragma once
// Small text helpers the aggregators share: the day key of a date-time, a right-aligned number.
// None of them allocates except the ones that return std::string.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/datetime/datetime.h"

namespace orv::agg {

// The day key: the whole-day number of a date-time as decimal text ("45355"), held inline.
class DayText {
 public:
  explicit DayText(double when) noexcept : DayText(dt::WholeDays(when)) {}
  explicit DayText(std::int32_t day) noexcept {
    const auto r = std::to_chars(buf_, buf_ + sizeof buf_, day);
    len_ = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf_) : 0;
  }
  std::string_view view() const noexcept { return {buf_, len_}; }
  operator std::string_view() const noexcept { return view(); }  // NOLINT: implicit on purpose

 private:
  char buf_[16];
  std::size_t len_ = 0;
};

// The day key of a date-time, kept by one aggregator for the day met last: the lines of a log
// come day by day, so the text is made again only when the day changes.
class DayMemo {
 public:
  std::string_view Of(double when) noexcept {
    const std::int32_t day = dt::WholeDays(when);
    if (!made_ || day != day_) {
      text_ = DayText(day);
      day_ = day;
      made_ = true;
    }
    return text_.view();
  }

 private:
  DayText text_{std::int32_t{0}};
  std::int32_t day_ = 0;
  bool made_ = false;
};

// The cutting and padding of base/text.h, as the aggregators name them.
using text::CutAt;
using text::PadRightBlanks;

// A number right-aligned in `width` characters ("%*lld"), held inline (width at most 24).
class AlignedNumber {
 public:
  AlignedNumber(std::int64_t value, std::size_t width) noexcept {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    const std::size_t n = static_cast<std::size_t>(r.ptr - digits);
    const std::size_t pad = width > n && width <= sizeof buf_ ? width - n : 0;
    for (std::size_t i = 0; i < pad; ++i) buf_[i] = ' ';
    for (std::size_t i = 0; i < n; ++i) buf_[pad + i] = digits[i];
    len_ = pad + n;
  }
  std::string_view view() const noexcept { return {buf_, len_}; }
  operator std::string_view() const noexcept { return view(); }  // NOLINT: implicit on purpose

 private:
  char buf_[48];
  std::size_t len_ = 0;
};

// A number right-aligned in `width` characters ("%10d").
inline std::string RightAligned(std::int64_t value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(value));
  return buf;
}

// "0" right-aligned in ten characters: the conversion index of a plain visit.
inline constexpr std::string_view kNoConversion = "         0";

}  // namespace orv::agg
