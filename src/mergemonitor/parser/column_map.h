#pragma once
// The column map: which split field of a line holds which log value, for the current file.
//
// A log format is recognised once per file (or again after a header that asks for it) and compiled
// into this map; every line is then read by index. The column numbers kColAbsent and
// kColUndetected mean "absent" (the value reads as empty); ColumnShift is added to every column
// when a field is read. No field is indexed without a bounds check (LogLine::Field).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "mergemonitor/parser/log_line.h"

namespace orv::merge {

enum Col : int {
  kColTime,
  kColDate,
  kColClient,
  kColHost,
  kColServerIP,
  kColServerPort,
  kColUser,
  kColMethod,
  kColStem,
  kColQuery,
  kColStatus,
  kColBytes,
  kColAgent,
  kColCookie,
  kColReferer,
  kColPackets,
  kColCacheStatus,
  kColCacheBytes,
  kColCount
};

inline constexpr int kColAbsent = 30;      // the column is not in the log
inline constexpr int kColUndetected = 50;  // the value before any detection

// The twelve main columns of a format, by name; a column not named is absent.
struct MainColumns {
  int time = kColAbsent;
  int date = kColAbsent;
  int client = kColAbsent;
  int user = kColAbsent;
  int method = kColAbsent;
  int stem = kColAbsent;
  int query = kColAbsent;
  int status = kColAbsent;
  int bytes = kColAbsent;
  int agent = kColAbsent;
  int cookie = kColAbsent;
  int referer = kColAbsent;
};

struct ColumnMap {
  int LogFormat = -1;  // -1 not yet recognised
  std::array<int, kColCount> col{};
  int ColumnShift = 0;  // NCSA lines with extra leading tokens
  // Date order: which of the three parts of the date text is the year, the month, the day.
  int YearPart = 0;
  int MonthPart = 1;
  int DayPart = 2;

  ColumnMap() { col.fill(kColUndetected); }

  int& operator[](Col c) noexcept { return col[static_cast<std::size_t>(c)]; }
  int operator[](Col c) const noexcept { return col[static_cast<std::size_t>(c)]; }
  // 30 and 50 are the markers; any other number is a field (a W3C header may name more than 30
  // fields, and a column moved left of the first field reads as empty).
  static constexpr bool IsColumn(int n) noexcept {
    return n != kColAbsent && n != kColUndetected && n > -kMaxFields && n < kMaxFields;
  }
  bool Present(Col c) const noexcept { return IsColumn(col[static_cast<std::size_t>(c)]); }
  // The field of column c in line (empty when the column is absent or outside the line).
  [[gnu::always_inline]] std::string_view Get(const LogLine& line, Col c) const noexcept {
    const int n = col[static_cast<std::size_t>(c)];
    return IsColumn(n) ? line.Field(n + ColumnShift) : std::string_view();
  }
  void SetOrder(int year_part, int month_part, int day_part) noexcept {
    YearPart = year_part;
    MonthPart = month_part;
    DayPart = day_part;
  }
  // The twelve main columns at once.
  void SetMain(const MainColumns& c) noexcept;
};

// The twelve main columns in the order of MainColumns (and of a profile's column-order text).
inline constexpr std::array<Col, 12> kMainColumns = {
    kColTime,  kColDate,   kColClient, kColUser,  kColMethod, kColStem,
    kColQuery, kColStatus, kColBytes,  kColAgent, kColCookie, kColReferer};

// Every column but ColPackets becomes absent, LogFormat -1, ColumnShift 0, date order year 0,
// month 1, day 2.
void ResetColumnMap(ColumnMap& map) noexcept;

// The date order of a profile's DateFormat text: "YMD", "YDM", "DMY", "MDY"; "Auto-detect" and any
// other text leave the order as it is.
void SetDateOrder(ColumnMap& map, std::string_view date_format) noexcept;
bool IsAutoDetect(std::string_view date_format) noexcept;

// The column map text kept per log file (QValues): 38 digits, nineteen "%2.2d" numbers: LogFormat,
// then time, date, client, user, method, stem, query, status, bytes, agent, cookie, referer,
// packets, cache status, cache bytes, server address, server port, host.
std::string ColumnMapText(const ColumnMap& map);

// Reads a column map text back: a pair that is not a number gives 30 (absent); an empty trimmed
// text leaves the map unchanged. LogFormat is read from the first pair the same way.
void SetColumnMap(ColumnMap& map, std::string_view text) noexcept;

}  // namespace orv::merge
