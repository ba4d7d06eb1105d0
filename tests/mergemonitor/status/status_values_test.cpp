#include "mergemonitor/status/status_values.h"

#include <gtest/gtest.h>

#include "mergemonitor/core/registry_settings.h"
#include "platform/datetime/datetime.h"
#include "platform/registry/memory_registry.h"
#include "platform/registry/services.h"

namespace orv::merge::status {
namespace {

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
  EXPECT_EQ(reg::ReadRegValue(registry, key, "LinesScannedSoFar", "?"), "12500");
  EXPECT_EQ(reg::ReadRegValue(registry, key, "LinesEnded", "?"),
            "Monday, March 4, 2024,  at  09:05:03 PM");
  EXPECT_EQ(reg::ReadRegValue(registry, key, "CurrentNumber", "?"), "File 2 of 7");
  EXPECT_EQ(reg::ReadRegValue(registry, key, "CurrentFile", "?"),
            "/var/lib/orvanta/Sites/a/Extract/ex1.log");
  EXPECT_EQ(BoolText(true), "True");
  EXPECT_EQ(BoolText(false), "False");
}

TEST(StatusValuesTest, ProgressIntervalDefaultsTo500) {
  EXPECT_EQ(ProgressInterval(0), 500);
  EXPECT_EQ(ProgressInterval(-3), 500);
  EXPECT_EQ(ProgressInterval(1), 1);
  EXPECT_EQ(ProgressInterval(2000), 2000);
}

}  // namespace
}  // namespace orv::merge::status
