#pragma once
// Date-time texts: formatting with the classic format-string language of this system's date
// routines, parsing by the same format strings, and the fixed texts the system stores.
//
// Format language (letters without regard to case unless noted):
//   d dd         day of month, 1..31 / two digits      ddd dddd   short / long day name
//   ddddd        short date (settings.short_date)      dddddd     long date (settings.long_date)
//   m mm         month 1..12 / two digits; right after an h or hh token: minutes instead
//   mmm mmmm     short / long month name               yy yyyy    two- / four-digit year
//   h hh         hour (12-hour clock when an am/pm token follows before the next h)
//   n nn         minutes                               s ss       seconds
//   z zzz        milliseconds                          t tt       short / long time
//   c            short date, then the long time when the time of day is not 0
//   AM/PM am/pm  "AM"/"PM" in the case written;        A/P a/p    "A"/"P"
//   ampm         settings.am / settings.pm
//   /  :         the date and time separators of the settings
//   "..." '...'  literal text; any other character is copied as it is.
// Names are English and fixed; nothing depends on the machine's locale.

#include <string>
#include <string_view>

#include "platform/datetime/datetime.h"

namespace orv::dt {

struct FormatSettings {
  std::string_view short_date = "m/d/yyyy";
  std::string_view long_date = "dddd, mmmm d, yyyy";
  std::string_view short_time = "h:mm AM/PM";
  std::string_view long_time = "h:mm:ss AM/PM";
  char date_separator = '/';
  char time_separator = ':';
  std::string_view am = "AM";
  std::string_view pm = "PM";
};

inline constexpr FormatSettings kEnglish{};

// The long date-time of the registry status channel, e.g.
// "Monday, March 4, 2024,  at  09:05:03 PM" (the quoted word at with its blanks, then the time).
inline constexpr std::string_view kRegistryTimeFormat =
    "dddd, mmmm d, yyyy, \" at \" hh:mm:ss AM/PM";
// The same to the minute (command-script headers).
inline constexpr std::string_view kRegistryMinuteFormat =
    "dddd, mmmm d, yyyy, \" at \" hh:mm AM/PM";
// Schedule texts: "2024/03/04 21:05".
inline constexpr std::string_view kScheduleFormat = "yyyy/mm/dd hh:nn";
// Error stamps of the profile table: "04 Mar 2024 09:05 PM".
inline constexpr std::string_view kErrorStampFormat = "dd mmm yyyy hh:mm AM/PM";
// Day-log file stem and line stamp: "2024_03_04", "09:05:03PM".
inline constexpr std::string_view kDayLogNameFormat = "yyyy_mm_dd";
inline constexpr std::string_view kDayLogTimeFormat = "hh:mm:ssAM/PM";

// The value written by format. Never fails; an unknown letter is copied as it is.
std::string FormatDateTime(std::string_view format, DateTime value,
                           const FormatSettings& settings = kEnglish);
// The same, appended to out (no allocation beyond out's growth).
void AppendDateTime(std::string& out, std::string_view format, DateTime value,
                    const FormatSettings& settings = kEnglish);

// Reads text written by format back. Day and month names match without regard to case (long or
// short form for either token), numbers take 1..2 digits (1..4 for yyyy, 1..3 for zzz), a two-digit
// year below 50 is 20xx, otherwise 19xx; literals must match exactly, letters without case. The
// whole text must be used, blanks around it excepted. Result: the value, or 0 ("no date") when the
// text does not match or names no valid date or time. Day names are read but not checked. The
// composite tokens c, ddddd, dddddd, t, tt are read through their settings.
DateTime ParseDateTime(std::string_view text, std::string_view format,
                       const FormatSettings& settings = kEnglish) noexcept;

// The xBase date text "yyyymmdd" of the value, or "" for 0 (no date).
std::string FormatXbaseDate(DateTime value);
// "yyyymmdd" (blanks around it ignored) to a date; 0 for a blank or invalid text.
DateTime ParseXbaseDate(std::string_view text) noexcept;

enum class DateOrder { kMonthDayYear, kDayMonthYear, kYearMonthDay };

// A free-form numeric date: three numbers split by any of "/-. " in the given order, optionally
// followed by a time "h:mm[:ss[.zzz]]" and "AM"/"PM"; a month may also be an English month name.
// 0 when the text is not such a date. Years of one or two digits follow the 50-year window above.
DateTime ParseDate(std::string_view text, DateOrder order) noexcept;

}  // namespace orv::dt
