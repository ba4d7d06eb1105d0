#include "platform/registry/services.h"

#include <gtest/gtest.h>

#include "platform/registry/memory_registry.h"

namespace orv::reg {
namespace {

TEST(RegistryServices, StatusValuesGoUnderTheSectionKey) {
  MemoryRegistry reg;
  WriteStatusValue(reg, kStatus, "Status", "Busy parsing logs");
  EXPECT_EQ(reg.Read("SOFTWARE\\Orvanta\\Version 3.0.0.0\\Status", "Status"), "Busy parsing logs");
  WriteKeyValue(reg, "SOFTWARE\\Orvanta\\Version 3.0.0.0\\Control", "LastSite", "Shop");
  EXPECT_EQ(ReadRegValue(reg, SectionKey(kControl), "lastsite", ""), "Shop");
}

TEST(RegistryServices, FailedWritesAreIgnoredAndLeaveTheOldValue) {
  MemoryRegistry reg;
  WriteStatusValue(reg, kControl, "Counter", "1");
  reg.FailWrites(Status::Io("disk full"));
  WriteStatusValue(reg, kControl, "Counter", "2");  // no failure reaches the caller
  reg.StopFailing();
  EXPECT_EQ(ReadRegValue(reg, SectionKey(kControl), "Counter", "0"), "1");
}

TEST(RegistryServices, ReadsFallBackInOrder) {
  MemoryRegistry reg;
  ASSERT_TRUE(
      reg.Write("SOFTWARE\\Orvanta\\Version 3.0.0.0\\Control", "MaxLinesPerProfile", "  50000 ")
          .ok());
  ASSERT_TRUE(reg.Write("SOFTWARE\\OrvixDatabase\\Control", "MaxLinesPerProfile", "1").ok());
  ASSERT_TRUE(reg.Write("SOFTWARE\\OrvixDatabase\\Control", "ImageURL", " /img/ ").ok());
  const struct {
    const char* name;
    const char* want;
  } cases[] = {{"MaxLinesPerProfile", "50000"},  // the product key first, trimmed
               {"ImageURL", "/img/"},            // then the older key, trimmed
               {"ShowMergeClient", "False"}};    // then the default
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadSetting(reg, kControl, c.name, "False"), c.want);
  }
  // The plain reader returns the stored string as it is, and knows no fallback key.
  EXPECT_EQ(ReadRegValue(reg, SectionKey(kControl), "MaxLinesPerProfile", ""), "  50000 ");
  EXPECT_EQ(ReadRegValue(reg, SectionKey(kControl), "ImageURL", "none"), "none");
}

}  // namespace
}  // namespace orv::reg
