/*
 * Checks date arithmetic on day serials: a DateTime counts days from 30 December 1899, with the
 * time of day as its fraction. Most tests encode calendar parts, run one operation and decode the
 * result, so encoder and decoder check each other, while the table of known days ties both to
 * fixed numbers. Invalid parts and steps out of range give 0.0, the same value as day 0.
 */
#include "platform/datetime/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

#include "platform/datetime/clock.h"
#include "platform/datetime/names.h"

namespace orv::dt {
namespace {

struct DateCase {
  int y, m, d;
  std::int32_t serial;
  int dow;  // 1 = Sunday
  int iso_week;
  // The year that owns the ISO week, which can differ from y: 31 December 2007 lies in week 1 of
  // 2008.
  int iso_year;
};

// Serials and weekdays of well-known days; ISO weeks around New Year are the tricky ones.
const DateCase kDates[] = {
    {1899, 12, 30, 0, 7, 52, 1899},       {1899, 12, 31, 1, 1, 52, 1899},
    {1900, 1, 1, 2, 2, 1, 1900},          {1900, 3, 1, 61, 5, 9, 1900},
    {1970, 1, 1, 25569, 5, 1, 1970},      {2000, 2, 29, 36585, 3, 9, 2000},
    {2004, 12, 31, 38352, 6, 53, 2004},   {2005, 1, 2, 38354, 1, 53, 2004},
    {2007, 12, 31, 39447, 2, 1, 2008},    {2008, 12, 29, 39811, 2, 1, 2009},
    {2010, 1, 3, 40181, 1, 53, 2009},     {2024, 3, 1, 45352, 6, 9, 2024},
    {2024, 12, 30, 45656, 2, 1, 2025},    {1, 1, 1, -693593, 2, 1, 1},
    {9999, 12, 31, 2958465, 6, 52, 9999},
};

TEST(DateTime, EncodesAndDecodesKnownDays) {
  for (const DateCase& c : kDates) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    const DateTime v = EncodeDate(c.y, c.m, c.d);
    EXPECT_EQ(v, c.serial);
    EXPECT_EQ(DaySerialOf(c.y, c.m, c.d), c.serial);
    EXPECT_EQ(DecodeDate(v), (Date{c.y, c.m, c.d}));
    EXPECT_EQ(DayOfWeek(v), c.dow);
    // No case expects year 0, so a call that leaves iso_year unset fails.
    int iso_year = 0;
    EXPECT_EQ(IsoWeekOfYear(v, &iso_year), c.iso_week);
    EXPECT_EQ(iso_year, c.iso_year);
  }
}

// Each row has one wrong part, so a failure points at one check. Nothing is carried over: 24:00 is
// not taken as the next midnight.
TEST(DateTime, InvalidPartsGiveNoDate) {
  const struct {
    int y, m, d, h, mi, s;
  } bad[] = {{2023, 2, 29, 0, 0, 0}, {2024, 13, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},
             {2024, 4, 31, 0, 0, 0}, {0, 1, 1, 0, 0, 0},     {10000, 1, 1, 0, 0, 0},
             {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, 60},
             {1900, 2, 29, 0, 0, 0}};
  for (const auto& b : bad) {
    SCOPED_TRACE(std::to_string(b.y) + "/" + std::to_string(b.m) + "/" + std::to_string(b.d) + " " +
                 std::to_string(b.h) + ":" + std::to_string(b.mi));
    EXPECT_EQ(EncodeDateTime(b.y, b.m, b.d, b.h, b.mi, b.s), 0.0);
  }
  EXPECT_EQ(EncodeDate(2000, 2, 29), 36585);  // 2000 is a leap year, 1900 is not
}

TEST(DateTime, TimeOfDayRoundTripsToTheMillisecond) {
  // 3723004 is 01:02:03.004, four different parts, so swapped fields would show.
  for (int ms_of_day : {0, 1, 999, 43200000, 86399999, 3723004}) {
    SCOPED_TRACE(ms_of_day);
    const Time t{ms_of_day / 3600000, ms_of_day / 60000 % 60, ms_of_day / 1000 % 60,
                 ms_of_day % 1000};
    const DateTime v = EncodeDateTime(2024, 3, 4, t.hour, t.minute, t.second, t.millisecond);
    const DateTimeParts p = Decode(v);
    EXPECT_EQ(p.date, (Date{2024, 3, 4}));
    EXPECT_EQ(p.time, t);
  }
}

TEST(DateTime, AHairBeforeMidnightDecodesAsTheNextDayConsistently) {
  // 1e-10 of a day is about 0.009 ms, which rounds up to midnight. Date and time must come from
  // the same rounded value: a truncated date beside a rounded time would give 4 March 00:00, a
  // whole day early.
  const DateTime v = EncodeDate(2024, 3, 4) + 1.0 - 1e-10;
  EXPECT_EQ(Decode(v), (DateTimeParts{{2024, 3, 5}, {0, 0, 0, 0}}));
  EXPECT_EQ(WholeDays(v), EncodeDate(2024, 3, 5));
  EXPECT_EQ(TimeOf(v), 0.0);
}

// A value is rounded to the nearest millisecond, a half away from zero, also a hair either side
// of the half (0.49999999999999994 ms stays 0) and past the range where every double is whole.
TEST(DateTime, ValuesRoundToTheNearestMillisecondAsLlroundDoes) {
  constexpr double kMsPerDayD = 86400000.0;
  // 4503599627370497 is 2^52 + 1, where doubles are 1 apart. Adding 0.5 there ties and goes to the
  // even neighbour, so rounding by floor(x + 0.5) would be off by one.
  for (const double half : {0.5, 1.5, 999.5, 3723004.5, 86399999.5, 45355.0 * kMsPerDayD + 0.5,
                            4503599627370495.5, 4503599627370497.0, 9007199254740993.0})
    for (const double ms : {std::nextafter(half, 0.0), half, std::nextafter(half, 1e300)}) {
      const DateTime v = ms / kMsPerDayD;
      // Taken from v and not from ms, because dividing and multiplying back may land on a
      // neighbouring double.
      const std::int64_t want = std::llround(v * kMsPerDayD);
      SCOPED_TRACE(testing::Message() << std::setprecision(17) << ms);
      EXPECT_EQ(WholeDays(v), want / 86400000);
      EXPECT_EQ(Decode(v).time.millisecond, want % 86400000 % 1000);
      EXPECT_EQ(TimeOf(v), static_cast<double>(want % 86400000) / kMsPerDayD);
      EXPECT_EQ(RoundToWhole(ms), std::llround(ms));
      EXPECT_EQ(RoundToWhole(-ms), std::llround(-ms));
    }
  // Adding 0.5 to this double gives exactly 1.0, so floor(x + 0.5) would make it 1 ms.
  EXPECT_EQ(WholeDays(0.49999999999999994 / 86400000.0), 0);
  EXPECT_EQ(Decode(0.49999999999999994 / 86400000.0).time.millisecond, 0);
}

// The whole part is cut towards zero and the fraction read without its sign: -1.25 is day -1, 29
// December, at 06:00. Flooring would give 28 December at 18:00. Within such a day a later time is
// therefore a smaller number.
TEST(DateTime, NegativeValuesKeepTheTimeAsAPositiveFraction) {
  EXPECT_EQ(Decode(-1.25), (DateTimeParts{{1899, 12, 29}, {6, 0, 0, 0}}));
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0), -1.25);
}

TEST(DateTime, MonthAndYearSteps) {
  // A day that the target month lacks becomes that month's last day, and the time of day is kept.
  // The -29 case crosses two year ends: May 2024 less 24 months is May 2022, less 5 more is
  // December 2021.
  const struct {
    Date from;
    int months;
    Date to;
  } cases[] = {{{2024, 1, 31}, 1, {2024, 2, 29}},   {{2023, 1, 31}, 1, {2023, 2, 28}},
               {{2024, 3, 31}, -1, {2024, 2, 29}},  {{2024, 12, 15}, 1, {2025, 1, 15}},
               {{2024, 1, 15}, -1, {2023, 12, 15}}, {{2024, 2, 29}, 12, {2025, 2, 28}},
               {{2024, 5, 10}, -29, {2021, 12, 10}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.months);
    const DateTime from = EncodeDateTime(c.from.year, c.from.month, c.from.day, 13, 30, 0);
    const DateTimeParts p = Decode(IncMonth(from, c.months));
    EXPECT_EQ(p.date, c.to);
    EXPECT_EQ(p.time, (Time{13, 30, 0, 0}));
  }
  EXPECT_EQ(IncMonth(EncodeDate(9999, 12, 1), 1), 0.0);
  const DateTime mid = EncodeDateTime(2024, 2, 10, 8, 0, 0);
  EXPECT_EQ(StartOfMonth(mid), EncodeDate(2024, 2, 1));
  // The end is midnight at the start of the last day, not the last moment of the month.
  EXPECT_EQ(EndOfMonth(mid), EncodeDate(2024, 2, 29));
  EXPECT_EQ(StartOfYear(mid), EncodeDate(2024, 1, 1));
  EXPECT_EQ(EndOfYear(mid), EncodeDate(2024, 12, 31));
  EXPECT_EQ(DayOfYear(EncodeDate(2024, 12, 31)), 366);
}

TEST(DateTime, WholeMinuteArithmeticDoesNotDrift) {
  // Adding 15 minutes 4 * 24 * 365 times as fractions of a day drifts; whole minutes do not.
  DateTime v = EncodeDateTime(2024, 1, 1, 0, 0, 0);
  // The steps make 365 days, and 2024 has 366, so the sum ends on 31 December.
  for (int i = 0; i < 4 * 24 * 365; ++i) v = AddMinutes(v, 15);
  EXPECT_EQ(Decode(v), (DateTimeParts{{2024, 12, 31}, {0, 0, 0, 0}}));
  EXPECT_EQ(ToWholeMinutes(EncodeDateTime(2024, 1, 1, 10, 0, 29)),
            ToWholeMinutes(EncodeDateTime(2024, 1, 1, 10, 0, 0)));
  EXPECT_EQ(ToWholeMinutes(EncodeDateTime(2024, 1, 1, 10, 0, 30)),
            ToWholeMinutes(EncodeDateTime(2024, 1, 1, 10, 1, 0)));
  // Negative values must survive the trip through minutes with their unsigned fraction intact.
  EXPECT_EQ(FromWholeMinutes(ToWholeMinutes(-1.25)), -1.25);
}

TEST(DateTime, UnixTimeConversion) {
  EXPECT_EQ(FromUnixSeconds(0), kUnixEpochSerial);
  // 01:46:40 has no exact binary fraction of a day, so the seconds must be rounded, not cut.
  EXPECT_EQ(ToUnixSeconds(EncodeDateTime(2001, 9, 9, 1, 46, 40)), 1000000000);
  EXPECT_EQ(Decode(FromUnixSeconds(1000000000)), (DateTimeParts{{2001, 9, 9}, {1, 46, 40, 0}}));
}

TEST(DateTime, NamesAreEnglishAndFixed) {
  EXPECT_EQ(LongDayName(1), "Sunday");
  EXPECT_EQ(ShortDayName(7), "Sat");
  EXPECT_EQ(LongMonthName(9), "September");
  EXPECT_EQ(ShortMonthName(12), "Dec");
  EXPECT_EQ(LongMonthName(0), "");
  EXPECT_EQ(ShortDayName(8), "");
  // A name matches in its three-letter or its full form, in either case. Forms between or beyond,
  // such as "Sept" and "Decembers", give 0.
  const struct {
    const char* text;
    int month;
  } months[] = {{"jan", 1},  {"JAN", 1}, {"January", 1}, {"sep", 9},  {"september", 9},
                {"Sept", 0}, {"ja", 0},  {"", 0},        {"Janu", 0}, {"Decembers", 0}};
  for (const auto& m : months) {
    SCOPED_TRACE(m.text);
    EXPECT_EQ(MonthFromName(m.text), m.month);
  }
  EXPECT_EQ(DayFromName("thu"), 5);
  EXPECT_EQ(DayFromName("Thursday"), 5);
  EXPECT_EQ(DayFromName("Thurs"), 0);
}

TEST(DateTime, FixedClockGivesItsMoment) {
  FixedClock clock(EncodeDateTime(2024, 3, 1, 9, 30, 0));
  EXPECT_EQ(clock.Today(), EncodeDate(2024, 3, 1));
  const DateTime now = Now();
  EXPECT_GT(now, EncodeDate(2020, 1, 1));  // the machine clock is plausible
}

}  // namespace
}  // namespace orv::dt
