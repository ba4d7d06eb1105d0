#pragma once
// TDMASP: the data module through which the report server reaches the system tables of Datamain:
// profiles, schedules, profile groups with their logins, the global settings and the IP tables.
//
// The report server object creates one module when it starts, opens all its tables and frees it
// when it is released; the page writer and the report engine borrow it for one report. Each
// operation works on the open table components and leaves the current record where its search
// left it. Profiles are found by their name (DESCRIPT) on the profile table's index; an
// operation on a profile that is not there changes nothing. Stored passwords are kept in their
// 50-digit encoded form and never returned or logged in that form's clear text except to the
// caller that asked for it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/datetime/clock.h"
#include "platform/xbase/database.h"
#include "platform/xbase/table.h"
#include "shared/stored_value.h"

namespace orv::shared {

// The fields of one profile group that GetProfileLogin returns.
struct ProfileLogin {
  std::string login_dir;
  std::string num_allowed = "1";
  std::string password;  // decoded and trimmed; empty when decoding fails
  std::string login;
  std::string group_desc;
  std::string server_grp;
};

class TDMASP {
 public:
  // `clock` gives "now" to new profiles and schedules; it must outlive the module.
  explicit TDMASP(const dt::Clock& clock, StoredValueKey key = DefaultStoredValueKey());
  ~TDMASP();  // closes every table
  TDMASP(const TDMASP&) = delete;
  TDMASP& operator=(const TDMASP&) = delete;

  // SetDataFolder, then opens every table. The opening failure, when one fails (the caller
  // retries). Nothing process-wide (decimal separator, current folder) is changed.
  Status OpenData(std::string_view base_folder);
  // Remembers the base folder; an empty one means the folder of the running program.
  void SetDataFolder(std::string_view base_folder);
  const std::string& base_folder() const noexcept { return base_folder_; }
  // Opens every table but TableCopy (opened on demand); then, with a name, seeks that profile.
  Status OpenTables(std::string_view profile = {});
  void CloseTables();

  // Profile settings. Set returns the stored value afterwards: the new one, or the old one when
  // storing failed; NotFound when the profile is not there.
  Result<std::string> SetSiteLanguage(std::string_view profile, std::string_view language);
  std::string GetSiteLanguage(std::string_view profile);  // "English" when empty
  Result<std::string> SetSiteTheme(std::string_view profile, std::string_view theme);
  std::string GetSiteTheme(std::string_view profile);
  std::string GetSiteLiveImageUrl(std::string_view profile);
  // Writes pending changes, clears the profile's RecordLock, closes the profile table. Errors
  // are not reported (the lock is released as far as it can be).
  void ReleaseSiteLock(std::string_view profile);
  // The values of a new profile on the current (appended) profile record: a unique PROFINDEX,
  // CREATEACT "addto", THEME "Tropics.thm".
  Status SetNewSiteDefaults();
  // Stores `text` into a memo (or text) field of the current record of `table`.
  Status SetTableFieldText(xbase::Table& table, std::string_view field, std::string_view text);

  // Profile groups.
  // The groups whose login equals `login` and whose password equals `password` (both without
  // regard to case), joined by ";"; empty when none.
  std::string GetLoginGroups(std::string_view login, std::string_view password);
  ProfileLogin GetProfileLogin(std::string_view group);
  // The largest number of a "VLMULTI" group in use; 1 when there is none.
  int GetLastMultiGroupNumber();
  // "<GroupDesc>|<GroupName>" for every group.
  void ListGroups(std::vector<std::string>& out);
  // The same for the groups named in `group_list` ("Group1;Group2;"), or every group when the
  // list is exactly ";".
  void ListGroupsIn(std::vector<std::string>& out, std::string_view group_list);
  // Stores a group ("New Group" makes the next "VLMULTI" group); result "1". Invalid when the
  // password or login does not fit its field (nothing stored then).
  Result<std::string> SaveGroup(std::string_view group, std::string_view count,
                                std::string_view password, std::string_view login,
                                std::string_view description, std::string_view server_group,
                                std::string_view login_dir);
  // Gives every group that GetLoginGroups(login, old) matches the new password; result: the
  // number, " Group passwords changed ", the descriptions joined by ",".
  Result<std::string> ChangeLoginPassword(std::string_view login, std::string_view old_password,
                                          std::string_view new_password);
  // The lines of the global exclusion filter, and storing them.
  std::vector<std::string> GetExcludeFilter();
  Status SetExcludeFilter(const std::vector<std::string>& lines);

  // The table components (null before OpenTables).
  xbase::Table* qrySite() { return site_.get(); }
  xbase::Table* qrySchedule() { return schedule_.get(); }
  xbase::Table* TableProfiles() { return profiles_.get(); }
  xbase::Table* qryGlobal() { return global_.get(); }
  xbase::Table* qryReports() { return reports_.get(); }
  xbase::Table* TableWorld() { return world_.get(); }
  xbase::Table* qryIPMaster() { return ipmaster_.get(); }
  xbase::Table* qryIPMasternew() { return ipmasternew_.get(); }
  xbase::Table* qryGroupSite() { return group_site_.get(); }
  xbase::Table* TableBackup() { return backup_.get(); }
  Result<xbase::Table*> TableCopy();
  xbase::Database* database() { return db_.get(); }

 private:
  // Positions qrySite on the profile; false when it is not there.
  Result<bool> LocateProfile(std::string_view profile);
  Result<std::string> SetSiteText(std::string_view profile, std::string_view field,
                                  std::string_view value);
  std::string GetSiteText(std::string_view profile, std::string_view field);
  Status OpenSite();

  const dt::Clock& clock_;
  StoredValueKey key_;
  std::string base_folder_;
  std::unique_ptr<xbase::Database> db_;
  std::unique_ptr<xbase::Table> site_, copy_, group_site_, schedule_, backup_, profiles_, global_,
      reports_, world_, ipmaster_, ipmasternew_;
};

// The repeat step of a schedule in minutes: `count` units of "Minute(s)", "Hour(s)", "Day(s)",
// "Week(s)" or "Month(s)" (30 days); 0 for any other unit.
std::int64_t ScheduleStepMinutes(double count, std::string_view unit);

// When a schedule runs next (CalcNextRunAt). The step is `count` units of "Minute(s)",
// "Hour(s)", "Day(s)", "Week(s)" or "Month(s)" (30 days); any other unit has no step. The start
// is `start_date` at `time_of_day`; with a step it moves on by whole steps until it is not
// earlier than now (seconds dropped), without one an earlier start becomes now; for "Month(s)"
// the result is now or the start, whichever is later. With `schedule` given (a record in edit or
// insert state), REPTPERIOD takes the step in days, NEXTRUNAT the result and THEDATE the start,
// as "yyyy/mm/dd hh:mm". All arithmetic is in whole minutes.
Result<dt::DateTime> CalcNextRunAt(xbase::Table* schedule, double count, std::string_view unit,
                                   dt::DateTime time_of_day, dt::DateTime start_date,
                                   const dt::Clock& clock);

}  // namespace orv::shared
