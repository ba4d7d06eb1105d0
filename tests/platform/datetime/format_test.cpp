/*
 * Checks date text in both directions: writing by a pattern, reading back by the same pattern,
 * eight-digit Xbase dates, and free-form dates whose part order the caller gives. Two sample
 * moments, one in the evening and one just past midnight, feed the pattern table and the round
 * trip, so 12-hour text is tried on both sides of noon. The readers answer 0.0 for text they
 * cannot use.
 */
#include "platform/datetime/format.h"

#include <gtest/gtest.h>

namespace orv::dt {
namespace {

// Must stay above kFormats, which copies both moments at start-up: globals of one file are
// initialised from top to bottom. The 7 ms are there for the zzz token.
const DateTime kEvening = EncodeDateTime(2024, 3, 4, 21, 5, 3, 7);   // a Monday
const DateTime kMorning = EncodeDateTime(2009, 11, 22, 0, 7, 9, 0);  // a Sunday, just past midnight

struct FormatCase {
  // The shared formats arrive through data(), which carries no length, so they must end in a null
  // character.
  const char* format;
  DateTime value;
  const char* expected;
};

// A single letter writes no leading zero and a doubled one does: 21:05:03 is 21:5:3 by h:n:s. An
// AM/PM mark changes the hour written before it, 21 to 09, so the whole pattern has to be known
// before the hour is written.
const FormatCase kFormats[] = {
    {kRegistryTimeFormat.data(), kEvening, "Monday, March 4, 2024,  at  09:05:03 PM"},
    {kRegistryTimeFormat.data(), kMorning, "Sunday, November 22, 2009,  at  12:07:09 AM"},
    {kRegistryMinuteFormat.data(), kEvening, "Monday, March 4, 2024,  at  09:05 PM"},
    {kScheduleFormat.data(), kEvening, "2024/03/04 21:05"},
    {kErrorStampFormat.data(), kEvening, "04 Mar 2024 09:05 PM"},
    {kDayLogNameFormat.data(), kEvening, "2024_03_04"},
    {kDayLogTimeFormat.data(), kMorning, "12:07:09AM"},
    {"ddd mmm d yyyy  hh:mm:ss AM/PM", kEvening, "Mon Mar 4 2024  09:05:03 PM"},
    {"dddd, mmmm d, yyyy hh:mm AM/PM", kMorning, "Sunday, November 22, 2009 12:07 AM"},
    {"ddddd hh:mm:ss", kEvening, "3/4/2024 21:05:03"},
    {"dddddd", kEvening, "Monday, March 4, 2024"},
    {"mm/dd/yyyy hh:mm", kEvening, "03/04/2024 21:05"},
    {"yyyymmdd", kEvening, "20240304"},
    {"yy-m-d h:n:s.zzz", kEvening, "24-3-4 21:5:3.007"},
    {"h:mm am/pm", kEvening, "9:05 pm"},
    {"h:mm a/p", kMorning, "12:07 a"},
    {"hh ampm", kEvening, "09 PM"},
    {"c", kEvening, "3/4/2024 9:05:03 PM"},
    {"c", EncodeDate(2024, 3, 4), "3/4/2024"},
    {"t|tt", kEvening, "9:05 PM|9:05:03 PM"},
    {"'mm' \"dd\" mm", kEvening, "mm dd 03"},  // quoted letters are text
    {"hh:mm mm", kEvening, "21:05 03"},        // m is minutes only right after the hour
    {"MMMM DD", kEvening, "March 04"},         // letters are tokens in either case
};

TEST(DateTimeFormat, WritesTheSystemsFormats) {
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatDateTime(c.format, c.value), c.expected);
  }
}

TEST(DateTimeFormat, ReadsBackWhatItWrites) {
  // The last format has no separators, so its numbers can be told apart by token width alone:
  // 20240304210503 is 2024, 03, 04, 21, 05, 03.
  const char* formats[] = {kRegistryTimeFormat.data(),
                           kScheduleFormat.data(),
                           kErrorStampFormat.data(),
                           "ddd mmm d yyyy  hh:mm:ss AM/PM",
                           "dd/mm/yyyy hh:nn:ss.zzz",
                           "mmmm d, yyyy",
                           "c",
                           "yyyymmddhhnnss"};
  const DateTime values[] = {kEvening, kMorning, EncodeDateTime(2000, 2, 29, 12, 0, 0),
                             EncodeDateTime(1999, 12, 31, 23, 59, 59)};
  for (const char* f : formats) {
    for (DateTime v : values) {
      SCOPED_TRACE(std::string(f) + " / " + FormatDateTime(f, v));
      const std::string text = FormatDateTime(f, v);
      const DateTime back = ParseDateTime(text, f);
      // Text is compared with text because a format may leave parts out: "mmmm d, yyyy" loses the
      // time, so back differs from v although both print alike.
      EXPECT_EQ(FormatDateTime(f, back), text);
      EXPECT_NE(back, 0.0);
    }
  }
}

// The pattern must use up the whole text, and the text the whole pattern. With a PM mark the hour
// 13 is refused, not read as 1 PM.
TEST(DateTimeFormat, TextThatDoesNotMatchGivesNoDate) {
  const struct {
    const char* text;
    const char* format;
  } bad[] = {
      {"2024/02/30 10:00", "yyyy/mm/dd hh:nn"},  // no such day
      {"2024/03/04 25:00", "yyyy/mm/dd hh:nn"},  // no such hour
      {"2024-03-04 10:00", "yyyy/mm/dd hh:nn"},  // wrong separator
      {"2024/03/04", "yyyy/mm/dd hh:nn"},        // text ends early
      {"2024/03/04 10:00 trailing", "yyyy/mm/dd hh:nn"},
      {"Monday, Marc 4, 2024,  at  09:05:03 PM", kRegistryTimeFormat.data()},
      {"Monday, March 4, 2024,  at  13:05:03 PM", kRegistryTimeFormat.data()},
      {"", "yyyy/mm/dd"},
      {"garbage", "c"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    EXPECT_EQ(ParseDateTime(b.text, b.format), 0.0);
  }
}

TEST(DateTimeFormat, XbaseDates) {
  EXPECT_EQ(FormatXbaseDate(kEvening), "20240304");
  // Day 0 is written as blank and blank text reads as 0, so an empty date field stays empty both
  // ways.
  EXPECT_EQ(FormatXbaseDate(0), "");
  EXPECT_EQ(ParseXbaseDate("20240304"), EncodeDate(2024, 3, 4));
  EXPECT_EQ(ParseXbaseDate(" 20240304 "), EncodeDate(2024, 3, 4));
  // After trimming there must be exactly eight digits that form a real day. "2024O304" has a
  // letter O in it.
  for (const char* bad : {"", "        ", "2024034", "20240230", "2024O304", "202403041"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseXbaseDate(bad), 0.0);
  }
}

TEST(DateTimeFormat, FreeFormDates) {
  // The given order is kept even when another would fit: 13/04/2024 read month first is no date.
  // Two-digit years fall in either century, 24 as 2024 and 99 as 1999, and a month name is taken
  // in the month's place but not in the day's.
  const struct {
    const char* text;
    DateOrder order;
    DateTime expected;
  } cases[] = {
      {"03/04/2024", DateOrder::kMonthDayYear, EncodeDate(2024, 3, 4)},
      {"3/4/24", DateOrder::kMonthDayYear, EncodeDate(2024, 3, 4)},
      {"4.3.99", DateOrder::kDayMonthYear, EncodeDate(1999, 3, 4)},
      {"10/Oct/2000", DateOrder::kDayMonthYear, EncodeDate(2000, 10, 10)},
      {"2024-03-04 21:05:03", DateOrder::kYearMonthDay, EncodeDateTime(2024, 3, 4, 21, 5, 3)},
      {"2024-03-04T21:05", DateOrder::kYearMonthDay, EncodeDateTime(2024, 3, 4, 21, 5, 0)},
      {"3/4/2024 9:05:03 PM", DateOrder::kMonthDayYear, EncodeDateTime(2024, 3, 4, 21, 5, 3)},
      {"3/4/2024 12:00:00 AM", DateOrder::kMonthDayYear, EncodeDate(2024, 3, 4)},
      {"13/04/2024", DateOrder::kMonthDayYear, 0},
      {"03/04", DateOrder::kMonthDayYear, 0},
      {"3/4/2024 13:00 PM", DateOrder::kMonthDayYear, 0},
      {"3/4/2024 10:61", DateOrder::kMonthDayYear, 0},
      {"3/4/2024 x", DateOrder::kMonthDayYear, 0},
      {"Mar/Apr/2024", DateOrder::kMonthDayYear, 0},
      {"", DateOrder::kYearMonthDay, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDate(c.text, c.order), c.expected);
  }
}

}  // namespace
}  // namespace orv::dt
