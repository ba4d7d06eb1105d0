/*
 * Opens the system tables on one database and carries out reads and edits on their current
 * records. OpenData sets the base folder and OpenTables builds the database and the components on
 * it; the database must stay open for as long as a table is in use. The methods share the tables'
 * cursors, so a search in one method moves the record the next caller finds. Edits run from Edit
 * or Append through the field setters to Post. Passwords pass through ReadSecretField and
 * WriteSecretField with the key given at construction. The two free functions at the end compute
 * schedule times and need no module.
 */
#include "shared/tdmasp/tdmasp.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>

#include "base/ascii.h"
#include "base/text.h"
#include "platform/datetime/datetime.h"
#include "shared/datamain.h"
#include "shared/datamain_catalogue.h"
#include "shared/funcs_dates.h"

namespace orv::shared {

namespace {

// Linux keeps a link to the running executable at /proc/self/exe, and its parent is the folder
// wanted. The error_code form reports a failed read without throwing; the fallback "." then makes
// the base folder depend on the current directory.
std::string ProgramFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

// Every component of the module is opened here, so all share the same lock settings and differ
// just in name and read-only flag.
Result<std::unique_ptr<xbase::Table>> OpenTable(xbase::Database& db, std::string_view name,
                                                bool read_only) {
  xbase::TableOptions options;
  options.read_only = read_only;
  options.lock_attempts = 1;
  options.lock_delay = std::chrono::milliseconds(300);
  return xbase::Table::Open(db, name, options);
}

// Cuts at '\n' and drops one '\r' before it, so both line-end styles read alike. "a\r\n\r\nb\r\n"
// gives "a", "" and "b"; an empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Empty lines inside the text are kept. An empty piece at the very end is just what follows
    // the last line end, so it is dropped.
    if (!(end == text.size() && line.empty())) out.emplace_back(line);
    start = end + 1;
  }
  return out;
}

}  // namespace

TDMASP::TDMASP(const dt::Clock& clock, StoredValueKey key) : clock_(clock), key_(std::move(key)) {}

TDMASP::~TDMASP() { CloseTables(); }

void TDMASP::SetDataFolder(std::string_view base_folder) {
  base_folder_ = base_folder.empty() ? ProgramFolder() : std::string(base_folder);
}

Status TDMASP::OpenData(std::string_view base_folder) {
  SetDataFolder(base_folder);
  return OpenTables();
}

// Needs db_ to be set. The hook goes on before a caller can append, so new profiles pass through
// NewProfileHook, and the DESCRIPT tag is what lets LocateProfile seek by name.
Status TDMASP::OpenSite() {
  auto site = OpenTable(*db_, kSiteTable, false);
  if (!site.ok()) return site.status();
  site_ = std::move(*site);
  site_->AddAfterAppend(NewProfileHook(clock_));
  return site_->SelectTag("DESCRIPT");
}

Status TDMASP::OpenTables(std::string_view profile) {
  CloseTables();
  auto db = OpenDatamain(base_folder_);
  if (!db.ok()) return db.status();
  db_ = std::move(*db);
  // Ties a member to its table name and mode. Two members may share a name: backup_ and schedule_
  // both open kScheduleTable, and group_site_ and site_ both open kSiteTable, as separate Table
  // objects.
  struct Slot {
    std::unique_ptr<xbase::Table>* table;
    std::string_view name;
    bool read_only;
  };
  // From the last component to the first, as the module opened them.
  const Slot slots[] = {
      {&ipmasternew_, kIPMasterNewTable, true},
      {&ipmaster_, kIPMasterTable, false},
      {&world_, kWorldTable, false},
      {&reports_, kReportsTable, true},
      {&global_, kGlobalTable, false},
      {&profiles_, kProfilesAllowedTable, false},
      {&backup_, kScheduleTable, false},
      {&schedule_, kScheduleTable, false},
      {&group_site_, kSiteTable, true},
  };
  for (const Slot& s : slots) {
    auto t = OpenTable(*db_, s.name, s.read_only);
    if (!t.ok()) {
      // Closes what was opened so far, so a failure leaves no half-open set and a retry starts
      // from nothing.
      CloseTables();
      return t.status();
    }
    *s.table = std::move(*t);
  }
  // GetProfileLogin and SaveGroup seek by group name, so this tag must be selected before either
  // runs. It also sets the order in which the group scans walk.
  if (Status st = profiles_->SelectTag("GROUPNAME"); !st.ok()) {
    CloseTables();
    return st;
  }
  if (Status st = OpenSite(); !st.ok()) {
    CloseTables();
    return st;
  }
  // A name that matches no profile still ends in Ok. Just a failing search is returned, and the
  // tables then stay open.
  if (!profile.empty()) {
    auto found = LocateProfile(profile);
    if (!found.ok()) return found.status();
  }
  return Status::Ok();
}

// Works on a partly opened module too: null members are skipped, so it can run after a failed open
// or twice in a row.
void TDMASP::CloseTables() {
  for (auto* t : {&site_, &copy_, &group_site_, &schedule_, &backup_, &profiles_, &global_,
                  &reports_, &world_, &ipmaster_, &ipmasternew_}) {
    if (*t) (*t)->Close().IgnoreOnPurpose();  // closing: a pending edit that fails is lost anyway
    t->reset();
  }
  // Comes last because the tables were opened on this database.
  db_.reset();
}

// Opened at the first request and kept until CloseTables. Unlike site_ it gets neither the
// new-profile hook nor a tag here, so a record appended through it does not run that hook.
Result<xbase::Table*> TDMASP::TableCopy() {
  if (!db_) return Status::Invalid("the system tables are not open");
  if (!copy_) {
    auto t = OpenTable(*db_, kSiteTable, false);
    if (!t.ok()) return t.status();
    copy_ = std::move(*t);
  }
  return copy_.get();
}

// When the current record already carries the name, no seek is made and the cursor stays put:
// "acme" matches a current "Acme". Otherwise the index is searched with the upper-case name.
Result<bool> TDMASP::LocateProfile(std::string_view profile) {
  if (!site_) return Status::Invalid("the profile table is not open");
  if (site_->has_record() &&
      ascii::EqualsIgnoreCase(text::Trimmed(site_->GetString("DESCRIPT")), ascii::Trim(profile)))
    return true;
  return site_->Seek(ascii::Upper(profile));
}

Result<std::string> TDMASP::SetSiteText(std::string_view profile, std::string_view field,
                                        std::string_view value) {
  auto found = LocateProfile(profile);
  if (!found.ok()) return found.status();
  if (!*found) return Status::NotFound("no profile named " + std::string(profile));
  // From here st keeps the first failure, since each step runs just when the one before it
  // succeeded.
  Status st = site_->Edit();
  if (st.ok()) st = site_->SetString(field, value);
  if (st.ok()) st = site_->Post();
  // Cancel drops the unposted text, so the read below gives the old value. The failure in st is
  // not passed on; a caller learns of it by comparing the result with what it sent.
  if (!st.ok()) site_->Cancel();
  return site_->GetString(field);
}

// Empty text can mean a blank field, an unknown profile or a failed search; the getters built on
// this cannot tell them apart.
std::string TDMASP::GetSiteText(std::string_view profile, std::string_view field) {
  auto found = LocateProfile(profile);
  if (!found.ok() || !*found) return {};
  return site_->GetString(field);
}

Result<std::string> TDMASP::SetSiteLanguage(std::string_view profile, std::string_view language) {
  return SetSiteText(profile, "LANGUAGE", language);
}

// The default also covers an unknown profile and a closed table, as GetSiteText returns empty text
// for both.
std::string TDMASP::GetSiteLanguage(std::string_view profile) {
  std::string v = text::Trimmed(GetSiteText(profile, "LANGUAGE"));
  return v.empty() ? "English" : v;
}

Result<std::string> TDMASP::SetSiteTheme(std::string_view profile, std::string_view theme) {
  return SetSiteText(profile, "THEME", theme);
}

std::string TDMASP::GetSiteTheme(std::string_view profile) { return GetSiteText(profile, "THEME"); }

std::string TDMASP::GetSiteLiveImageUrl(std::string_view profile) {
  // ReleaseSiteLock closes the profile table but leaves the database open. This getter opens the
  // table again in that case, whereas the other profile methods go straight to LocateProfile,
  // which answers Invalid.
  if (!site_ && db_) OpenSite().IgnoreOnPurpose();  // an unopened table reads as no URL
  return text::Trimmed(GetSiteText(profile, "LIVEIMGURL"));
}

void TDMASP::ReleaseSiteLock(std::string_view profile) {
  if (!site_) return;
  // Must precede LocateProfile, whose seek may leave the record that holds the pending changes.
  site_->Flush().IgnoreOnPurpose();  // errors are not reported here, as for the lock itself
  auto found = LocateProfile(profile);
  if (found.ok() && *found && site_->GetBool("RECORDLOCK")) {
    if (site_->Edit().ok() && site_->SetBool("RECORDLOCK", false).ok()) {
      site_->Post().IgnoreOnPurpose();  // a lock that cannot be cleared stays; nothing to report
    } else {
      site_->Cancel();
    }
  }
  site_->Close().IgnoreOnPurpose();  // closing after the write above
  // From now on qrySite() is null until OpenTables or GetSiteLiveImageUrl opens the table again.
  site_.reset();
}

// Works just on a record in insert state, so an existing profile never has its values replaced.
// The record is not posted here: posting or cancelling stays with the caller, also after an error.
Status TDMASP::SetNewSiteDefaults() {
  if (!site_ || site_->state() != xbase::State::kInsert)
    return Status::Invalid("no new profile record to fill");
  auto index = NewProfileIndex(*site_, clock_.Now());
  if (!index.ok()) return index.status();
  ORV_RETURN_IF_ERROR(site_->SetInt("PROFINDEX", *index));
  ORV_RETURN_IF_ERROR(site_->SetString("CREATEACT", "addto"));
  return site_->SetString("THEME", "Tropics.thm");
}

// Joins an edit that is already under way, or makes a complete one of its own. In the first case
// the text is set but posting is left to the caller.
Status TDMASP::SetTableFieldText(xbase::Table& table, std::string_view field,
                                 std::string_view text) {
  const bool editing = table.state() != xbase::State::kBrowse;
  if (!editing) ORV_RETURN_IF_ERROR(table.Edit());
  Status st = table.SetString(field, text);
  if (!st.ok()) {
    // Cancels just an edit begun here; cancelling the caller's would throw away its other unposted
    // changes.
    if (!editing) table.Cancel();
    return st;
  }
  return editing ? Status::Ok() : table.Post();
}

std::string TDMASP::GetLoginGroups(std::string_view login, std::string_view password) {
  std::string out;
  if (!profiles_ || !profiles_->First().ok()) return out;
  const std::string_view want_login = ascii::Trim(login);
  const std::string_view want_password = ascii::Trim(password);
  for (; profiles_->has_record() && !profiles_->eof();) {
    // The login is compared first, so a password is decoded just for records whose login matches.
    if (ascii::EqualsIgnoreCase(text::Trimmed(profiles_->GetString("LOGIN")), want_login) &&
        ascii::EqualsIgnoreCase(text::Trimmed(ReadSecretField(*profiles_, "PASSWORD", key_)),
                                want_password)) {
      if (!out.empty()) out += ";";
      out += text::Trimmed(profiles_->GetString("GROUPNAME"));
    }
    // A failed step ends the scan like the end of the table, and the groups found so far are
    // returned.
    if (!profiles_->Next().ok() || profiles_->eof()) break;
  }
  return out;
}

// An unknown group or a closed table gives the struct's defaults, so num_allowed is "1" and the
// other fields are empty.
ProfileLogin TDMASP::GetProfileLogin(std::string_view group) {
  ProfileLogin out;
  if (!profiles_) return out;
  auto found = profiles_->Seek(ascii::Upper(group));
  if (!found.ok() || !*found) return out;
  out.login_dir = profiles_->GetString("LOGINDIR");
  out.num_allowed = profiles_->GetString("NUMALLOWED");
  out.password = text::Trimmed(ReadSecretField(*profiles_, "PASSWORD", key_));
  out.login = profiles_->GetString("LOGIN");
  out.group_desc = profiles_->GetString("GROUPDESC");
  out.server_grp = profiles_->GetString("SERVERGRP");
  return out;
}

int TDMASP::GetLastMultiGroupNumber() {
  // The largest number in use: walking back from the last group in index order can meet
  // "VLMULTI9" after "VLMULTI10" exists and hand out a number that a group already has.
  int best = 0;
  bool any = false;
  if (!profiles_ || !profiles_->First().ok()) return 1;
  while (profiles_->has_record()) {
    const std::string name = text::Trimmed(profiles_->GetString("GROUPNAME"));
    if (ascii::StartsWithIgnoreCase(name, "VLMULTI")) {
      any = true;
      // The prefix has seven characters, so substr cannot start past the end; a bare "VLMULTI"
      // yields no digits and is not counted. At most five characters are taken, which keeps the
      // number within int.
      const std::string_view digits = std::string_view(name).substr(7, 5);
      int n = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      // The whole remainder must be a number: "VLMULTI12" counts as 12, while "VLMULTI1a" leaves
      // best unchanged.
      if (ec == std::errc() && end == digits.data() + digits.size() && n > best) best = n;
    }
    if (!profiles_->Next().ok() || profiles_->eof()) break;
  }
  // Never below 1, so the first group that SaveGroup numbers is "VLMULTI2".
  return any ? std::max(best, 1) : 1;
}

void TDMASP::ListGroups(std::vector<std::string>& out) { ListGroupsIn(out, ";"); }

void TDMASP::ListGroupsIn(std::vector<std::string>& out, std::string_view group_list) {
  if (!profiles_ || !profiles_->First().ok()) return;
  const bool all = group_list == ";";
  const std::string list_upper = ascii::Upper(group_list);
  while (profiles_->has_record()) {
    const std::string name = text::Trimmed(profiles_->GetString("GROUPNAME"));
    // The name is looked up together with its ";", so "VLMULTI1" is not found in "VLMULTI10;". For
    // the same reason the last name in the list needs its ";" too.
    if (all || list_upper.find(ascii::Upper(name) + ";") != std::string::npos)
      out.push_back(profiles_->GetString("GROUPDESC") + "|" + name);
    if (!profiles_->Next().ok() || profiles_->eof()) break;
  }
}

Result<std::string> TDMASP::SaveGroup(std::string_view group, std::string_view count,
                                      std::string_view password, std::string_view login,
                                      std::string_view description, std::string_view server_group,
                                      std::string_view login_dir) {
  if (!profiles_) return Status::Invalid("the profile group table is not open");
  // Both checks come before the record is touched, so a refusal leaves nothing in edit state.
  ORV_RETURN_IF_ERROR(CheckSecretLength(password));
  ORV_RETURN_IF_ERROR(CheckLoginLength(login, 15));
  std::string key(ascii::Trim(group));
  // The placeholder is matched with its exact letter case. With "VLMULTI3" as the highest group,
  // the new one becomes "VLMULTI4".
  if (key == "New Group") key = "VLMULTI" + std::to_string(GetLastMultiGroupNumber() + 1);
  auto found = profiles_->Seek(ascii::Upper(key));
  if (!found.ok()) return found.status();
  if (*found) {
    ORV_RETURN_IF_ERROR(profiles_->Edit());
  } else {
    ORV_RETURN_IF_ERROR(profiles_->Append());
  }
  int n = 0;
  const std::string_view c = ascii::Trim(count);
  const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), n);
  // Text that is not wholly a number, or a number below 1, becomes 1: "12" stays 12, while "",
  // "3x" and "0" all store "1".
  if (ec != std::errc() || end != c.data() + c.size() || n < 1) n = 1;
  Status st = Status::Ok();
  // Set for a new record alone, so an existing group keeps its stored name and letter case when
  // the caller spells it differently.
  if (!*found) st = profiles_->SetString("GROUPNAME", key);
  if (st.ok()) st = profiles_->SetString("NUMALLOWED", std::to_string(n));
  if (st.ok()) st = profiles_->SetString("LOGINDIR", login_dir);
  if (st.ok()) st = profiles_->SetString("SERVERGRP", server_group);
  if (st.ok()) st = profiles_->SetString("GROUPDESC", description);
  if (st.ok()) st = profiles_->SetString("LOGIN", login);
  if (st.ok()) st = WriteSecretField(*profiles_, "PASSWORD", password, key_);
  if (st.ok()) st = profiles_->Post();
  if (!st.ok()) {
    profiles_->Cancel();
    return st;
  }
  return std::string("1");
}

// Walks the whole table and posts each match by itself, so an error part way returns at once while
// groups already posted keep the new password. Two matches give "2 Group passwords changed
// Sales,Support"; no match is reported as 0, not as an error.
Result<std::string> TDMASP::ChangeLoginPassword(std::string_view login,
                                                std::string_view old_password,
                                                std::string_view new_password) {
  if (!profiles_) return Status::Invalid("the profile group table is not open");
  ORV_RETURN_IF_ERROR(CheckSecretLength(new_password));
  int changed = 0;
  std::string descs;
  if (!profiles_->First().ok()) return Status::Io("the profile group table cannot be read");
  while (profiles_->has_record()) {
    if (ascii::EqualsIgnoreCase(text::Trimmed(profiles_->GetString("LOGIN")), ascii::Trim(login)) &&
        ascii::EqualsIgnoreCase(text::Trimmed(ReadSecretField(*profiles_, "PASSWORD", key_)),
                                ascii::Trim(old_password))) {
      // The edit touches PASSWORD and not GROUPNAME, which orders the walk, so Next continues from
      // the same place.
      ORV_RETURN_IF_ERROR(profiles_->Edit());
      Status st = WriteSecretField(*profiles_, "PASSWORD", new_password, key_);
      if (st.ok()) st = profiles_->Post();
      if (!st.ok()) {
        profiles_->Cancel();
        return st;
      }
      ++changed;
      if (!descs.empty()) descs += ",";
      descs += text::Trimmed(profiles_->GetString("GROUPDESC"));
    }
    if (!profiles_->Next().ok() || profiles_->eof()) break;
  }
  return std::to_string(changed) + " Group passwords changed " + descs;
}

// The filter lives in the first record of the global table; without a record the list is empty.
std::vector<std::string> TDMASP::GetExcludeFilter() {
  if (!global_ || !global_->First().ok() || !global_->has_record()) return {};
  return SplitLines(global_->GetString("EXCLFILTER"));
}

Status TDMASP::SetExcludeFilter(const std::vector<std::string>& lines) {
  if (!global_) return Status::Invalid("the global settings table is not open");
  ORV_RETURN_IF_ERROR(global_->First());
  // Joined with "\r\n" between the lines and none after the last, which SplitLines turns back into
  // the same list. A last line that is empty is lost on the way: "a" and "" come back as "a"
  // alone.
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  // An empty table gets its first record here; otherwise the existing one is changed, so repeated
  // saves add no records.
  if (!global_->has_record()) {
    ORV_RETURN_IF_ERROR(global_->Append());
  } else {
    ORV_RETURN_IF_ERROR(global_->Edit());
  }
  Status st = global_->SetString("EXCLFILTER", text);
  if (st.ok()) st = global_->Post();
  if (!st.ok()) global_->Cancel();
  return st;
}

std::int64_t ScheduleStepMinutes(double count, std::string_view unit) {
  // Rounded before the unit is applied, with halves away from zero: 1.5 "Hour(s)" becomes 2 hours
  // or 120 minutes, and 0.4 of a unit becomes 0, which CalcNextRunAt treats as no step.
  const auto n = static_cast<std::int64_t>(std::llround(count));
  if (unit == "Minute(s)") return n;
  if (unit == "Hour(s)") return n * 60;
  if (unit == "Day(s)") return n * dt::kMinutesPerDay;
  if (unit == "Week(s)") return 7 * n * dt::kMinutesPerDay;
  if (unit == "Month(s)") return 30 * n * dt::kMinutesPerDay;
  return 0;
}

Result<dt::DateTime> CalcNextRunAt(xbase::Table* schedule, double count, std::string_view unit,
                                   dt::DateTime time_of_day, dt::DateTime start_date,
                                   const dt::Clock& clock) {
  // Now with its seconds and milliseconds dropped.
  const dt::DateTimeParts parts = dt::Decode(clock.Now());
  const std::int64_t now = static_cast<std::int64_t>(
                               dt::DaySerialOf(parts.date.year, parts.date.month, parts.date.day)) *
                               dt::kMinutesPerDay +
                           parts.time.hour * 60 + parts.time.minute;
  const std::int64_t step = ScheduleStepMinutes(count, unit);
  // Takes just the date of start_date and just the time of time_of_day; the other half of each
  // value has no effect.
  const std::int64_t start =
      dt::ToWholeMinutes(dt::DateOf(start_date)) + dt::ToWholeMinutes(dt::TimeOf(time_of_day));
  std::int64_t candidate = start;
  if (step > 0) {
    // Integer division rounded up gives the fewest steps that reach now. With start 600, now 1000
    // and step 180, (400 + 179) / 180 is 3, so the candidate is 600 + 540 = 1140. A step landing
    // exactly on now is kept.
    if (candidate < now) candidate += (now - candidate + step - 1) / step * step;
  } else if (candidate < now) {
    candidate = now;
  }
  // Replaces the stepped candidate: months do not advance by 30-day steps, though the 30-day step
  // is still what REPTPERIOD receives.
  if (unit == "Month(s)") candidate = std::max(now, start);
  const dt::DateTime result = dt::FromWholeMinutes(candidate);
  if (schedule != nullptr) {
    // The step is stored as a fraction of a day: 90 "Minute(s)" gives 90 / 1440 = 0.0625. The
    // fields are set but not posted, and an error returns with the earlier ones already set, so
    // the caller must post or cancel.
    ORV_RETURN_IF_ERROR(
        schedule->SetDouble("REPTPERIOD", static_cast<double>(step) / dt::kMinutesPerDay));
    ORV_RETURN_IF_ERROR(schedule->SetString("NEXTRUNAT", FormatDateMinutes(result)));
    ORV_RETURN_IF_ERROR(
        schedule->SetString("THEDATE", FormatDateMinutes(dt::FromWholeMinutes(start))));
  }
  return result;
}

}  // namespace orv::shared
