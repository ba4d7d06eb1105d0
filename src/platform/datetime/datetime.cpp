/*
 * Converts between day-count doubles and calendar fields by way of whole days and whole
 * milliseconds. Reading goes through SplitValue, which rounds once, and then CivilFromDays;
 * writing goes through DaysFromCivil and Combine. Decode, WholeDays, TimeOf and IncMonth share
 * that one split, which keeps date and time in step near midnight. The week, month and year
 * routines work on the whole-day serial, so rounding does not shift them against Decode.
 */
#include "platform/datetime/datetime.h"

#include <cmath>

namespace orv::dt {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) noexcept {
  // The year is counted from March, so the leap day falls at its end and January and February
  // belong to the year before.
  y -= m <= 2 ? 1 : 0;
  // An era is 400 years or 146097 days. Taking off 399 first makes the division round down for
  // negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Gives the days before a month counted from March: April is (153 + 2) / 5 = 31, May is (306 +
  // 2) / 5 = 61.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 1 March of year 0 to 1 January 1970.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same eras and the same March-based year.
constexpr Date CivilFromDays(std::int64_t z) noexcept {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. Day 1460 is the 29 February that ends the
  // fourth year: (1460 - 1) / 365 = 3, where 1460 / 365 would already give 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return Date{static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

static_assert(DaysFromCivil(1899, 12, 30) == -kUnixEpochSerial);

// The day carries the sign; ms is 0 to 86399999 and a positive distance even when the day is
// negative.
struct Split {
  std::int64_t day;
  std::int64_t ms;
};

Split SplitValue(DateTime value) noexcept {
  // Infinity and NaN have no integer form, so they are read as 0, "no date".
  if (!std::isfinite(value)) return {0, 0};
  if (value >= 0) {
    // Rounding the whole value, not just its fraction, lets a carry reach the day: 0.9999999999
    // becomes 86400000 ms, which splits into day 1, 0 ms.
    const std::int64_t total = RoundToWhole(value * kMsPerDay);
    return {total / kMsPerDayInt, total % kMsPerDayInt};
  }
  const double day = std::trunc(value);
  auto ms = static_cast<std::int64_t>(std::llround((day - value) * kMsPerDay));
  // Here the fraction is rounded alone, so a full day's worth is held at the last millisecond
  // instead of carried. In the plain case -1.25 gives day -1 and 21600000 ms, 06:00.
  if (ms >= kMsPerDayInt) ms = kMsPerDayInt - 1;
  return {static_cast<std::int64_t>(day), ms};
}

// The reverse of SplitValue: below zero the time is subtracted, so day -1 with 21600000 ms is
// -1.25.
DateTime Combine(std::int64_t day, std::int64_t ms) noexcept {
  const double frac = static_cast<double>(ms) / kMsPerDay;
  return day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac;
}

}  // namespace

int DaysInMonth(int year, int month) noexcept {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) noexcept {
  // A month outside 1..12 has 0 days, so no day passes for it.
  return year >= kMinYear && year <= kMaxYear && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int millisecond) noexcept {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         millisecond >= 0 && millisecond < 1000;
}

std::int32_t DaySerialOf(int year, int month, int day) noexcept {
  return static_cast<std::int32_t>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
      kUnixEpochSerial);
}

DateTime EncodeDate(int year, int month, int day) noexcept {
  if (!IsValidDate(year, month, day)) return 0;
  return static_cast<DateTime>(DaySerialOf(year, month, day));
}

DateTime EncodeTime(int hour, int minute, int second, int millisecond) noexcept {
  // Midnight also encodes as 0; a caller that must tell it from a bad time needs IsValidTime.
  if (!IsValidTime(hour, minute, second, millisecond)) return 0;
  const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<double>(ms) / kMsPerDay;
}

DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                        int millisecond) noexcept {
  if (!IsValidDate(year, month, day) || !IsValidTime(hour, minute, second, millisecond)) return 0;
  const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return Combine(DaySerialOf(year, month, day), ms);
}

DateTimeParts Decode(DateTime value) noexcept {
  const Split s = SplitValue(value);
  DateTimeParts p;
  p.date = CivilFromDays(s.day - kUnixEpochSerial);
  std::int64_t ms = s.ms;
  p.time.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  p.time.second = static_cast<int>(ms % 60);
  ms /= 60;
  p.time.minute = static_cast<int>(ms % 60);
  p.time.hour = static_cast<int>(ms / 60);
  return p;
}

std::int32_t WholeDays(DateTime value) noexcept {
  return static_cast<std::int32_t>(SplitValue(value).day);
}

DateTime TimeOf(DateTime value) noexcept {
  return static_cast<double>(SplitValue(value).ms) / kMsPerDay;
}

int DayOfWeek(DateTime value) noexcept {
  const std::int64_t serial = WholeDays(value);
  // Serial 0 was a Saturday: (-1 % 7 + 7) % 7 + 1 = 7. Adding 7 keeps the remainder from being
  // negative for early serials.
  return static_cast<int>(((serial - 1) % 7 + 7) % 7) + 1;
}

int IsoDayOfWeek(DateTime value) noexcept {
  const int dow = DayOfWeek(value);
  return dow == 1 ? 7 : dow - 1;
}

int DayOfYear(DateTime value) noexcept {
  const Date d = DecodeDate(value);
  return WholeDays(value) - DaySerialOf(d.year, 1, 1) + 1;
}

int IsoWeekOfYear(DateTime value, int* iso_year) noexcept {
  const std::int32_t serial = WholeDays(value);
  // A week belongs to the year that holds its Thursday. For Friday 1 January 2021 that is 31
  // December 2020, so the ISO year is 2020 and the week 365 / 7 + 1 = 53.
  const std::int32_t thursday = serial - IsoDayOfWeek(value) + 4;
  const Date td = CivilFromDays(thursday - kUnixEpochSerial);
  if (iso_year != nullptr) *iso_year = td.year;
  return (thursday - DaySerialOf(td.year, 1, 1)) / 7 + 1;
}

DateTime StartOfMonth(DateTime value) noexcept {
  const Date d = DecodeDate(value);
  return EncodeDate(d.year, d.month, 1);
}

DateTime EndOfMonth(DateTime value) noexcept {
  const Date d = DecodeDate(value);
  return EncodeDate(d.year, d.month, DaysInMonth(d.year, d.month));
}

DateTime StartOfYear(DateTime value) noexcept { return EncodeDate(DecodeDate(value).year, 1, 1); }
DateTime EndOfYear(DateTime value) noexcept { return EncodeDate(DecodeDate(value).year, 12, 31); }

DateTime IncMonth(DateTime value, int months) noexcept {
  const Split s = SplitValue(value);
  const Date d = CivilFromDays(s.day - kUnixEpochSerial);
  // Months are numbered in one line from year 0: 31 January 2023 plus 1 is 2023 * 12 + 0 + 1 =
  // 24277, which divides back to 2023, February, and the day is cut to 28.
  const std::int64_t index = static_cast<std::int64_t>(d.year) * 12 + (d.month - 1) + months;
  // Rounds down for a negative index, so the month below stays in 1..12 until the range check.
  const auto year = static_cast<int>(index >= 0 ? index / 12 : (index - 11) / 12);
  const int month = static_cast<int>(index - static_cast<std::int64_t>(year) * 12) + 1;
  if (year < kMinYear || year > kMaxYear) return 0;
  const int day = d.day > DaysInMonth(year, month) ? DaysInMonth(year, month) : d.day;
  return Combine(DaySerialOf(year, month, day), s.ms);
}

// 23:59:30 rounds to minute 1440 and so runs over into the next day by itself. For a negative day
// the minutes are subtracted: -1.25 gives -1440 - 360 = -1800, and FromWholeMinutes turns that
// back into -1.25.
std::int64_t ToWholeMinutes(DateTime value) noexcept {
  const Split s = SplitValue(value);
  const std::int64_t minute_of_day = (s.ms + 30000) / 60000;  // to the nearest minute
  return s.day * kMinutesPerDay + (s.day >= 0 ? minute_of_day : -minute_of_day);
}

DateTime FromWholeMinutes(std::int64_t minutes) noexcept {
  if (minutes >= 0) {
    return Combine(minutes / kMinutesPerDay, (minutes % kMinutesPerDay) * 60000);
  }
  // Negative serials keep the time as a positive distance from the day's start.
  const std::int64_t day = minutes / kMinutesPerDay;  // toward zero
  return Combine(day, -(minutes % kMinutesPerDay) * 60000);
}

DateTime FromUnixSeconds(std::int64_t seconds) noexcept {
  return static_cast<double>(seconds) / static_cast<double>(kSecondsPerDay) + kUnixEpochSerial;
}

std::int64_t ToUnixSeconds(DateTime value) noexcept {
  // Rounding takes off the small error of the division in FromUnixSeconds: 43200 seconds become
  // 25569.5 and come back as 43200.
  return std::llround((value - kUnixEpochSerial) * static_cast<double>(kSecondsPerDay));
}

}  // namespace orv::dt
