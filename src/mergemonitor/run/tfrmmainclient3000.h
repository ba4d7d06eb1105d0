#pragma once
// TfrmMainClient3000: the merge monitor's main window, without a window. It writes the start and
// end values of the status channel, fills the profile list, normalises the start-up settings and
// runs the one timer tick of the process, which lets TfrmMergeIt do the merge run. Its stop paths
// (the quit message and "Stop, Save and exit") stand for the signals the program receives.

#include <functional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "mergemonitor/core/merge_context.h"
#include "mergemonitor/run/main_window_panes.h"

namespace orv::merge {

class TfrmMergeIt;

class TfrmMainClient3000 {
 public:
  TfrmMainClient3000(MergeContext& ctx, MainWindowPanes& panes) : ctx_(ctx), panes_(panes) {}
  TfrmMainClient3000(const TfrmMainClient3000&) = delete;
  TfrmMainClient3000& operator=(const TfrmMainClient3000&) = delete;

  // Start-up: Merging = "Busy", MergeClientStopped = "False", the profile list, the scan interval
  // shown, the tray setting, MaxLinesPerProfile normalised and written back, Timer1 enabled.
  // The install folder must already be in the context (see ResolveInstallFolder). Returns
  // NotFound / Io when the profile table cannot be opened: MergeClientStopped is then "True",
  // the timer stays off and the program is to end.
  Status FormCreate();

  // The one tick: status "Busy parsing logs" with the start time, the merge run over all
  // profiles (TfrmMergeIt), then status "Idle" with the end time and the line values cleared.
  // An exception from the run is logged (run log and day log) and does not escape: the end
  // values are written in every case.
  void Timer1Timer(TfrmMergeIt& merge);

  // Waits up to `timeout_ms` for a message (0: not at all) and handles the messages that have
  // arrived.
  using WaitForMessages = std::function<void(int timeout_ms)>;
  // Timer1 of the process: the first tick comes at once, once the messages already delivered
  // are handled, so a stop request that came during start-up ends the program without a run.
  // The interval lies between ticks; the tick turns the timer off, so a process makes one run
  // and the merging service waits the scan interval between processes.
  void RunTimer(TfrmMergeIt& merge, const WaitForMessages& wait);

  // The quit message (SIGTERM): stop, keep LastSite, MergeClientStopped = "True", terminate.
  void OnQuitMessage(TfrmMergeIt& merge);
  // "Stop, Save and exit" (SIGINT): the same, but LastSite is cleared first.
  void QuitMessageClick(TfrmMergeIt& merge);
  // The session ends: the merge run is asked to stop and the answer is yes.
  bool OnQueryEndSession(TfrmMergeIt& merge);
  // "Apply": stores the seconds of the shown scan interval ("" for a text not in the list).
  void BtnUpdateClick();
  // Shut-down: Merging = "Idle", timer and tray off.
  void FormDestroy();

  // Registry access relative to "SOFTWARE\Orvanta\Version 3.0.0.0\" + section.
  std::string ReadSetting(std::string_view section, std::string_view name,
                          std::string_view fallback);
  void WriteSetting(std::string_view section, std::string_view name, std::string_view value);
  // The same with a full key path ("SOFTWARE\Orvanta\Version 3.0.0.0\Control").
  void WriteKeyValue(std::string_view key, std::string_view name, std::string_view value);

  // Opens the profile table when it is closed, lists every profile's Descript in Memo2 (each
  // after two blanks) and writes the count to Status\ProfileCount. A table that cannot be opened
  // stops the timer, writes MergeClientStopped = "True", marks the program terminating and
  // returns the failure.
  Status LoadProfileList();

  void ShowScanInterval();
  int profile_count() const { return profile_count_; }
  MergeContext& context() { return ctx_; }
  MainWindowPanes& panes() { return panes_; }

 private:
  void StopAndTerminate(TfrmMergeIt& merge, bool clear_last_site);

  MergeContext& ctx_;
  MainWindowPanes& panes_;
  int profile_count_ = 0;
};

}  // namespace orv::merge
