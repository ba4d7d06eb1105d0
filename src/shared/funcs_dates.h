#pragma once
// Date ranges of named report periods, the date texts of the schedule table, day and month names,
// and the macros of output file names. Every routine that needs the current date takes it as an
// argument (from a dt::Clock), so results are reproducible.
//
// None of these routines fails: an invalid date text gives 0 ("no date"), an unknown period name
// leaves the range as it came in.

#include <string>
#include <string_view>

#include "platform/datetime/datetime.h"

namespace orv::shared {

// Turns a period name (compared in lower case) into a range. from / to come in as the range shown
// now and go out as the new range, both cut to whole days. first_log / last_log are the profile's
// FIRSTDATE and LASTDATE; today is the current date. Weeks run Sunday to Saturday. Names:
// "complete log", "today", "yesterday", "this week", "previous week", "this month",
// "this month to date", "this year", "first day/week/month/year of log",
// "last day/week/month/year of log", "previous day", "next day", "last month", "previous month",
// "next month", "previous year", "next week", "next year"; any other name ("specify period")
// keeps the incoming range. A step that would leave the calendar (years 1..9999) keeps the value
// computed before it.
void GetPeriodDates(std::string_view period, dt::DateTime& from, dt::DateTime& to,
                    dt::DateTime last_log, dt::DateTime first_log, dt::DateTime today);

// "Sunday" .. "Saturday".
std::string_view DayName(dt::DateTime date) noexcept;
// "jan" .. "dec" for 1..12; empty for any other number.
std::string_view MonthAbbrev(int month) noexcept;
// "yyyy/mm/dd hh:mm" (24-hour clock), the form of the schedule table's date texts.
std::string FormatDateMinutes(dt::DateTime value);
// Reads characters 1-4 (year), 6-7 (month), 9-10 (day), 12-13 (hour) and 15-16 (minute) of text,
// seconds 0; a part that is no number counts as 0. Result: the date-time, or 0 when the parts make
// no valid date and time.
dt::DateTime ParseDateTimeText(std::string_view text) noexcept;

// Expands the macros of an output file name, left to right, each macro until it no longer occurs:
//   %site% (any case)         the site name (inserted text is not scanned again)
//   %date-N% / %date+N%       (any case) removed; the working date (now) moves N days back / on;
//                             N trimmed, 0 when it is no number; a %date-/%date+ without a closing
//                             % loses only those six characters
//   %dd% %mm%                 day, month of the working date, two digits
//   %mon% (any case)          jan..dec, each letter upper case where the macro has M, O or N
//   %yy% %yyyy%               year, two / four digits
//   %wy% %ww%                 ISO week number, no leading zero
//   %wm%                      week of the month: (day - 1) div 7 + 1
// %dd% %mm% %yy% %yyyy% %wy% %ww% %wm% are found in lower case only. After each replacement the
// text behind the macro is kept up to 200 characters (300 after a date shift).
std::string ExpandNameMacros(std::string_view name_template, std::string_view site_name,
                             dt::DateTime now);

}  // namespace orv::shared
