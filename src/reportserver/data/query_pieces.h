#pragma once
// QueryPieces: the condition texts of one report request, prepared by the page writer before the
// report data engine runs and read by the engine by index.
//
// Every element is a SqlFragment, so a piece that carries a value from the request (the drill-down
// value, a chosen user) carries it as a bound parameter. The builders below make the pieces whose
// form the engine relies on; the page writer fills the rest (profile filters, lookup-list
// conditions) with its own builders.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"
#include "reportserver/data/sql_fragment.h"

namespace orv::report {

class QueryPieces {
 public:
  // The indexes the engine reads.
  static constexpr int kScratch = 0;                 // cleared per report
  static constexpr int kDateTimeRange = 11;          // on DDateTime, to exclusive
  static constexpr int kCompleteDateTimeRange = 12;  // on Complete.DDateTime
  static constexpr int kDayRange = 13;               // on DDate, both days included
  static constexpr int kDateTimeRangeCopy = 14;
  static constexpr int kDayRangeCopy = 15;
  static constexpr int kErrorDayRange = 16;  // on FilesErr.DDate
  static constexpr int kFileFilter = 17;     // the profile's file filter on filename
  static constexpr int kIpFilter = 18;       // the profile's client filter on Complete.IP
  static constexpr int kRefererFilter = 20;  // the profile's referrer filter on Referer
  static constexpr int kReportName = 21;
  static constexpr int kReportTarget = 23;  // report name, or the text from "target" on
  static constexpr int kDrillDown = 24;     // " and <column> == ?" or empty
  static constexpr int kLookup25 = 25;
  static constexpr int kDownloadTypes = 26;
  static constexpr int kLookup27 = 27;
  static constexpr int kPageTypes = 28;  // quoted page-type list for $
  static constexpr int kAttackCondition = 30;
  static constexpr int kCount = 32;

  SqlFragment& operator[](int index) { return pieces_.at(static_cast<std::size_t>(index)); }
  const SqlFragment& operator[](int index) const {
    return pieces_.at(static_cast<std::size_t>(index));
  }

  // Sets [11] to [16] for the report period from `first_day` to `last_day` (whole-day serial
  // numbers, both included). The days are numbers formatted here, never request text.
  void SetPeriod(std::int64_t first_day, std::int64_t last_day);

  // Sets a piece to one bound text, for a list that a condition tests with "$" (the page-type
  // list [28], the download-type list [26]): the list's entries stay a value.
  void SetBoundText(int index, std::string value) {
    (*this)[index] = SqlFragment::Param(std::move(value));
  }

  // Sets [24] to " and <column> == ?" with `value` bound. `column` is a column reference written
  // in code ("Referer.RefMain", "ip.IP"); Invalid when it is not a plain [table.]name.
  Status SetDrillDown(std::string_view column, std::string value);

 private:
  std::array<SqlFragment, kCount> pieces_{};
};

// " (<table>.DDate >= "first") .and. (<table>.DDate <= "last") ": the day range on one table's
// DDate (no table prefix when `table` is empty), days as five-digit texts the way the aggregators
// key their day records.
SqlFragment DayRangeCondition(std::string_view table, std::int64_t first_day,
                              std::int64_t last_day);

// The day key text of a whole-day serial number, as stored in DDate ("45292").
std::string DayKeyText(std::int64_t day);

// True when `name` is a plain column reference: letters, digits and "_", optionally one "table."
// in front. Used before a code-given name is put into command text.
bool IsPlainColumnReference(std::string_view name);

}  // namespace orv::report
