// The worker of the merging service on virtual time: a stand-in merge monitor that "runs" for a
// while after each start, and a waiter whose sleeps move a clock instead of waiting.
#include "services/stroven/tmergethread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry/memory_registry.h"
#include "platform/registry/services.h"

namespace orv::svc {
namespace {

// Keeps every write of the values the worker reports, in order.
class RecordingRegistry final : public reg::Registry {
 public:
  std::optional<std::string> Read(std::string_view key, std::string_view name) const override {
    return inner_.Read(key, name);
  }
  Status Write(std::string_view key, std::string_view name, std::string_view value) override {
    writes.push_back(std::string(name) + "=" + std::string(value));
    return inner_.Write(key, name, value);
  }
  Status WriteMany(std::string_view key,
                   const std::vector<std::pair<std::string, std::string>>& values) override {
    return inner_.WriteMany(key, values);
  }
  // Values the stand-in merge monitor writes (not recorded).
  void Set(std::string_view section, std::string_view name, std::string_view value) {
    (void)inner_.Write(reg::SectionKey(section), name, value);
  }
  std::string Get(std::string_view section, std::string_view name) const {
    return inner_.GetString(reg::SectionKey(section), name, "<none>");
  }
  // The written values of one name, in order.
  std::vector<std::string> Written(std::string_view name) const {
    std::vector<std::string> out;
    const std::string prefix = std::string(name) + "=";
    for (const std::string& w : writes)
      if (w.rfind(prefix, 0) == 0) out.push_back(w.substr(prefix.size()));
    return out;
  }
  std::vector<std::string> writes;

 private:
  reg::MemoryRegistry inner_;
};

// Virtual time: SleepFor moves the clock and lets the stand-in merge monitor act; the run ends
// when the clock passes `end_ms`.
class VirtualWaiter final : public Waiter {
 public:
  bool SleepFor(int ms) override {
    if (terminate_) return false;
    now_ms += ms;
    if (tick) tick(now_ms);
    if (now_ms >= end_ms) terminate_ = true;
    return !terminate_;
  }
  bool Step() override { return !terminate_; }
  bool TerminationRequested() const override { return terminate_; }
  void RequestTermination() override { terminate_ = true; }

  long long now_ms = 0;
  long long end_ms = 60000;
  std::function<void(long long)> tick;

 private:
  bool terminate_ = false;
};

// The stand-in merge monitor: a start makes it "scan" (LinesScannedSoFar set) for `run_ms`, then
// it clears the value and says it stopped, as the merge monitor does at the end of a run.
class FakeMergeMonitor final : public MergeClientLauncher {
 public:
  FakeMergeMonitor(RecordingRegistry& registry, VirtualWaiter& waiter)
      : registry_(registry), waiter_(waiter) {
    waiter_.tick = [this](long long now) {
      if (running_ && now >= run_end_) {
        running_ = false;
        registry_.Set(reg::kStatus, "LinesScannedSoFar", "");
        registry_.Set(reg::kControl, "MergeClientStopped", "True");
        if (cut_short_runs > 0) {
          --cut_short_runs;
          registry_.Set(reg::kControl, "LastSite", "Shop");
        } else {
          registry_.Set(reg::kControl, "LastSite", "");
        }
      }
    };
  }
  bool ProgramExists(const std::string&) override { return program_there; }
  void Start(const std::string& program) override {
    starts.push_back(waiter_.now_ms);
    started_program = program;
    running_ = true;
    run_end_ = waiter_.now_ms + run_ms;
    registry_.Set(reg::kStatus, "LinesScannedSoFar", "120");
  }
  void QuitRunningCopy() override { ++quits; }

  bool program_there = true;
  long long run_ms = 3000;
  int cut_short_runs = 0;
  std::vector<long long> starts;
  std::string started_program;
  int quits = 0;

 private:
  RecordingRegistry& registry_;
  VirtualWaiter& waiter_;
  bool running_ = false;
  long long run_end_ = 0;
};

class MergeThreadTest : public ::testing::Test {
 protected:
  TMergeThread Worker(int interval_ms) {
    return TMergeThread(registry_, waiter_, monitor_, "/opt/orvanta/brakkon", interval_ms);
  }
  RecordingRegistry registry_;
  VirtualWaiter waiter_;
  FakeMergeMonitor monitor_{registry_, waiter_};
};

TEST(ScanIntervalTest, SecondsTextToMilliseconds) {
  const struct {
    const char* text;
    int ms;
  } cases[] = {
      {"", 2000},    {"0", 2000},  {"abc", 2000}, {"10", 10000},
      {" 7 ", 7000}, {"3x", 2000}, {"-5", -5000}, {"99999999999", 2147483000},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanIntervalMs(c.text), c.ms) << "'" << c.text << "'";
}

TEST_F(MergeThreadTest, StartsWatchesCountsDownAndStartsAgain) {
  waiter_.end_ms = 22000;
  TMergeThread worker = Worker(4000);
  worker.Execute();

  // The first start after the 2 ms entry sleep; the run lasts 3 s and is watched 5 s (the start
  // wait) plus one heartbeat second; then four countdown seconds; then the next start.
  ASSERT_GE(monitor_.starts.size(), 2u);
  EXPECT_EQ(monitor_.starts[0], 2);
  EXPECT_EQ(monitor_.started_program, "/opt/orvanta/brakkon");
  EXPECT_EQ(monitor_.starts[1] - monitor_.starts[0], 5000 + 1000 + 4000);
  const std::vector<std::string> countdown = registry_.Written("TimeBeforeNextScan");
  ASSERT_GE(countdown.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(countdown.begin(), countdown.begin() + 4),
            (std::vector<std::string>{"4", "3", "2", "1"}));
  // Each watch counts its heartbeat from 1 again.
  const std::vector<std::string> counter = registry_.Written("Counter");
  ASSERT_GE(counter.size(), 2u);
  EXPECT_EQ(counter[0], "1");
  EXPECT_EQ(counter[1], "1");
  // Started: "False"; after the watch: "True", before the countdown.
  const std::vector<std::string> stopped = registry_.Written("MergeClientStopped");
  ASSERT_GE(stopped.size(), 3u);
  EXPECT_EQ(stopped[0], "False");
  EXPECT_EQ(stopped[1], "True");
  EXPECT_EQ(stopped[2], "False");
}

TEST_F(MergeThreadTest, HeartbeatCountsWhileALongRunGoesOn) {
  monitor_.run_ms = 12000;
  waiter_.end_ms = 16000;
  TMergeThread worker = Worker(30000);
  worker.Execute();
  const std::vector<std::string> counter = registry_.Written("Counter");
  ASSERT_GE(counter.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(counter[i], std::to_string(i + 1));
}

TEST_F(MergeThreadTest, BusyWhileTheMergeMonitorIsMerging) {
  waiter_.end_ms = 9000;
  registry_.Set(reg::kStatus, "Merging", "Merging Shop");
  TMergeThread worker = Worker(10000);
  worker.Execute();
  const std::vector<std::string> countdown = registry_.Written("TimeBeforeNextScan");
  ASSERT_FALSE(countdown.empty());
  for (const std::string& v : countdown) EXPECT_EQ(v, "Busy Processing...");
}

TEST_F(MergeThreadTest, ARunCutShortStartsAgainWithoutCountdown) {
  monitor_.cut_short_runs = 1;
  waiter_.end_ms = 14000;
  TMergeThread worker = Worker(60000);
  worker.Execute();
  ASSERT_GE(monitor_.starts.size(), 2u);
  EXPECT_EQ(monitor_.starts[1] - monitor_.starts[0], 5000 + 1000);
  // The second start follows the first watch directly: no countdown value in between, and the
  // stopped flag is not set to "True" by the worker before it.
  const auto& w = registry_.writes;
  const auto second_start = std::find(std::find(w.begin(), w.end(), "MergeClientStopped=False") + 1,
                                      w.end(), "MergeClientStopped=False");
  ASSERT_NE(second_start, w.end());
  EXPECT_EQ(std::count_if(w.begin(), second_start,
                          [](const std::string& s) {
                            return s.rfind("TimeBeforeNextScan=", 0) == 0 ||
                                   s == "MergeClientStopped=True";
                          }),
            0);
}

TEST_F(MergeThreadTest, StoppedFlagFalseWithNoLinesCountsAsNotRunning) {
  registry_.Set(reg::kControl, "MergeClientStopped", "False");
  registry_.Set(reg::kStatus, "LinesScannedSoFar", "");
  TMergeThread worker = Worker(2000);
  EXPECT_FALSE(worker.IsMergeClientRunning());
  registry_.Set(reg::kStatus, "LinesScannedSoFar", " 12 ");
  EXPECT_TRUE(worker.IsMergeClientRunning());
  registry_.Set(reg::kControl, "MergeClientStopped", "false");  // compared with case
  EXPECT_FALSE(worker.IsMergeClientRunning());

  registry_.Set(reg::kControl, "MergeClientStopped", "False");
  registry_.Set(reg::kStatus, "LinesScannedSoFar", "");
  waiter_.end_ms = 100;
  worker.Execute();
  EXPECT_EQ(monitor_.starts.size(), 1u);
}

TEST_F(MergeThreadTest, MissingProgramQuitsARunningCopyAndEndsTheWorker) {
  monitor_.program_there = false;
  TMergeThread worker = Worker(2000);
  worker.Execute();
  EXPECT_TRUE(monitor_.starts.empty());
  EXPECT_EQ(monitor_.quits, 1);
  EXPECT_TRUE(waiter_.TerminationRequested());
  EXPECT_LT(waiter_.now_ms, 10000);
}

TEST_F(MergeThreadTest, ANegativeIntervalEndsTheCountdownAtOnce) {
  waiter_.end_ms = 15000;
  TMergeThread worker = Worker(-5000);
  worker.Execute();
  ASSERT_GE(monitor_.starts.size(), 2u);
  EXPECT_EQ(monitor_.starts[1] - monitor_.starts[0], 5000 + 1000);
  EXPECT_TRUE(registry_.Written("TimeBeforeNextScan").empty());
}

}  // namespace
}  // namespace orv::svc
