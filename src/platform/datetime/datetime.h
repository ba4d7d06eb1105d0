#pragma once
// The day-count date-time: a double holding the days since 30 December 1899, the fraction being
// the time of day (0.5 = noon). Whole days are calendar days of the proleptic Gregorian calendar,
// years 1 to 9999. The value 0 doubles as "no date": every encoder and parser of this library
// returns 0 for input that names no valid date or time, never an exception.
//
// Negative values follow the usual convention of this representation: the integer part (cut toward
// zero) is the day and the absolute value of the fraction is the time, so -1.25 is 29 Dec 1899
// 06:00.
//
// All routines are pure, constant-time and allocation-free; they depend on no locale. The only
// routines that read the clock are in clock.h.

#include <cmath>
#include <cstdint>

namespace orv::dt {

using DateTime = double;

inline constexpr double kMsPerDay = 86400000.0;
inline constexpr std::int64_t kMsPerDayInt = 86400000;
inline constexpr std::int64_t kMinutesPerDay = 1440;
inline constexpr std::int64_t kSecondsPerDay = 86400;
// Day serial of 1 January 1970, for conversions from Unix time.
inline constexpr std::int32_t kUnixEpochSerial = 25569;
inline constexpr int kMinYear = 1;
inline constexpr int kMaxYear = 9999;

struct Date {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  friend bool operator==(const Date&, const Date&) = default;
};

struct Time {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  friend bool operator==(const Time&, const Time&) = default;
};

struct DateTimeParts {
  Date date;
  Time time;
  friend bool operator==(const DateTimeParts&, const DateTimeParts&) = default;
};

constexpr bool IsLeapYear(int year) noexcept {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days in the month, or 0 for a month outside 1..12.
int DaysInMonth(int year, int month) noexcept;

bool IsValidDate(int year, int month, int day) noexcept;
bool IsValidTime(int hour, int minute, int second, int millisecond = 0) noexcept;

// Day serial of a calendar date (0 = 30 Dec 1899). The date is NOT checked: callers that cannot
// vouch for it use EncodeDate. Constant time; meant for the per-line parser's cache misses.
std::int32_t DaySerialOf(int year, int month, int day) noexcept;

// The date as a day-count value, or 0 ("no date") when it is not a valid date.
DateTime EncodeDate(int year, int month, int day) noexcept;
// The time of day as a fraction, or 0 when it is not a valid time (24:00:00 is not valid).
DateTime EncodeTime(int hour, int minute, int second, int millisecond = 0) noexcept;
// Date plus time; 0 when either part is invalid.
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                        int millisecond = 0) noexcept;

// The whole number nearest to x, a half away from zero: std::llround, without the library call
// where |x| lies below 2^52 (there the difference of x and its whole part is exact).
inline std::int64_t RoundToWhole(double x) noexcept {
  const double magnitude = x < 0 ? -x : x;
  if (!(magnitude < 4503599627370496.0)) return std::llround(x);
  auto whole = static_cast<std::int64_t>(magnitude);
  if (magnitude - static_cast<double>(whole) >= 0.5) ++whole;
  return x < 0 ? -whole : whole;
}

// Splits a value into its calendar parts, rounded to the millisecond (a value a hair below
// midnight decodes as 00:00:00.000 of the next day, so date and time always agree).
DateTimeParts Decode(DateTime value) noexcept;
inline Date DecodeDate(DateTime value) noexcept { return Decode(value).date; }
inline Time DecodeTime(DateTime value) noexcept { return Decode(value).time; }

// The whole-day serial of the value (the date part of Decode, so rounding agrees with it).
std::int32_t WholeDays(DateTime value) noexcept;
// The value with the time of day dropped.
inline DateTime DateOf(DateTime value) noexcept { return static_cast<DateTime>(WholeDays(value)); }
// Only the time of day (0 <= result < 1).
DateTime TimeOf(DateTime value) noexcept;

// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(DateTime value) noexcept;
// 1 = Monday .. 7 = Sunday.
int IsoDayOfWeek(DateTime value) noexcept;
// ISO 8601 week number 1..53; the ISO year (which differs from the calendar year around New
// Year) goes to *iso_year when given.
int IsoWeekOfYear(DateTime value, int* iso_year = nullptr) noexcept;
// 1 for 1 January.
int DayOfYear(DateTime value) noexcept;

DateTime StartOfMonth(DateTime value) noexcept;  // first day, time dropped
DateTime EndOfMonth(DateTime value) noexcept;    // last day, time dropped
DateTime StartOfYear(DateTime value) noexcept;
DateTime EndOfYear(DateTime value) noexcept;
// Adds whole months keeping the time of day; a day past the end of the new month becomes its
// last day (31 Jan + 1 month = 28/29 Feb). The result is 0 when it leaves years 1..9999.
DateTime IncMonth(DateTime value, int months) noexcept;
inline DateTime IncYear(DateTime value, int years) noexcept { return IncMonth(value, years * 12); }

// Whole-minute arithmetic, for schedules: a value rounded to the nearest minute since the epoch,
// and back. Adding minutes through these never drifts the way repeated fractions of a day do.
std::int64_t ToWholeMinutes(DateTime value) noexcept;
DateTime FromWholeMinutes(std::int64_t minutes) noexcept;
inline DateTime AddMinutes(DateTime value, std::int64_t minutes) noexcept {
  return FromWholeMinutes(ToWholeMinutes(value) + minutes);
}

// Unix time (seconds since 1970-01-01 00:00 of the same clock) to a day-count value and back.
DateTime FromUnixSeconds(std::int64_t seconds) noexcept;
std::int64_t ToUnixSeconds(DateTime value) noexcept;

}  // namespace orv::dt
