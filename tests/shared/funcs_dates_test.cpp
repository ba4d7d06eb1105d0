#include "shared/funcs_dates.h"

#include <gtest/gtest.h>

#include "platform/datetime/format.h"

namespace orv::shared {
namespace {

using dt::DateTime;
using dt::EncodeDate;

std::string Show(DateTime v) { return dt::FormatDateTime("yyyy-mm-dd hh:nn", v); }

struct PeriodCase {
  const char* name;
  DateTime want_from;
  DateTime want_to;
  DateTime last_log = EncodeDate(2024, 2, 20);  // a Tuesday
};

TEST(GetPeriodDates, NamedPeriods) {
  const DateTime today = dt::EncodeDateTime(2024, 3, 13, 15, 30, 0);  // a Wednesday
  const DateTime first_log = EncodeDate(2023, 11, 5);                 // a Sunday
  // The range shown when the period is chosen, with a time of day to see it cut.
  const DateTime shown_from = dt::EncodeDateTime(2024, 1, 10, 8, 0, 0);
  const DateTime shown_to = dt::EncodeDateTime(2024, 1, 20, 18, 0, 0);  // a Saturday
  const PeriodCase cases[] = {
      {"complete log", first_log, EncodeDate(2024, 2, 20)},
      {"today", EncodeDate(2024, 3, 13), EncodeDate(2024, 3, 13)},
      {"yesterday", EncodeDate(2024, 3, 12), EncodeDate(2024, 3, 12)},
      {"this week", EncodeDate(2024, 3, 10), EncodeDate(2024, 3, 16)},
      {"This Week", EncodeDate(2024, 3, 10), EncodeDate(2024, 3, 16)},
      {"previous week", EncodeDate(2024, 1, 7), EncodeDate(2024, 1, 13)},
      {"this month", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31)},
      // The log ends before this month: from = to = the last date of the log.
      {"this month to date", EncodeDate(2024, 2, 20), EncodeDate(2024, 2, 20)},
      {"this month to date", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 10),
       dt::EncodeDateTime(2024, 3, 10, 23, 0, 0)},
      {"this month to date", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31),
       EncodeDate(2024, 4, 2)},
      {"this year", EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31)},
      {"first day of log", first_log, first_log},
      {"first week of log", first_log, EncodeDate(2023, 11, 11)},
      {"first month of log", EncodeDate(2023, 11, 1), EncodeDate(2023, 11, 30)},
      {"first year of log", EncodeDate(2023, 1, 1), EncodeDate(2023, 12, 31)},
      {"last day of log", EncodeDate(2024, 2, 20), EncodeDate(2024, 2, 20)},
      {"last week of log", EncodeDate(2024, 2, 18), EncodeDate(2024, 2, 24)},
      // A log ending on a Saturday or a Sunday: the Sunday-to-Saturday week that holds it.
      {"last week of log", EncodeDate(2024, 2, 18), EncodeDate(2024, 2, 24),
       EncodeDate(2024, 2, 24)},
      {"last week of log", EncodeDate(2024, 2, 25), EncodeDate(2024, 3, 2),
       EncodeDate(2024, 2, 25)},
      {"last month of log", EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
      {"last year of log", EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31)},
      {"previous day", EncodeDate(2024, 1, 9), EncodeDate(2024, 1, 9)},
      {"next day", EncodeDate(2024, 1, 21), EncodeDate(2024, 1, 21)},
      {"last month", EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
      {"previous month", EncodeDate(2023, 12, 1), EncodeDate(2023, 12, 31)},
      {"next month", EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
      {"previous year", EncodeDate(2023, 1, 1), EncodeDate(2023, 12, 31)},
      {"next week", EncodeDate(2024, 1, 17), EncodeDate(2024, 1, 27)},
      {"next year", EncodeDate(2025, 1, 10), EncodeDate(2025, 1, 20)},
      {"specify period", EncodeDate(2024, 1, 10), EncodeDate(2024, 1, 20)},
      {"fortnight", EncodeDate(2024, 1, 10), EncodeDate(2024, 1, 20)},
      {"", EncodeDate(2024, 1, 10), EncodeDate(2024, 1, 20)},
  };
  for (const PeriodCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / last log " + Show(c.last_log));
    DateTime from = shown_from, to = shown_to;
    GetPeriodDates(c.name, from, to, c.last_log, first_log, today);
    EXPECT_EQ(Show(from), Show(c.want_from));
    EXPECT_EQ(Show(to), Show(c.want_to));
  }
}

TEST(GetPeriodDates, MonthStepsAcrossTheYearAndShortMonths) {
  const DateTime today = EncodeDate(2024, 1, 15);
  DateTime from = EncodeDate(2024, 1, 31), to = EncodeDate(2024, 3, 31);
  GetPeriodDates("previous month", from, to, 0, 0, today);
  EXPECT_EQ(Show(from), Show(EncodeDate(2023, 12, 1)));
  EXPECT_EQ(Show(to), Show(EncodeDate(2024, 2, 29)));
  GetPeriodDates("last month", from, to, 0, 0, today);
  EXPECT_EQ(Show(from), Show(EncodeDate(2023, 12, 1)));
  EXPECT_EQ(Show(to), Show(EncodeDate(2023, 12, 31)));
  from = EncodeDate(2024, 2, 29), to = EncodeDate(2024, 2, 29);
  GetPeriodDates("next year", from, to, 0, 0, today);
  EXPECT_EQ(Show(from), Show(EncodeDate(2025, 2, 28)));
  // A step off the calendar keeps what was there.
  from = EncodeDate(9999, 12, 20), to = EncodeDate(9999, 12, 31);
  GetPeriodDates("next month", from, to, 0, 0, today);
  EXPECT_EQ(Show(from), Show(EncodeDate(9999, 12, 20)));
  GetPeriodDates("next week", from, to, 0, 0, today);
  EXPECT_EQ(Show(to), Show(EncodeDate(9999, 12, 31)));
}

TEST(DateTexts, NamesAndScheduleTexts) {
  EXPECT_EQ(DayName(EncodeDate(2024, 3, 10)), "Sunday");
  EXPECT_EQ(DayName(EncodeDate(2024, 3, 16)), "Saturday");
  EXPECT_EQ(MonthAbbrev(1), "jan");
  EXPECT_EQ(MonthAbbrev(12), "dec");
  EXPECT_EQ(MonthAbbrev(0), "");
  EXPECT_EQ(MonthAbbrev(13), "");
  EXPECT_EQ(FormatDateMinutes(dt::EncodeDateTime(2024, 3, 4, 21, 5, 59)), "2024/03/04 21:05");
  EXPECT_EQ(FormatDateMinutes(dt::EncodeDateTime(2024, 3, 4, 0, 0, 0)), "2024/03/04 00:00");
}

TEST(DateTexts, ParseDateTimeTextByPosition) {
  const struct {
    const char* text;
    DateTime want;
  } cases[] = {
      {"2024/03/04 21:05", dt::EncodeDateTime(2024, 3, 4, 21, 5, 0)},
      {"2024-03-04T21:05:59", dt::EncodeDateTime(2024, 3, 4, 21, 5, 0)},  // seconds are 0
      {"2024/03/04", EncodeDate(2024, 3, 4)},                             // no time: midnight
      {"2024/03/04 xx:05", dt::EncodeDateTime(2024, 3, 4, 0, 5, 0)},      // no number: 0
      {"2024/ 3/ 4  9: 5", dt::EncodeDateTime(2024, 3, 4, 9, 5, 0)},
      {"2024/02/30 10:00", 0},  // no such day
      {"2024/13/01 10:00", 0},
      {"2024/03/04 24:00", 0},
      {"2024/03/04 10:60", 0},
      {"abcd/ef/gh ij:kl", 0},
      {"", 0},
      {"2024", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDateTimeText(c.text), c.want);
  }
  // Round trip of the schedule form.
  for (DateTime v :
       {dt::EncodeDateTime(2024, 2, 29, 23, 59, 0), dt::EncodeDateTime(1999, 1, 1, 0, 0, 0)})
    EXPECT_EQ(ParseDateTimeText(FormatDateMinutes(v)), v);
}

struct MacroCase {
  const char* name;
  std::string templ;
  std::string site;
  DateTime now;
  std::string want;
};

TEST(ExpandNameMacros, Cases) {
  const DateTime march1 = dt::EncodeDateTime(2024, 3, 1, 10, 0, 0);  // leap year, ISO week 9
  const DateTime march15 = dt::EncodeDateTime(2024, 3, 15, 10, 0, 0);
  const std::string long_tail(250, 'a');
  const std::string longer_tail(350, 'b');
  const MacroCase cases[] = {
      {"day back over a leap day", "%date-1%%dd%%mm%%yyyy%.htm", "", march1, "29022024.htm"},
      {"day back, any case", "%DATE-1%%dd%", "", march1, "29"},
      {"days on", "%date+10%%dd%-%mm%", "", march1, "11-03"},
      {"back and on", "%date-1%%date+2%%dd%", "", march1, "02"},
      {"number trimmed", "%date- 2 %%dd%", "", march1, "28"},
      {"no number is 0", "%date-abc%%dd%", "", march1, "01"},
      {"no closing percent", "x%date-5", "", march1, "x5"},
      {"month lower", "%mon%", "", march1, "mar"},
      {"month first capital", "%Mon%", "", march1, "Mar"},
      {"month first and third capital", "%MoN%", "", march1, "MaR"},
      {"month all capitals", "%MON%", "", march1, "MAR"},
      {"day macro in capitals stays", "%DD%%Mm%", "", march1, "%DD%%Mm%"},
      {"site any case", "%SITE%_%site%.htm", "Shop", march1, "Shop_Shop.htm"},
      {"site name holding the macro", "%site%.htm", "a%site%b", march1, "a%site%b.htm"},
      {"years", "%yy%-%yyyy%", "", march1, "24-2024"},
      {"weeks", "%wy%|%ww%|%wm%", "", march15, "11|11|3"},
      {"week of month at the start", "%wm%", "", march1, "1"},
      {"ISO week at new year", "%wy%", "", dt::EncodeDate(2024, 12, 30), "1"},
      {"every macro twice", "%dd%%dd%%mm%%mm%", "", march15, "15150303"},
      {"plain text", "report.htm", "Shop", march1, "report.htm"},
      {"tail after site cut at 200", std::string("%site%").append(long_tail), "S", march1,
       std::string("S").append(long_tail, 0, 200)},
      {"tail after a shift cut at 300", std::string("%date-0%").append(longer_tail), "", march1,
       longer_tail.substr(0, 300)},
  };
  for (const MacroCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExpandNameMacros(c.templ, c.site, c.now), c.want);
  }
}

}  // namespace
}  // namespace orv::shared
