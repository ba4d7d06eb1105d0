#pragma once
// TDM: the merge monitor's data module for the system tables of Datamain: the profile table, the
// settings record, the schedules, the IP ranges and the profile groups, opened shared.
//
// The merge monitor's counterpart of the report server's TDMASP; it shares its new-profile values
// (shared::NewProfileHook on the profile table).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/datetime/clock.h"
#include "platform/xbase/database.h"
#include "platform/xbase/table.h"

namespace orv::merge {

class TDM {
 public:
  // The clock stamps new profile and schedule rows; it must outlive the module.
  explicit TDM(const dt::Clock& clock, xbase::DatabaseOptions options = {})
      : clock_(clock), options_(std::move(options)) {}
  ~TDM() { CloseAll(); }
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  // Opens <base>/Datamain/datamain.db. NotFound when the Datamain folder is missing.
  Status Open(const std::filesystem::path& base);
  xbase::Database* database() const noexcept { return db_.get(); }

  // Reopens what is open, then opens every table set (Global, sSite with the new-profile values,
  // Schedule, IPMaster, profilesallowed, sMain) and the read tables (IPCountry, IPMasternew and
  // sengine read only); the copy of the profile table is not opened. The profile table is ordered
  // by Descript and stands on `profile` (without regard to case), or on its first row when the
  // name is empty or not found. A table that cannot be opened is left closed (the failure shows
  // when its fields are read); the result is the first such failure.
  Status OpenTables(std::string_view profile);
  // Every open table is closed and opened again; failures leave that table closed.
  Status ReopenAll();
  // Closes `table` when open and opens it shared.
  Status ReopenShared(std::string_view table);
  // Releases a remembered record lock of the profile row, then closes every table.
  void CloseAll();

  // The open table of `name` (any case; "sSite", "Global", ...), or null.
  xbase::Table* table(std::string_view name) const noexcept;
  xbase::Table* site() const noexcept { return table("sSite"); }

  // The profile's LoginDir memo with every line break replaced by ";".
  std::string GetLogFolders() const;
  // The lines of the EXCLFILTER memo of the settings record (opened when closed); empty lines
  // left out.
  Result<std::vector<std::string>> GetExcludeFilter();
  // VISITLEN of the settings record (opened when closed), in minutes; 0 when there is no record.
  Result<int> GetVisitLength();

  // Only with the profile table open: stands on `profile` when given (and not the current row),
  // and when its RecordLock is set clears it and posts. True when the lock is (now) clear; false
  // when the table is closed, the profile is not found or the row cannot be written.
  bool ReleaseSiteLock(std::string_view profile);

  // The profile whose record lock the module releases when it is closed ("" = none).
  void RememberLockedProfile(std::string_view profile) { locked_profile_.assign(profile); }

  // The IP range row the IPMaster table stands on, derived values set: IntIPStart and IntIPEnd
  // from IPStart and IPEnd, each only when the number is not 0 (a text that is not a dotted
  // address keeps its stored number); then the row is posted.
  Status PostIPMaster();

  // Fills a new schedule row of Schedule (in insert state): TheDate now ("yyyy/mm/dd hh:nn"),
  // ResultsTo "c:\temp", ReptEvery 1, Period "Day(s)".
  Status FillNewSchedule(xbase::Table& schedule) const;

 private:
  // The settings record, opened when closed and standing on its first row.
  Result<xbase::Table*> GlobalRecord();
  const dt::Clock& clock_;
  xbase::DatabaseOptions options_;
  std::filesystem::path base_;
  std::unique_ptr<xbase::Database> db_;
  std::vector<std::pair<std::string, std::unique_ptr<xbase::Table>>> tables_;
  std::string locked_profile_;  // the profile whose lock the module releases when destroyed
};

// A dotted address as one number: trimmed, at most 30 characters, four parts each beginning with
// a digit (else 0); a missing part counts 0; a x 256^3 + b x 65536 + c x 256 + d in 64 bits.
std::int64_t IpTextToNumber(std::string_view text) noexcept;

}  // namespace orv::merge
