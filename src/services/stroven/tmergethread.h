#pragma once
// TMergeThread: the worker of the merging service. It keeps the merge monitor running on the scan
// interval: starts it when it is not running, writes the heartbeat Control\Counter once a second
// while a run is watched, and counts the interval down in Control\TimeBeforeNextScan ("Busy
// Processing..." while Status\Merging is not "Idle"). A run cut short (Control\LastSite set) is
// started again at once. All exchange with the merge monitor is through registry values.

#include <string>

#include "platform/registry/registry.h"
#include "services/stroven/service_control.h"

namespace orv::svc {

// Starts the merge monitor program. The real one spawns a process; tests record the calls.
class MergeClientLauncher {
 public:
  virtual ~MergeClientLauncher() = default;
  virtual bool ProgramExists(const std::string& program) = 0;
  // Starts the program with no arguments, in its own folder, without waiting for it.
  virtual void Start(const std::string& program) = 0;
  // Asks a running copy of the merge monitor to end (its program file is gone).
  virtual void QuitRunningCopy() = 0;
  // Collects the ends of programs started earlier (no waiting).
  virtual void Reap() {}
};

class TMergeThread {
 public:
  // `program` is the merge monitor's program file. All must outlive the worker.
  TMergeThread(reg::Registry& registry, Waiter& waiter, MergeClientLauncher& launcher,
               std::string program, int interval_ms)
      : registry_(registry),
        waiter_(waiter),
        launcher_(launcher),
        program_(std::move(program)),
        interval_ms_(interval_ms) {}

  // The loop, until termination is requested.
  void Execute();

  // True when Control\MergeClientStopped is "False" and Status\LinesScannedSoFar is not empty.
  bool IsMergeClientRunning() const;
  void StartMergeClient();
  void SignalMergeClientStop();

 private:
  std::string ReadTrimmed(std::string_view section, std::string_view name,
                          std::string_view fallback) const;
  void Write(std::string_view section, std::string_view name, std::string_view value);

  reg::Registry& registry_;
  Waiter& waiter_;
  MergeClientLauncher& launcher_;
  std::string program_;
  int interval_ms_;
};

// The scan interval in milliseconds from the text of Control\LogScanIntervalSeconds: trimmed, a
// text that is not a whole number counts as 0, and 0 becomes 2 seconds.
int ScanIntervalMs(std::string_view seconds_text);

}  // namespace orv::svc
