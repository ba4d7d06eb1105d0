/*
 * Carries one process of the merge monitor from start-up to shut-down and mirrors its state in the
 * settings. FormCreate loads the profile list and the limits and arms the timer; RunTimer then
 * waits for messages and fires Timer1Timer, which hands the work to TfrmMergeIt. The quit
 * handlers, a failed run and a profile table that cannot be opened all set ctx_.state.terminating,
 * and RunTimer tests that flag on both sides of its wait.
 */
#include "mergemonitor/run/tfrmmainclient3000.h"

#include <exception>
#include <string>
#include <thread>

#include "base/ascii.h"
#include "mergemonitor/run/scan_interval.h"
#include "mergemonitor/run/tfrmmergeit.h"
#include "platform/datetime/format.h"
#include "platform/registry/services.h"

namespace orv::merge {

std::string TfrmMainClient3000::ReadSetting(std::string_view section, std::string_view name,
                                            std::string_view fallback) {
  return ctx_.settings.ReadSetting(section, name, fallback);
}

void TfrmMainClient3000::WriteSetting(std::string_view section, std::string_view name,
                                      std::string_view value) {
  ctx_.settings.WriteSetting(section, name, value);
}

void TfrmMainClient3000::WriteKeyValue(std::string_view key, std::string_view name,
                                       std::string_view value) {
  // Every key the merge monitor writes lies under its own base key; another key is not ours to
  // write, and the write is dropped like any failed registry write.
  if (!ascii::StartsWithIgnoreCase(key, reg::kOrvantaKey)) return;
  // The base key is cut off by its length, so what remains is the section WriteSetting expects.
  ctx_.settings.WriteSetting(key.substr(reg::kOrvantaKey.size()), name, value);
}

Status TfrmMainClient3000::LoadProfileList() {
  if (!ctx_.sites.IsOpen()) {
    const Status opened = ctx_.sites.Open(ctx_.DatamainFolder());
    if (!opened.ok()) {
      panes_.timer_enabled = false;
      WriteSetting(kControl, "MergeClientStopped", "True");
      ctx_.state.terminating = true;
      return opened;
    }
  }
  // Cleared before the walk, so a second call does not list the profiles twice. The walk leaves
  // the shared cursor at the end of the table; whoever reads a row afterwards has to position it
  // first.
  panes_.defined_profiles.clear();
  int count = 0;
  for (ctx_.sites.First(); !ctx_.sites.Eof(); ctx_.sites.Next()) {
    panes_.defined_profiles.push_back("  " + ctx_.sites.GetString("Descript"));
    ++count;
  }
  profile_count_ = count;
  WriteSetting(kStatus, "ProfileCount", std::to_string(count));
  return Status::Ok();
}

void TfrmMainClient3000::ShowScanInterval() {
  const std::string seconds =
      ReadSetting(kControl, "LogScanIntervalSeconds", kDefaultScanIntervalSeconds);
  panes_.scan_interval = std::string(ScanIntervalLabelOf(seconds));
}

void TfrmMainClient3000::BtnUpdateClick() {
  WriteSetting(kControl, "LogScanIntervalSeconds", ScanIntervalSecondsOf(panes_.scan_interval));
}

Status TfrmMainClient3000::FormCreate() {
  ctx_.state.total_lines = 0;
  ctx_.state.profile_lines = 0;
  WriteSetting(kStatus, "Merging", "Busy");
  WriteSetting(kControl, "MergeClientStopped", "False");
  panes_.iterations = 0;

  // On failure LoadProfileList has already replaced the "False" written above with "True", so that
  // write must stay before this call.
  ORV_RETURN_IF_ERROR(LoadProfileList());
  ShowScanInterval();

  panes_.tray_enabled = true;
  // Only the exact text "True" shows the tray icon; any other spelling hides it.
  panes_.tray_visible = ReadSetting(kControl, "ShowMergeClient", "False") == "True";

  const long long max_lines =
      NormaliseMaxLinesPerProfile(ReadSetting(kControl, "MaxLinesPerProfile", "200000"));
  ctx_.state.max_lines_per_profile = max_lines;
  WriteSetting(kControl, "MaxLinesPerProfile", std::to_string(max_lines));
  // hardware_concurrency may return 0 when the number of cores is not known, so
  // NormaliseMergeThreads has to cope with 0.
  ctx_.state.merge_threads = NormaliseMergeThreads(ReadSetting(kControl, "MergeThreads", ""),
                                                   std::thread::hardware_concurrency());

  panes_.timer_interval_ms = 1000;
  panes_.timer_enabled = true;
  return Status::Ok();
}

void TfrmMainClient3000::Timer1Timer(TfrmMergeIt& merge) {
  // Nothing in this class switches the timer on again after FormCreate, so this line is what ends
  // the loop of RunTimer after one tick.
  panes_.timer_enabled = false;
  panes_.timer_interval_ms = 50000;
  WriteSetting(kStatus, "Status", "Busy parsing logs");
  WriteSetting(kStatus, "Started", dt::FormatDateTime(dt::kRegistryTimeFormat, ctx_.clock.Now()));
  WriteSetting(kStatus, "Ended", "");
  WriteSetting(kControl, "TimeBeforeNextScan", "Currently processing...");

  try {
    merge.Prepare();
    merge.MergeAllProfiles();
  } catch (const std::exception& e) {
    // The tick never lets a failure of the run escape; it is reported, not hidden.
    const std::string text = std::string("Error: the merge run failed: ") + e.what();
    panes_.AddLog(text);
    ctx_.notices.Inform(text);
    WriteSetting(kControl, "MergeClientStopped", "True");
    ctx_.state.terminating = true;
  } catch (...) {
    panes_.AddLog("Error: the merge run failed");
    ctx_.notices.Inform("Error: the merge run failed");
    WriteSetting(kControl, "MergeClientStopped", "True");
    ctx_.state.terminating = true;
  }

  WriteSetting(kStatus, "Status", "Idle");
  WriteSetting(kStatus, "Ended", dt::FormatDateTime(dt::kRegistryTimeFormat, ctx_.clock.Now()));
  WriteSetting(kStatus, "LinesScannedSoFar", "");
  WriteSetting(kStatus, "LinesStarted", "");
  WriteSetting(kStatus, "LinesEnded", "");
  WriteSetting(kStatus, "Linesnofz", "");
  WriteSetting(kControl, "TimeBeforeNextScan", "");
}

void TfrmMainClient3000::RunTimer(TfrmMergeIt& merge, const WaitForMessages& wait) {
  for (int wait_ms = 0; !ctx_.state.terminating && panes_.timer_enabled;
       wait_ms = panes_.timer_interval_ms) {
    wait(wait_ms);
    // The wait runs the message handlers, which may switch the timer off or mark the program
    // terminating, so both are tested again before a run begins.
    if (ctx_.state.terminating || !panes_.timer_enabled) return;
    Timer1Timer(merge);
  }
}

void TfrmMainClient3000::StopAndTerminate(TfrmMergeIt& merge, bool clear_last_site) {
  panes_.timer_enabled = false;
  ctx_.state.merge_stop = true;
  panes_.comment = "Stopped...Saving to database...";
  // Stops the running driver and posts a profile row still being edited, so the row is saved
  // before the program is marked as terminating.
  merge.RequestStop();
  // An empty LastSite gives the next process no resume profile. On the quit path the stored name
  // stays, and the next run goes on after it.
  if (clear_last_site) WriteSetting(kControl, "LastSite", "");
  WriteSetting(kControl, "MergeClientStopped", "True");
  ctx_.state.terminating = true;
}

void TfrmMainClient3000::OnQuitMessage(TfrmMergeIt& merge) { StopAndTerminate(merge, false); }

void TfrmMainClient3000::QuitMessageClick(TfrmMergeIt& merge) { StopAndTerminate(merge, true); }

bool TfrmMainClient3000::OnQueryEndSession(TfrmMergeIt& /*merge*/) {
  // Raises the merge stop flag alone; unlike StopAndTerminate, this neither stops the running
  // driver nor marks the program terminating.
  ctx_.state.merge_stop = true;
  return true;
}

void TfrmMainClient3000::FormDestroy() {
  panes_.tray_visible = false;
  panes_.tray_enabled = false;
  panes_.timer_enabled = false;
  WriteSetting(kStatus, "Merging", "Idle");
}

}  // namespace orv::merge
