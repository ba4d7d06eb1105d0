#pragma once
// RecordPurge: deletes the statistics records of one profile that lie outside a kept period, packs
// the tables, and reads the first and last traffic moment of the profile, all through the command
// server. The report server object uses it for its record-deletion and date requests.
//
// Both bounds are whole-day serial numbers (decimal text, as the DDate fields hold them). The same
// day boundary applies to every table: a table keyed by day drops the days before the lower
// bound (or after the upper one); a table keyed by a date-time drops the moments before the first
// moment of the lower day (or from the first moment after the upper day on). The bounds reach the
// server as bound integers or reals, never as command text.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/status.h"
#include "platform/datetime/clock.h"
#include "reportserver/data/query_server.h"

namespace orv::report {

enum class PurgeField : std::uint8_t {
  kDayKey,    // DDate: the whole-day serial number as text
  kDateTime,  // a day-count date-time (whole days plus the time of day)
};

struct PurgeTable {
  std::string_view table;
  std::string_view field;
  PurgeField kind;
};

// Every statistics table that holds day records, with the field its records are dated by.
std::span<const PurgeTable> PurgeTables();

class RecordPurge {
 public:
  explicit RecordPurge(QueryServerFactory factory);

  // Store the lower and the upper bound (day numbers as decimal text).
  void SetPurgeParam1(std::string_view text) { lower_ = std::string(text); }
  void SetPurgeParam2(std::string_view text) { upper_ = std::string(text); }

  // The whole-day serial number of the date `months` months before today, as decimal text.
  static std::string MonthsAgoDayNumber(int months, const dt::Clock& clock);
  // The whole-day serial number of the day after the given date (texts; a two-digit year gets
  // "20" in front). Invalid when the texts name no date.
  static Result<std::string> NextDayNumberText(std::string_view day, std::string_view month,
                                               std::string_view year);

  // Creates the command-server connection and keeps it. Io (with the reason) when it cannot.
  Status CreateDataServer();
  void ReleaseDataServer();
  // Sets the server's default folder to the Data folder of `profile` below `base_folder` (an
  // existing profile folder; Refused or NotFound otherwise) and hides deleted records. Tables
  // that the profile's database lacks are then passed over by the deletion.
  Status OpenProfileFolder(std::string_view base_folder, std::string_view profile);
  // Sends one command; the server's failure is returned to the caller.
  Status RunDataServerCommand(const SqlFragment& command);

  // First and last value of str(ddatetime,20,10) of the complete table.
  Result<std::pair<std::string, std::string>> GetCompleteDateRange();
  // Deletes in every table of PurgeTables: direction ">" the records after the upper bound, any
  // other direction those before the lower bound; then packs each table. Invalid when the bound
  // is no whole number (nothing is deleted then); the first command the server refuses stops the
  // run and is returned.
  Status DeleteRecordsByDate(std::string_view direction);
  Status DeleteRecordsAfterDate() { return DeleteRecordsByDate(">"); }
  // "use filesread exclusive", "pack", "use".
  Status PackFilesReadTable();

 private:
  Result<bool> TableExists(std::string_view table);

  QueryServerFactory factory_;
  std::unique_ptr<QueryServer> server_;
  std::string lower_;
  std::string upper_;
  std::optional<std::string> database_file_;
};

}  // namespace orv::report
