// The service controls: the values each one writes, and a worker held by a pause and released by
// a stop at once.
#include "services/stroven/tstatsmerger3000.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "platform/registry/memory_registry.h"
#include "platform/registry/services.h"

namespace orv::svc {
namespace {

using namespace std::chrono_literals;

class CountingLauncher final : public MergeClientLauncher {
 public:
  bool ProgramExists(const std::string&) override { return true; }
  void Start(const std::string&) override { ++starts; }
  void QuitRunningCopy() override {}
  std::atomic<int> starts{0};
};

std::string Control(const reg::Registry& r, std::string_view name) {
  return r.GetString(reg::SectionKey(reg::kControl), name, "<none>");
}

TEST(StatsMergerServiceTest, EachControlWritesItsValues) {
  reg::MemoryRegistry registry;
  CountingLauncher launcher;
  (void)registry.Write(reg::SectionKey(reg::kControl), "LogScanIntervalSeconds", " 10 ");
  TStatsMerger3000 service(registry, launcher, "/opt/orvanta/brakkon");

  service.ServiceCreate();
  EXPECT_EQ(Control(registry, "MergeClientStopped"), "True");
  EXPECT_EQ(Control(registry, "MergeServerRunning"), "False");

  service.ServiceStart();
  EXPECT_EQ(Control(registry, "MergeServerRunning"), "True");
  EXPECT_EQ(service.interval_ms(), 10000);
  EXPECT_TRUE(service.worker_running());

  service.ServicePause();
  EXPECT_TRUE(service.paused());
  service.ServiceContinue();
  EXPECT_FALSE(service.paused());
  EXPECT_EQ(Control(registry, "MergeClientStopped"), "False");
  EXPECT_EQ(Control(registry, "MergeServerRunning"), "True");

  service.ServiceStop();
  EXPECT_FALSE(service.worker_running());
  EXPECT_EQ(Control(registry, "MergeClientStopped"), "True");
  EXPECT_EQ(Control(registry, "MergeServerRunning"), "False");
}

TEST(ServiceControlTest, PauseHoldsTheWorkerAndStopReleasesEveryWait) {
  ServiceControl control;
  control.Pause();
  auto held = std::async(std::launch::async, [&] { return control.Step(); });
  EXPECT_EQ(held.wait_for(200ms), std::future_status::timeout);
  control.Continue();
  EXPECT_TRUE(held.get());

  auto sleeping = std::async(std::launch::async, [&] { return control.SleepFor(600000); });
  control.Pause();
  auto paused_step = std::async(std::launch::async, [&] { return control.Step(); });
  control.RequestTermination();
  EXPECT_FALSE(sleeping.get());     // a ten-minute wait ends at the stop
  EXPECT_FALSE(paused_step.get());  // and so does a pause
  EXPECT_FALSE(control.SleepFor(1));
  EXPECT_TRUE(control.TerminationRequested());
}

}  // namespace
}  // namespace orv::svc
