#include "services/stroven/tmergethread.h"

#include <charconv>
#include <limits>

#include "base/ascii.h"
#include "platform/registry/services.h"

namespace orv::svc {

int ScanIntervalMs(std::string_view seconds_text) {
  const std::string_view text = ascii::Trim(seconds_text);
  long long seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (ec != std::errc() || end != text.data() + text.size()) seconds = 0;
  if (seconds == 0) seconds = 2;
  // The interval is kept in a 32-bit count of milliseconds.
  constexpr long long kMax = std::numeric_limits<int>::max() / 1000;
  if (seconds > kMax) seconds = kMax;
  if (seconds < -kMax) seconds = -kMax;
  return static_cast<int>(seconds * 1000);
}

std::string TMergeThread::ReadTrimmed(std::string_view section, std::string_view name,
                                      std::string_view fallback) const {
  return std::string(
      ascii::Trim(reg::ReadRegValue(registry_, reg::SectionKey(section), name, fallback)));
}

void TMergeThread::Write(std::string_view section, std::string_view name, std::string_view value) {
  reg::WriteStatusValue(registry_, section, name, value);
}

bool TMergeThread::IsMergeClientRunning() const {
  return ReadTrimmed(reg::kControl, "MergeClientStopped", "True") == "False" &&
         !ReadTrimmed(reg::kStatus, "LinesScannedSoFar", "").empty();
}

void TMergeThread::SignalMergeClientStop() { Write(reg::kControl, "MergeClientStopped", "True"); }

void TMergeThread::StartMergeClient() {
  launcher_.Reap();
  if (ReadTrimmed(reg::kControl, "MergeClientStopped", "True") == "False" &&
      IsMergeClientRunning()) {
    return;
  }
  if (!launcher_.ProgramExists(program_)) {
    launcher_.QuitRunningCopy();
    waiter_.RequestTermination();  // the service stays started but idle
    return;
  }
  if (!IsMergeClientRunning()) {
    launcher_.Start(program_);
    Write(reg::kControl, "MergeClientStopped", "False");
  }
}

void TMergeThread::Execute() {
  if (!waiter_.SleepFor(2)) return;
  while (!waiter_.TerminationRequested()) {
    // 1. Start the merge monitor when it is not running, and give it time to say it runs.
    if (!waiter_.Step()) return;
    if (!IsMergeClientRunning()) {
      StartMergeClient();
      if (!waiter_.SleepFor(5000)) return;
    }
    // 2. Heartbeat while the run is watched.
    long long n = 0;
    do {
      if (!waiter_.Step()) return;
      ++n;
      Write(reg::kControl, "Counter", std::to_string(n));
      if (!waiter_.SleepFor(1000)) return;
    } while (IsMergeClientRunning());
    launcher_.Reap();
    // 3. A run cut short is started again at once.
    if (!ReadTrimmed(reg::kControl, "LastSite", "").empty()) continue;
    if (waiter_.TerminationRequested()) return;
    // 5. The merge monitor counts as stopped until the next start.
    SignalMergeClientStop();
    // 6. Countdown.
    for (int t = 0; t < interval_ms_ && !waiter_.TerminationRequested(); t += 1000) {
      if (!waiter_.Step()) return;
      if (!ReadTrimmed(reg::kControl, "LastSite", "").empty()) break;
      if (ReadTrimmed(reg::kStatus, "Merging", "Idle") != "Idle") {
        Write(reg::kControl, "TimeBeforeNextScan", "Busy Processing...");
      } else {
        Write(reg::kControl, "TimeBeforeNextScan", std::to_string((interval_ms_ - t) / 1000));
      }
      if (!waiter_.SleepFor(1000)) return;
    }
  }
}

}  // namespace orv::svc
