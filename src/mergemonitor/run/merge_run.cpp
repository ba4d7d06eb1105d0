// The merge run: one pass over every profile per program run (TfrmMergeIt.MergeAllProfiles).
//
// Invariants of a merge (every change to the code below and to the driver and engine keeps them):
//  1. A profile's statistics tables and the resume positions of the log files they were read
//     from change together or not at all: the engine's save step writes every aggregator flush
//     and every resume row in one transaction of the profile's statistics database.
//  2. A line is counted at most once: a resume position is committed only with the sums of the
//     lines before it, so after a commit the two agree, and before it neither has moved.
//  3. A stop, a crash or a kill at any point leaves every line either counted once or unread; an
//     unread line is read again by the next run.
//  4. A log file that is shorter than its resume position (it was replaced under the same name)
//     is read again from its start.
//  5. A failure is reported as a failure: the run log, the day log and the profile's LastError
//     say what went wrong; a failing profile never ends with an empty LastError.
//  6. The program ends in every case, and its last registry writes are MergeClientStopped =
//     "True" and the end values of the tick; an exception escaping the run does not change that.
//  7. One merge monitor runs at a time (the instance lock under the root), so no two processes
//     ever merge into the same tables.
//  8. Control\LastSite names the profile being merged while it is merged. It is cleared when a
//     profile is skipped, when the run reaches the end, and by "stop, save and exit"; a run cut
//     short (MaxLinesPerProfile, MergeClientStopped, the quit message) leaves it naming the
//     profile, and the next run begins with the profile after it.
//
// States of one profile's run, with the function that makes each step:
//
//   idle --MergeAllProfiles: LastSite = profile--> checking
//   checking --missing log folder / NoNewData / Suspend--> skipped
//        (SetProfileError, LastSite = "", next row)
//   checking --CreateSiteFolders, ProfileTable::Edit--> driving
//        (MergeProfile -> ProfileRunner::RunProfileDriver -> TfrmProcessBrkdown::Run)
//   driving --TfrmBreakdown::ReadLogFile--> reading
//        (lines into the aggregators in memory; the file's new position held in memory only)
//   reading --TfrmBreakdown::SaveData: Begin--> flushing
//        (every aggregator flushed in the fixed order, then the resume rows)
//   flushing --Commit--> committed --next file--> reading
//   flushing --error before Commit--> failed (Rollback: tables and resume rows as before the
//        save; the lines are read again next run; the error goes to LastError)
//   reading --stop request--> flushing (what was read is saved; nothing is half-written)
//   committed | failed --SetProfileError(error text), Post--> done --next row--> checking
//
// The run itself ends with MergeClientStopped = "True" and the program marked terminating.

#include <filesystem>
#include <string>

#include "base/ascii.h"
#include "mergemonitor/run/line_cap_text.h"
#include "mergemonitor/run/log_folders.h"
#include "mergemonitor/run/scheduled_runs.h"
#include "mergemonitor/run/tfrmmainclient3000.h"
#include "mergemonitor/run/tfrmmergeit.h"
#include "platform/datetime/format.h"
#include "shared/site_folders.h"

namespace orv::merge {
namespace {

constexpr std::string_view kRunTimeFormat = "ddd mmm d yyyy  hh:mm:ss AM/PM";

}  // namespace

void TfrmMergeIt::MergeAllProfiles() {
  MainWindowPanes& panes = main_.panes();
  ProfileTable& sites = ctx_.sites;

  panes.ClearLog();
  if (!main_.LoadProfileList().ok()) return;  // it has ended the program
  Log("Checking Sites");
  Log("--------------");

  if (!sites.IsOpen() || sites.Folder() != ctx_.DatamainFolder()) {
    sites.Close();
    const Status opened = sites.Open(ctx_.DatamainFolder());
    if (!opened.ok()) {
      sites.Close();
      panes.timer_enabled = false;
      Log("Error: " + opened.message());
      ctx_.settings.WriteSetting(kControl, "MergeClientStopped", "True");
      ctx_.state.terminating = true;
      return;
    }
  }

  panes.start_time = dt::FormatDateTime(kRunTimeFormat, ctx_.clock.Now());
  panes.end_time = "Working";
  sites.First();

  if (!resume_profile_.empty()) {
    bool found = sites.Seek(resume_profile_ + " ");
    if (!found) found = sites.LocateNoCase(resume_profile_);
    if (found) sites.Next();
    if (sites.Eof()) sites.First();
  }

  ++panes.iterations;

  const int profile_count = main_.profile_count();
  for (int i = 1;;) {
    if (sites.Eof()) break;
    const std::string descript = std::string(ascii::Trim(sites.GetString("Descript")));
    if (ctx_.state.resume) {
      if (resume_profile_.empty()) resume_profile_ = descript;
      sites.GoPastEnd();
      break;
    }
    if (ctx_.state.run_stop) {
      sites.GoPastEnd();
      break;
    }

    ctx_.state.profile_lines = 0;
    ctx_.settings.WriteSetting(kControl, "LastSite", descript);
    ctx_.settings.WriteSetting(kStatus, "Linesnofz",
                               std::to_string(i) + " of " + std::to_string(profile_count));
    ++i;
    panes.panel_site = descript;

    auto skip = [&]() {
      resume_profile_ = descript;
      sites.Next();
      ctx_.settings.WriteSetting(kControl, "LastSite", "");
    };

    // FTP profiles name remote folders in LoginDir: they are not tested as local folders.
    const std::string method = std::string(ascii::Trim(sites.GetString("Method")));
    const std::string log_dirs =
        std::string(ascii::Trim(JoinLogFolders(sites.GetString("LoginDir"))));
    if (!IsFtpMethod(method) && log_dirs.find(';') == std::string::npos) {
      const std::string folder = ResolveFolder(ExtractFolderPart(log_dirs));
      if (!std::filesystem::is_directory(folder)) {
        Log("  Folder (" + folder + ") could not be opened for profile " + descript);
        SetProfileError("Folder (" + folder + ") could not be opened");
        skip();
        continue;
      }
      if (sites.GetNumber("FirstDate") > 0 && sites.GetNumber("LastDate") > 0 &&
          NoNewData(descript, folder)) {
        Log("  Stage 1: No new data for:" + descript + " -> skipped");
        SetProfileError("");
        skip();
        continue;
      }
    }
    if (sites.GetLogical("Suspend")) {
      Log("Warning: " + descript + " is suspended");
      SetProfileError("");
      skip();
      continue;
    }

    resume_profile_ = descript;
    Log(" Stage 2: Updating Site " + descript);
    const Status folders =
        shared::CreateSiteFolders(ctx_.install_folder, descript, /*keep_existing=*/true).status();
    if (!folders.ok()) {
      Log("  Error: " + folders.message());
      SetProfileError(folders.message());
    } else if (const Status edit = sites.Edit(); edit.ok()) {
      profile_error_.clear();
      ctx_.state.tally = {};
      ctx_.state.line_cap_reached = false;
      ctx_.state.lines_left = {};
      MergeProfile(descript, sites.GetNumber("LastUpdate"));
      ReportProfileRun(descript);
      SetProfileError(profile_error_);
      if (sites.Editing()) {
        const Status posted = sites.Post();
        if (!posted.ok()) Log("  Error: the profile row could not be saved: " + posted.message());
      }
    } else {
      Log("  Error: the profile row of " + descript + " could not be edited: " + edit.message());
      ctx_.state.failures.push_back(descript +
                                    ": the profile row could not be edited: " + edit.message());
    }

    sites.Next();
    if (sites.Eof()) {
      // A profile cut short (or stopped by the quit message) keeps LastSite even when it is the
      // last one, so the merging service starts the next run at once.
      if (!ctx_.state.resume && !ctx_.state.run_stop)
        ctx_.settings.WriteSetting(kControl, "LastSite", "");
      break;
    }
    ctx_.pump.ProcessMessages();
    if (ctx_.state.merge_stop) {
      if (resume_profile_.empty()) resume_profile_ = descript;
      sites.GoPastEnd();
      break;
    }
  }

  // The schedules that are due, unless the run was cut short.
  if (scheduled_runs_ != nullptr && !ctx_.state.resume && !ctx_.state.run_stop &&
      !ctx_.state.merge_stop)
    scheduled_runs_->RunDue(*this);

  panes.end_time = dt::FormatDateTime(kRunTimeFormat, ctx_.clock.Now());
  sites.First();
  Log("");

  RunBackupStep();

  ctx_.settings.WriteSetting(kControl, "MergeClientStopped", "True");
  ctx_.state.terminating = true;
}

void TfrmMergeIt::ReportProfileRun(const std::string& profile) {
  const RunState::ProfileTally& t = ctx_.state.tally;
  std::string text = "  " + profile + ": ";
  if (t.files == 0) {
    text += "no new lines to read";
  } else {
    text += std::to_string(t.files) + (t.files == 1 ? " file, " : " files, ") +
            std::to_string(t.lines_read) + " lines read, " + std::to_string(t.counted) +
            " counted, " + std::to_string(t.dropped) + " dropped by the profile's rules, ";
    if (t.no_status > 0)
      text += std::to_string(t.no_status) + " without a status or date that the statistics count, ";
    text += std::to_string(t.not_recognised) + " not recognised";
  }
  Log(text);
  ctx_.notices.Inform(std::string(ascii::Trim(text)));
  if (!ctx_.state.line_cap_reached) return;
  ctx_.state.capped_profiles.push_back(profile);
  const std::string cap =
      "  " + LineCapText(profile, ctx_.state) + "; the next run goes on from there";
  Log(cap);
  ctx_.notices.Inform(std::string(ascii::Trim(cap)));
}

void TfrmMergeIt::MergeProfile(const std::string& profile, double last_update) {
  const std::string now = dt::FormatDateTime(dt::kRegistryTimeFormat, ctx_.clock.Now());
  ctx_.settings.WriteSetting(kStatus, "CurrentProfile", profile);
  ctx_.settings.WriteSetting(kStatus, "LinesStarted", now);
  ctx_.settings.WriteSetting(kStatus, "LinesEnded", now);
  std::string error = runner_.RunProfileDriver(profile, last_update, *this);
  if (!error.empty()) {
    Log("  Error: " + error);
    profile_error_ = std::move(error);
  }
  ctx_.settings.WriteSetting(kStatus, "CurrentProfile", "");
}

}  // namespace orv::merge
