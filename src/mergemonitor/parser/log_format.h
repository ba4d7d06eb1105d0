#pragma once
// The log formats the parser recognises, by name. The numbers are the ones stored in the column
// map text of a log file (QValues), so a file resumed by a later run reads as the first run did:
// never renumber them.
//
// What each format means for reading a data line (where its date is, how its status is written,
// how its file types are taken) is a row of the traits table below, not a test scattered through
// the parser.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orv::merge {

enum LogFormatCode : int {
  kFormatUnknown = -1,            // not yet recognised
  kFormatCommon = 0,              // NCSA common or combined log
  kFormatExtended = 1,            // W3C extended or comma log, or the profile's own column order
  kFormatW3cMicrosoft = 2,        // W3C log whose first "#" line names Microsoft
  kFormatIisNative = 4,           // IIS native comma log (with the W3SVC service name)
  kFormatOdbc = 5,                // rows of a database log source, stored by earlier runs
  kFormatTab = 6,                 // tab-separated log without a header
  kFormatQuotedCsv = 10,          // comma log with every field in double quotes
  kFormatDateTimeFirst = 11,      // date and time in the first two fields
  kFormatProxyNative = 19,        // proxy server's native comma log
  kFormatCommonCache = 20,        // common log with a cache status instead of a referrer
  kFormatLogFormatHeader = 21,    // columns named by a "!!LOG_FORMAT" header
  kFormatCommonUser = 22,         // common log with the date in the fifth field
  kFormatAcceleration = 23,       // proxy acceleration server's log
  kFormatProxyCache = 24,         // proxy cache native log, Unix seconds with a fraction
  kFormatProxyCacheSeconds = 25,  // proxy cache log, whole Unix seconds
  kFormatAngle = 26,              // "<" lines of a capture log; "accessed url" lines count
  kFormatNetCache = 27,           // cache appliance log
  kFormatMediaServer = 40,        // media server log with packet counts
};

// How a format's data lines are read.
struct FormatTraits {
  int code;
  // The date order the format uses: which of the three parts of the date text is the year, the
  // month, the day (used again for a resumed file, which skips the detection).
  int year_part;
  int month_part;
  int day_part;
  bool month_names;         // dates with month names, times at fixed places (the common-log way)
  bool date_holds_time;     // the date field holds date and time, split at the blank
  bool status_after_slash;  // the status is the number after "/"; only GET requests count
  bool unix_seconds;        // the date field is Unix seconds
  bool known_types_only;    // an extension that is not a known one is a page (".htm")
  bool capture_lines;       // only lines holding "accessed url" count
  bool packets_as_hits;     // the packets column gives the hits
  bool user_spans_shift;    // a user name with blanks takes the fields a shift passed over
  bool reloaded_as_inet;    // a request not answered from the cache is "Inet"
  std::string_view default_type = ".htm";  // the file type of a URL without an extension
  bool has_date_order = true;              // the date order above applies to a resumed file
};

namespace log_format_detail {

constexpr FormatTraits Row(int code, int year, int month, int day) {
  return {.code = code,
          .year_part = year,
          .month_part = month,
          .day_part = day,
          .month_names = false,
          .date_holds_time = false,
          .status_after_slash = false,
          .unix_seconds = false,
          .known_types_only = false,
          .capture_lines = false,
          .packets_as_hits = false,
          .user_spans_shift = false,
          .reloaded_as_inet = false};
}

inline constexpr FormatTraits kNoFormat = {.code = kFormatUnknown,
                                           .year_part = 0,
                                           .month_part = 1,
                                           .day_part = 2,
                                           .month_names = false,
                                           .date_holds_time = false,
                                           .status_after_slash = false,
                                           .unix_seconds = false,
                                           .known_types_only = false,
                                           .capture_lines = false,
                                           .packets_as_hits = false,
                                           .user_spans_shift = false,
                                           .reloaded_as_inet = false,
                                           .has_date_order = false};

constexpr auto MakeTraits() {
  // Day first: day 0, month 1, year 2. Month first: month 0, day 1, year 2. Year first: 0, 1, 2.
  auto common = Row(kFormatCommon, 2, 1, 0);
  common.month_names = true;
  common.user_spans_shift = true;
  auto common_cache = Row(kFormatCommonCache, 2, 1, 0);
  common_cache.month_names = true;
  common_cache.known_types_only = true;
  common_cache.reloaded_as_inet = true;
  auto common_user = Row(kFormatCommonUser, 2, 1, 0);
  common_user.month_names = true;
  auto tab = Row(kFormatTab, 2, 0, 1);
  tab.date_holds_time = true;
  auto quoted = Row(kFormatQuotedCsv, 0, 1, 2);
  quoted.date_holds_time = true;
  auto proxy_native = Row(kFormatProxyNative, 2, 0, 1);
  proxy_native.known_types_only = true;
  auto proxy_cache = Row(kFormatProxyCache, 2, 1, 0);
  proxy_cache.status_after_slash = true;
  proxy_cache.unix_seconds = true;
  proxy_cache.known_types_only = true;
  auto proxy_seconds = Row(kFormatProxyCacheSeconds, 0, 1, 2);
  proxy_seconds.status_after_slash = true;
  proxy_seconds.unix_seconds = true;
  proxy_seconds.has_date_order = false;
  auto angle = Row(kFormatAngle, 0, 1, 2);
  angle.capture_lines = true;
  auto net_cache = Row(kFormatNetCache, 0, 1, 2);
  net_cache.status_after_slash = true;
  auto media = Row(kFormatMediaServer, 0, 1, 2);
  media.packets_as_hits = true;
  media.default_type = ".bb";
  return std::array<FormatTraits, 18>{
      common,
      Row(kFormatExtended, 2, 1, 0),
      Row(kFormatW3cMicrosoft, 0, 1, 2),
      Row(kFormatIisNative, 2, 0, 1),
      Row(kFormatOdbc, 0, 1, 2),
      tab,
      quoted,
      Row(kFormatDateTimeFirst, 0, 1, 2),
      proxy_native,
      common_cache,
      Row(kFormatLogFormatHeader, 2, 0, 1),
      common_user,
      Row(kFormatAcceleration, 0, 1, 2),
      proxy_cache,
      proxy_seconds,
      angle,
      net_cache,
      media,
  };
}

inline constexpr auto kFormatTraits = MakeTraits();

// The row of every code from 0 to kMaxCode, so a line finds its format's traits at once.
inline constexpr int kMaxCode = kFormatMediaServer;
constexpr auto MakeIndex() {
  std::array<const FormatTraits*, kMaxCode + 1> index{};
  for (const FormatTraits& t : kFormatTraits) index[static_cast<std::size_t>(t.code)] = &t;
  return index;
}
inline constexpr auto kTraitsIndex = MakeIndex();

}  // namespace log_format_detail

// The traits of code; a code without a row (kFormatUnknown, a number from an old stored text)
// reads with every flag false and no date order of its own.
inline const FormatTraits& TraitsOf(int code) noexcept {
  using namespace log_format_detail;
  if (code < 0 || code > kMaxCode) return kNoFormat;
  const FormatTraits* t = kTraitsIndex[static_cast<std::size_t>(code)];
  return t != nullptr ? *t : kNoFormat;
}

}  // namespace orv::merge
