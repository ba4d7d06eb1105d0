/*
 * Merges one profile with a driver built for that call alone, and turns load errors, table errors
 * and standard exceptions into the returned text, where empty means success. Both public run
 * methods go through Drive, and a null schedule row marks the automatic run. While Drive is
 * active, running_ points at its local driver so that a stop request can reach it.
 */
#include "mergemonitor/run/driver_runner.h"

#include <exception>

#include "base/ascii.h"
#include "mergemonitor/core/progress_codes.h"

namespace orv::merge {

std::string DriverRunner::RunProfileDriver(const std::string& profile, double last_update,
                                           ProgressSink& receiver) {
  return Drive(profile, last_update, nullptr, receiver);
}

std::string DriverRunner::RunScheduledDriver(const std::string& profile, double last_update,
                                             const ScheduleRow& schedule, ProgressSink& receiver) {
  return Drive(profile, last_update, &schedule, receiver);
}

std::string DriverRunner::Drive(const std::string& profile, double last_update,
                                const ScheduleRow* schedule, ProgressSink& receiver) {
  std::string error;
  try {
    TfrmProcessBrkdown driver(ctx_, tables_, parts_);
    running_ = &driver;
    // Declared after the driver, so it is destroyed first: running_ is null again before the
    // driver dies, on early return and on exceptions alike.
    struct Clear {
      TfrmProcessBrkdown*& running;
      ~Clear() { running = nullptr; }
    } clear{running_};

    ctx_.state.run_type = kRunTypeMergeRun;
    driver.SetProfile(profile);
    driver.SetReceiver(&receiver);
    const Status loaded = driver.LoadProfile();
    if (!loaded.ok()) return loaded.message();
    driver.save_each_file = true;
    driver.last_update = last_update;
    driver.scheduled = schedule != nullptr;
    driver.automatic = schedule == nullptr;
    driver.quiet = true;
    bool rebuild = false;
    if (schedule != nullptr) {
      driver.schedule_change_data = std::string(ascii::Trim(schedule->change_data));
      driver.schedule_output_to = schedule->output_to;
      // Only a scheduled run can rebuild: a CHANGEDATA of blanks trims to empty and counts as a
      // rebuild, while any other text than kChangeDataRebuild leaves it false.
      rebuild =
          driver.schedule_change_data.empty() || driver.schedule_change_data == kChangeDataRebuild;
    }
    driver.SendProgress("Parsing...", progress_code::kText);
    const Status opened = tables_.OpenAll(driver.Folders().data);
    if (opened.ok()) {
      driver.Run(rebuild);
    } else {
      driver.ReportProfileError("the statistics tables cannot be opened: " + opened.message());
    }
    // Also reached when the tables did not open; the error is read last, so it includes whatever
    // these two steps report.
    driver.SaveCookies();
    driver.CloseTables();
    error = driver.profile_error();
  } catch (const std::exception& e) {
    error = std::string("the merge of the profile failed: ") + e.what();
  }
  return error;
}

void DriverRunner::StopRunningDriver() {
  if (running_ != nullptr) running_->SetStopped();
}

}  // namespace orv::merge
