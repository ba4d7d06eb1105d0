#pragma once
// English day and month names, fixed (never taken from the machine's locale).

#include <string_view>

namespace orv::dt {

// day_of_week 1 = Sunday .. 7 = Saturday; an empty view outside that range.
std::string_view LongDayName(int day_of_week) noexcept;   // "Sunday"
std::string_view ShortDayName(int day_of_week) noexcept;  // "Sun"
// month 1..12; an empty view outside that range.
std::string_view LongMonthName(int month) noexcept;   // "January"
std::string_view ShortMonthName(int month) noexcept;  // "Jan"

// The month named by text, without regard to case: the full English name or its first three
// letters ("jan", "January"); 0 when it names no month. Allocation-free, for the log parser.
int MonthFromName(std::string_view text) noexcept;
// The same for day names (1 = Sunday); 0 when none.
int DayFromName(std::string_view text) noexcept;

}  // namespace orv::dt
