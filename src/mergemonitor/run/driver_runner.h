#pragma once
// The merge run's way of merging one profile: a TfrmProcessBrkdown made for it, run with the
// options of an unattended merge (automatic, quiet, saving after each file, never a rebuild);
// and the merge of a scheduled run, which follows its schedule row.

#include <memory>
#include <string>

#include "mergemonitor/core/merge_context.h"
#include "mergemonitor/run/profile_runner.h"
#include "mergemonitor/run/tfrmprocessbrkdown.h"

namespace orv::merge {

class DriverRunner final : public ProfileRunner {
 public:
  DriverRunner(MergeContext& ctx, StatisticsTables& tables, TfrmProcessBrkdown::Parts parts)
      : ctx_(ctx), tables_(tables), parts_(std::move(parts)) {}

  std::string RunProfileDriver(const std::string& profile, double last_update,
                               ProgressSink& receiver) override;
  void StopRunningDriver() override;

  // The merge of a scheduled run: the driver follows the schedule row's CHANGEDATA and OUTPUTTO
  // (rebuilt for "Rebuild database completely" or none). The same answer as RunProfileDriver.
  struct ScheduleRow {
    std::string change_data;
    std::string output_to;
  };
  std::string RunScheduledDriver(const std::string& profile, double last_update,
                                 const ScheduleRow& schedule, ProgressSink& receiver);

 private:
  std::string Drive(const std::string& profile, double last_update, const ScheduleRow* schedule,
                    ProgressSink& receiver);

  MergeContext& ctx_;
  StatisticsTables& tables_;
  TfrmProcessBrkdown::Parts parts_;
  TfrmProcessBrkdown* running_ = nullptr;
};

}  // namespace orv::merge
