#pragma once
// The merge run's way of merging one profile: a TfrmProcessBrkdown made for it, run with the
// options of an unattended merge (automatic, quiet, saving after each file, never a rebuild).

#include <memory>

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

 private:
  MergeContext& ctx_;
  StatisticsTables& tables_;
  TfrmProcessBrkdown::Parts parts_;
  TfrmProcessBrkdown* running_ = nullptr;
};

}  // namespace orv::merge
