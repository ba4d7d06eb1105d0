#pragma once
// TfrmMergeIt: the merge run over all profiles of one program run. See merge_run.cpp for the
// invariants of a merge and the states of a profile's run.

#include <string>
#include <string_view>

#include "mergemonitor/core/merge_context.h"
#include "mergemonitor/core/new_data_test.h"
#include "mergemonitor/core/progress_sink.h"
#include "mergemonitor/run/main_window_panes.h"
#include "mergemonitor/run/profile_runner.h"

namespace orv::merge {

class TfrmMainClient3000;
class ScheduledRuns;

class TfrmMergeIt final : public ProgressSink {
 public:
  TfrmMergeIt(MergeContext& ctx, TfrmMainClient3000& main, ProfileRunner& runner,
              ResumeLookup& resume, NewDataTest& new_data);
  TfrmMergeIt(const TfrmMergeIt&) = delete;
  TfrmMergeIt& operator=(const TfrmMergeIt&) = delete;

  // Takes Control\LastSite (trimmed) as the resume profile and clears it.
  void Prepare();
  // The run: every profile that is not suspended, from the one after the resume profile to the
  // end; then the optional backup step; then MergeClientStopped = "True" and the program is
  // marked terminating. Failures of one profile are reported (run log, the profile's LastError)
  // and the run goes on with the next.
  void MergeAllProfiles();
  // Sets the run stop flag and the stop flag, stops the running driver and posts the current
  // profile row when it is being edited. Safe to call from a stop handler inside the pump.
  void RequestStop();
  // LastError = "dd mmm yyyy hh:mm AM/PM: " + text (or "" for an empty text), LastScan = now,
  // posted. A row that cannot be edited or posted is reported in the run log.
  void SetProfileError(std::string_view text);

  // The progress messages of the driver and the engine (see progress_codes.h). Pending requests
  // are handled first; the answer is kAnswerStop while the run stop flag is set.
  int OnProgress(std::string_view message) override;

  // True when the profile has nothing new in `folder` (it is skipped), false when it is merged.
  bool NoNewData(const std::string& profile, std::string folder);
  // Moves files older than two days from `folder` into its "backup" subfolder (once per folder).
  void BackupOldFiles(const std::string& folder);

  const std::string& resume_profile() const { return resume_profile_; }
  // The scheduled runs made after the profiles (not owned; null: none).
  void SetScheduledRuns(ScheduledRuns* runs) { scheduled_runs_ = runs; }

 private:
  void MergeProfile(const std::string& profile, double last_update);
  // The run log and the day log say what the profile's merge did (RunState::tally) and whether
  // it stopped at the line cap with lines left (RunState::capped_profiles keeps it).
  void ReportProfileRun(const std::string& profile);
  void RunBackupStep();
  std::string ResolveFolder(std::string folder) const;
  void Log(std::string line);

  MergeContext& ctx_;
  TfrmMainClient3000& main_;
  ProfileRunner& runner_;
  ResumeLookup& resume_;
  NewDataTest& new_data_;
  std::string resume_profile_;
  std::string last_backup_folder_;
  std::string profile_error_;
  ScheduledRuns* scheduled_runs_ = nullptr;
};

}  // namespace orv::merge
