/*
 * Carries out the schedules that are due: RunDue collects their keys, then for each one
 * RunSchedule merges the profile and calls the report hook, and MoveOn writes the outcome and the
 * next time back to the row. The schedule table's current row is shared by these methods, so
 * RunDue locates the row by DUMMY before each of the two steps. Failures travel as result text
 * that ends up in the notices and in STATUS. StartScheduledReport is the part that runs the report
 * program as a child and gathers its output in the schedule log.
 */
#include "mergemonitor/run/scheduled_runs.h"

#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "mergemonitor/run/trim_sched_log.h"
#include "platform/process/child_process.h"
#include "shared/funcs_dates.h"
#include "shared/scheduled_report.h"
#include "shared/tdmasp/tdmasp.h"

namespace orv::merge {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kStatusWidth = 30;  // STATUS is C 30
constexpr auto kReportTimeLimit = std::chrono::hours(2);

std::string Field(const xbase::Table& t, std::string_view name) {
  return std::string(ascii::Trim(t.GetString(name)));
}

// A date of the report server's arguments: "mm-dd-yyyy".
std::string RequestDate(dt::DateTime value) {
  const dt::DateTimeParts p = dt::Decode(value);
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", p.date.month, p.date.day, p.date.year);
  return text;
}

// The schedule number of a row: its DUMMY, digits only.
Result<std::int64_t> ScheduleNumber(std::string_view dummy) {
  const std::string_view digits = ascii::Trim(dummy);
  // Twelve digits at most keep the sum below far inside the range of int64.
  if (digits.empty() || digits.size() > 12)
    return Status::Invalid("the schedule has no number (DUMMY \"" + std::string(dummy) + "\")");
  std::int64_t n = 0;
  for (char c : digits) {
    if (!ascii::IsDigit(c))
      return Status::Invalid("the schedule has no number (DUMMY \"" + std::string(dummy) + "\")");
    n = n * 10 + (c - '0');
  }
  return n;
}

// Compares whole minutes, so a row set for 10:05 is due from 10:05:00 on, whatever the seconds of
// the clock. A NEXTRUNAT that parses to 0 is not due.
bool IsDue(const xbase::Table& t, dt::DateTime now) {
  if (!t.GetBool("SCHACTIVE")) return false;
  const dt::DateTime next = shared::ParseDateTimeText(Field(t, "NEXTRUNAT"));
  return next > 0 && dt::ToWholeMinutes(next) <= dt::ToWholeMinutes(now);
}

// A file that cannot be opened reads as "", so a child that left no output adds just the heading
// line to the log.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The child writes to SchedLog.part, which is appended to the log, removed and followed by the
// trim before the outcome is looked at. That order keeps the messages of a failed run in the log.
Status StartScheduledReport(const fs::path& program, const fs::path& root,
                            const std::string& install_folder, const ScheduledReport& report,
                            const dt::Clock& clock) {
  const fs::path part = fs::path(install_folder) / "SchedLog.part";
  process::ChildRequest request;
  request.argv = {program.string(), "CreateAllReports", "SiteName=" + report.profile,
                  "DateStart=" + RequestDate(report.start), "DateEnd=" + RequestDate(report.end)};
  request.environment = {
      "ORVANTA_ROOT=" + root.string(),
      std::string(shared::kScheduleRunVariable) + "=" + std::to_string(report.schedule_number)};
  request.working_folder = install_folder;
  request.output_file = part.string();
  request.time_limit = kReportTimeLimit;
  const Result<int> ended = process::RunChild(request);

  // The run's output joins the schedule log, which keeps its last 30,000 bytes.
  {
    // The enclosing block closes and flushes this stream before TrimSchedLog works on the same
    // file.
    std::ofstream log(fs::path(install_folder) / "SchedLog.log", std::ios::binary | std::ios::app);
    log << shared::FormatDateMinutes(clock.Now()) << " " << report.profile << " (schedule "
        << report.schedule_number << ")\n"
        << ReadAll(part);
  }
  // The removal's error is dropped on purpose of the flow: a part file that was not created is no
  // failure of the run.
  std::error_code ec;
  fs::remove(part, ec);
  const Status trimmed = TrimSchedLog(install_folder, kSchedLogBytes);

  // A failure to run the child is returned first, then a non-zero exit status, and a trim failure
  // only when the report itself went well.
  if (!ended.ok()) return ended.status();
  if (*ended != 0)
    return Status::Io("the report run of " + report.profile + " ended with exit status " +
                      std::to_string(*ended) + " (its messages are in SchedLog.log)");
  return trimmed;
}

// Returns 0 without an error when the hook is unset or the table is null, closed or cannot be
// placed on its first row. The count includes schedules whose result is an error or "Stopped".
int ScheduledRuns::RunDue(ProgressSink& receiver) {
  xbase::Table* schedule = hooks_.schedule_table ? hooks_.schedule_table() : nullptr;
  if (schedule == nullptr || !schedule->is_open()) return 0;
  // The due rows first: a run moves NEXTRUNAT, and the walk must not meet a row twice.
  const dt::DateTime now = ctx_.clock.Now();
  std::vector<std::string> due;
  if (!schedule->First().ok()) return 0;
  for (; schedule->has_record() && !schedule->eof();
       schedule->Next().IgnoreOnPurpose())  // a failed move ends at eof()
    if (!schedule->deleted() && IsDue(*schedule, now)) due.push_back(schedule->GetString("DUMMY"));

  int run = 0;
  for (const std::string& key : due) {
    // The stop flags are looked at between schedules. A schedule stopped midway still reaches
    // MoveOn below, so it gets its STATUS and next time; the due rows after it stay untouched.
    if (ctx_.state.run_stop || ctx_.state.merge_stop) break;
    Result<bool> found = schedule->Locate("DUMMY", key);
    // A key that can no longer be found is passed over and not counted.
    if (!found.ok() || !*found) continue;
    const std::string label =
        Field(*schedule, "DESCRIPT") + (Field(*schedule, "TASKDESC").empty()
                                            ? std::string()
                                            : " (" + Field(*schedule, "TASKDESC") + ")");
    ctx_.notices.Inform("Scheduled run of " + label);
    const std::string result = RunSchedule(*schedule, receiver);
    ctx_.notices.Inform("Scheduled run of " + label + ": " + result);
    ++run;
    // The row may have moved while the profile ran.
    found = schedule->Locate("DUMMY", key);
    const Status moved = found.ok() && *found ? MoveOn(*schedule, result)
                                              : Status::NotFound("the schedule row is gone");
    if (!moved.ok())
      ctx_.notices.Inform("Error: the schedule of " + label +
                          " could not be moved on: " + moved.message());
  }
  return run;
}

// Merges first and reports second, so that the report covers the newly merged days. The returned
// text is "Done", "Stopped" or starts with "Error: ".
std::string ScheduledRuns::RunSchedule(xbase::Table& schedule, ProgressSink& receiver) {
  const std::string profile = Field(schedule, "DESCRIPT");
  const Result<std::int64_t> number = ScheduleNumber(schedule.GetString("DUMMY"));
  if (!number.ok()) return "Error: " + number.status().message();
  const DriverRunner::ScheduleRow row{.change_data = Field(schedule, "CHANGEDATA"),
                                      .output_to = Field(schedule, "OUTPUTTO")};
  const std::string period = Field(schedule, "REPPERIOD");

  ProfileTable& sites = ctx_.sites;
  // With the added blank, "Shop" cannot match the beginning of "Shop2". The search without regard
  // to case is the second try.
  if (!sites.Seek(profile + " ") && !sites.LocateNoCase(profile))
    return "Error: there is no profile named " + profile;
  std::string merge_error;
  // The row is put in edit state before the merge, and a row that cannot be edited skips the merge
  // but not the report.
  if (const Status edit = sites.Edit(); !edit.ok()) {
    merge_error = "the profile row could not be edited: " + edit.message();
  } else {
    merge_error = hooks_.merge(profile, sites.GetNumber("LastUpdate"), row, receiver);
    // The merge may have ended the edit itself, so Post is called only while one is open. An
    // earlier merge error is kept over a save error, as it came first.
    if (sites.Editing()) {
      const Status posted = sites.Post();
      if (!posted.ok() && merge_error.empty())
        merge_error = "the profile row could not be saved: " + posted.message();
    }
  }
  // The stop is tested after the post, so what the merge set in the row is saved even though no
  // report follows.
  if (ctx_.state.run_stop) return "Stopped";

  // The report period: the row's named period over the profile's log days.
  if (!sites.Seek(profile + " ") && !sites.LocateNoCase(profile))
    return "Error: there is no profile named " + profile;
  // Read after the merge and a fresh search, since the merge can change these dates and the
  // table's position.
  const dt::DateTime first_log = sites.GetNumber("FirstDate");
  const dt::DateTime last_log = sites.GetNumber("LastDate");
  ScheduledReport report{.profile = profile, .schedule_number = *number};
  // Start and end hold the whole log range before GetPeriodDates is given them with the named
  // period.
  report.start = first_log;
  report.end = last_log;
  shared::GetPeriodDates(period, report.start, report.end, last_log, first_log,
                         dt::DateOf(ctx_.clock.Now()));
  // The report runs even after a failed merge. If both fail, the report's message is the one
  // returned.
  const Status reported = hooks_.report(report);
  if (!reported.ok()) return "Error: " + reported.message();
  if (!merge_error.empty()) return "Error: " + merge_error;
  return "Done";
}

// Edits the row as one unit: each step runs only while s is ok, and the row is either posted with
// all its changes or cancelled.
Status ScheduledRuns::MoveOn(xbase::Table& schedule, const std::string& result) {
  const dt::DateTime now = ctx_.clock.Now();
  const double count = schedule.GetDouble("REPTEVERY");
  const std::string unit = Field(schedule, "PERIOD");
  dt::DateTime start = shared::ParseDateTimeText(Field(schedule, "THEDATE"));
  // The repeat is counted from THEDATE, or from the present NEXTRUNAT when THEDATE gives no date.
  if (start == 0) start = shared::ParseDateTimeText(Field(schedule, "NEXTRUNAT"));
  ORV_RETURN_IF_ERROR(schedule.Edit());
  Status s = schedule.SetString("LASTRUN", shared::FormatDateMinutes(now));
  // Only the first 30 bytes fit: "Error: there is no profile named Shop" is stored as "Error:
  // there is no profile nam". RunDue passes the full text to the notices.
  if (s.ok()) s = schedule.SetString("STATUS", result.substr(0, kStatusWidth));
  const std::int64_t step = shared::ScheduleStepMinutes(count, unit);
  if (s.ok() && step > 0) {
    // The next run after this one: CalcNextRunAt may give this very minute (or, by month, now).
    Result<dt::DateTime> next =
        shared::CalcNextRunAt(&schedule, count, unit, start, start, ctx_.clock);
    if (!next.ok()) s = next.status();
    if (s.ok()) {
      std::int64_t at = dt::ToWholeMinutes(*next);
      const std::int64_t now_minutes = dt::ToWholeMinutes(now);
      // Skips missed runs in whole steps to a time strictly after now. With at 600, now 725 and
      // step 60, 125 / 60 gives 2, plus 1 is 3 steps, so 780. When at equals now, one step is
      // added, so the row is not due again in the same minute.
      if (at <= now_minutes) at += ((now_minutes - at) / step + 1) * step;
      s = schedule.SetString("NEXTRUNAT", shared::FormatDateMinutes(dt::FromWholeMinutes(at)));
    }
  } else if (s.ok()) {
    s = schedule.SetBool("SCHACTIVE", false);  // no repeat: the schedule has had its run
  }
  if (s.ok()) s = schedule.Post();
  if (!s.ok()) schedule.Cancel();
  return s;
}

}  // namespace orv::merge
