#pragma once
// TStatsMerger3000: the merging service "StatsMerger3000" ("Orvanta Merging Service Version
// 3.0.0.0"). It keeps the merge monitor running on the scan interval without a logged-on user,
// through a worker thread (TMergeThread), and answers the service controls: start, stop, pause
// and continue. The registry values it writes:
//   create      MergeClientStopped "True", MergeServerRunning "False"
//   start       MergeClientStopped "True", MergeServerRunning "True"
//   stop        MergeClientStopped "True", MergeServerRunning "False" (after the worker ended, so
//               no later write of the worker can change them)
//   continue    MergeClientStopped "False", MergeServerRunning "True"

#include <memory>
#include <string>
#include <thread>

#include "platform/registry/registry.h"
#include "services/stroven/service_control.h"
#include "services/stroven/tmergethread.h"

namespace orv::svc {

inline constexpr std::string_view kServiceName = "StatsMerger3000";
inline constexpr std::string_view kDisplayName = "Orvanta Merging Service Version 3.0.0.0";

class TStatsMerger3000 {
 public:
  // `program` is the merge monitor's program file. Registry and launcher must outlive the service.
  TStatsMerger3000(reg::Registry& registry, MergeClientLauncher& launcher, std::string program);
  ~TStatsMerger3000();  // stops a running worker
  TStatsMerger3000(const TStatsMerger3000&) = delete;
  TStatsMerger3000& operator=(const TStatsMerger3000&) = delete;

  void ServiceCreate();
  void ServiceStart();
  void ServiceStop();
  void ServicePause();
  void ServiceContinue();

  int interval_ms() const { return interval_ms_; }
  bool paused() const { return control_.paused(); }
  bool worker_running() const { return worker_thread_.joinable(); }

 private:
  reg::Registry& registry_;
  MergeClientLauncher& launcher_;
  std::string program_;
  int interval_ms_ = 0;
  ServiceControl control_;
  std::unique_ptr<TMergeThread> worker_;
  std::thread worker_thread_;
};

// Starts the merge monitor as its own process: no shell, no arguments, its folder as the current
// folder and in front of PATH; ends of earlier children are collected without waiting. A running
// copy is asked to end with SIGTERM (found by the process id in its instance lock file).
class ProcessLauncher final : public MergeClientLauncher {
 public:
  // `instance_lock` is the merge monitor's lock file (<root>/brakkon.lock).
  explicit ProcessLauncher(std::string instance_lock) : instance_lock_(std::move(instance_lock)) {}
  bool ProgramExists(const std::string& program) override;
  void Start(const std::string& program) override;
  void QuitRunningCopy() override;
  void Reap() override;

 private:
  std::string instance_lock_;
};

}  // namespace orv::svc
