#include "platform/datetime/names.h"

#include "base/ascii.h"

namespace orv::dt {
namespace {

constexpr std::string_view kLongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
constexpr std::string_view kLongMonths[12] = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};

}  // namespace

std::string_view LongDayName(int day_of_week) noexcept {
  return day_of_week >= 1 && day_of_week <= 7 ? kLongDays[day_of_week - 1] : std::string_view();
}

std::string_view ShortDayName(int day_of_week) noexcept {
  return LongDayName(day_of_week).substr(0, 3);
}

std::string_view LongMonthName(int month) noexcept {
  return month >= 1 && month <= 12 ? kLongMonths[month - 1] : std::string_view();
}

std::string_view ShortMonthName(int month) noexcept { return LongMonthName(month).substr(0, 3); }

int MonthFromName(std::string_view text) noexcept {
  if (text.size() < 3) return 0;
  for (int m = 1; m <= 12; ++m) {
    const std::string_view name = kLongMonths[m - 1];
    if (text.size() == 3 ? ascii::EqualsIgnoreCase(text, name.substr(0, 3))
                         : ascii::EqualsIgnoreCase(text, name))
      return m;
  }
  return 0;
}

int DayFromName(std::string_view text) noexcept {
  if (text.size() < 3) return 0;
  for (int d = 1; d <= 7; ++d) {
    const std::string_view name = kLongDays[d - 1];
    if (text.size() == 3 ? ascii::EqualsIgnoreCase(text, name.substr(0, 3))
                         : ascii::EqualsIgnoreCase(text, name))
      return d;
  }
  return 0;
}

}  // namespace orv::dt
