/*
 * Checks what a merge exchanges through the registry: the stop flag it reads and the progress it
 * writes as text. The functions work on a RegistrySettings channel, while the tests read the
 * registry underneath directly and so see the stored text itself. For the number of writes, a
 * counting registry stands between the channel and the values in memory. After a failed write the
 * channel stays shut for further writes, so a test that needs a working one makes its own.
 */
#include "mergemonitor/status/status_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mergemonitor/core/registry_settings.h"
#include "platform/datetime/datetime.h"
#include "platform/registry/memory_registry.h"
#include "platform/registry/services.h"

namespace orv::merge::status {
namespace {

// Blanks around the word are ignored but its case is not: "  True " stops the merge, "TRUE" does
// not.
TEST(StatusValuesTest, OnlyExactTrueStops) {
  reg::MemoryRegistry registry;
  RegistrySettings channel(registry);
  EXPECT_FALSE(StopRequested(channel)) << "missing value: False";
  struct Case {
    const char* stored;
    bool stops;
  };
  for (const Case& c : {Case{"True", true}, Case{"  True ", true}, Case{"true", false},
                        Case{"TRUE", false}, Case{"False", false}, Case{"", false}}) {
    SCOPED_TRACE(c.stored);
    // Written past the channel, which already exists, so StopRequested has to look at the registry
    // on each call to see the new value.
    reg::WriteStatusValue(registry, reg::kControl, kMergeClientStopped, c.stored);
    EXPECT_EQ(StopRequested(channel), c.stops);
  }
}

TEST(StatusValuesTest, ProgressIsWrittenInTheChannelFormats) {
  reg::MemoryRegistry registry;
  RegistrySettings channel(registry);
  const double t = dt::EncodeDateTime(2024, 3, 4, 21, 5, 3);
  WriteProgress(channel, 12500, t);
  WriteFileNumber(channel, 2, 7);
  WriteCurrentFile(channel, "/var/lib/orvanta/Sites/a/Extract/ex1.log");
  const std::string key = reg::SectionKey(reg::kStatus);
  // The "?" is the default for an absent value, so a value that was never written shows up as "?"
  // in the failure.
  EXPECT_EQ(reg::ReadRegValue(registry, key, "LinesScannedSoFar", "?"), "12500");
  EXPECT_EQ(reg::ReadRegValue(registry, key, "LinesEnded", "?"),
            "Monday, March 4, 2024,  at  09:05:03 PM");
  // The arguments are the current file first, then the total: 2 and 7 give "File 2 of 7".
  EXPECT_EQ(reg::ReadRegValue(registry, key, "CurrentNumber", "?"), "File 2 of 7");
  EXPECT_EQ(reg::ReadRegValue(registry, key, "CurrentFile", "?"),
            "/var/lib/orvanta/Sites/a/Extract/ex1.log");
  EXPECT_EQ(BoolText(true), "True");
  EXPECT_EQ(BoolText(false), "False");
}

// The registry's write steps counted (each a commit of the store); the values kept in memory.
class CountingRegistry final : public reg::Registry {
 public:
  std::optional<std::string> Read(std::string_view key, std::string_view name) const override {
    return inner.Read(key, name);
  }
  // Counts before passing the write on, so a write that fails in the inner registry is a step too.
  Status Write(std::string_view key, std::string_view name, std::string_view value) override {
    ++steps;
    return inner.Write(key, name, value);
  }
  // One step however many values the batch holds; this is what tells a batch from single writes.
  Status WriteMany(std::string_view key,
                   const std::vector<std::pair<std::string, std::string>>& values) override {
    ++steps;
    return inner.WriteMany(key, values);
  }
  // Public so that a test can make the writes fail below the counter.
  reg::MemoryRegistry inner;
  int steps = 0;
};

TEST(StatusValuesTest, ProgressIsOneWriteOfTheCountWithItsTime) {
  CountingRegistry registry;
  RegistrySettings channel(registry);
  const std::string key = reg::SectionKey(reg::kStatus);
  const double t = dt::EncodeDateTime(2024, 3, 4, 21, 5, 3);
  WriteProgress(channel, 12500, t);
  EXPECT_EQ(registry.steps, 1) << "every ReportLine lines: one commit, not one for each value";
  EXPECT_EQ(reg::ReadRegValue(registry, key, "LinesScannedSoFar", "?"), "12500");
  EXPECT_EQ(reg::ReadRegValue(registry, key, "LinesEnded", "?"),
            "Monday, March 4, 2024,  at  09:05:03 PM");
  // A write that fails changes neither value (a reader never sees a count beside another
  // point's time); it is noted once, and the writes after it are dropped without waiting again.
  registry.inner.FailWrites(Status::Busy("the registry is held"));
  WriteProgress(channel, 13000, dt::EncodeDateTime(2024, 3, 4, 21, 6, 0));
  EXPECT_EQ(reg::ReadRegValue(registry, key, "LinesScannedSoFar", "?"), "12500");
  EXPECT_EQ(reg::ReadRegValue(registry, key, "LinesEnded", "?"),
            "Monday, March 4, 2024,  at  09:05:03 PM");
  // The failure text names the first value of the batch together with the cause.
  EXPECT_NE(channel.write_failure().find("(Status\\LinesScannedSoFar)"), std::string::npos)
      << channel.write_failure();
  EXPECT_NE(channel.write_failure().find("the registry is held"), std::string::npos);
  registry.inner.StopFailing();
  // Taken after the failed write. The registry works again by now, so an unchanged count shows
  // that the channel dropped the write before it got here.
  const int steps = registry.steps;
  WriteProgress(channel, 14000, t);
  EXPECT_EQ(registry.steps, steps);
  EXPECT_EQ(reg::ReadRegValue(registry, key, "LinesScannedSoFar", "?"), "12500");
}

// Zero and negative settings give 500; from 1 upwards the number is used as it stands.
TEST(StatusValuesTest, ProgressIntervalDefaultsTo500) {
  EXPECT_EQ(ProgressInterval(0), 500);
  EXPECT_EQ(ProgressInterval(-3), 500);
  EXPECT_EQ(ProgressInterval(1), 1);
  EXPECT_EQ(ProgressInterval(2000), 2000);
}

}  // namespace
}  // namespace orv::merge::status
