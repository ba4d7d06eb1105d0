/*
 * Checks the helper functions that read and write settings by section on top of a registry store,
 * using the in-memory store so that write failures can be switched on and off. The readers differ
 * in ways the tests keep apart: whether the value is trimmed, which keys they look under, and what
 * they return on a miss. A failed write tells the caller nothing, so its outcome is seen only by
 * reading the value again.
 */
#include "platform/registry/services.h"

#include <gtest/gtest.h>

#include "platform/registry/memory_registry.h"

namespace orv::reg {
namespace {

TEST(RegistryServices, StatusValuesGoUnderTheSectionKey) {
  MemoryRegistry reg;
  // kStatus names only the section and the helper builds the full key from it, whereas
  // WriteKeyValue below is given the key spelled out.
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
  // The older key holds another number for the same name, so a wrong order of lookup would give
  // "1" instead of "50000".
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

TEST(ProductSettings, ReadAndWriteUnderTheProductKeyWithoutTheOlderKey) {
  MemoryRegistry reg;
  // A stored blank value counts as present: the trimming reader gives an empty string for it, not
  // the default "x".
  ASSERT_TRUE(reg.Write("SOFTWARE\\Orvanta\\Version 3.0.0.0\\Control", "Blanks", "   ").ok());
  ASSERT_TRUE(
      reg.Write("SOFTWARE\\Orvanta\\Version 3.0.0.0\\Control", "InstallPath3000", " /srv/orvanta/ ")
          .ok());
  ASSERT_TRUE(reg.Write("SOFTWARE\\OrvixDatabase\\Control", "ImageURL", "/old/").ok());
  ASSERT_TRUE(
      reg.Write("SOFTWARE\\Orvix\\Version 8.0.0.0\\Control", "ShowTitleLookup", " True ").ok());
  // The readers run while the table is being filled, so every write they rely on has to stand
  // above it.
  const struct {
    const char* name;
    std::string got;
    const char* want;
  } cases[] = {
      {"blanks trimmed to empty", ReadProductSetting(reg, kControl, "Blanks", "x"), ""},
      {"blanks kept by the machine reader",
       ReadMachineSetting(reg, SectionKey(kControl), "Blanks", "x"), "   "},
      {"trimmed", ReadProductSetting(reg, kControl, "installpath3000", ""), "/srv/orvanta/"},
      {"control reader", ReadControlSetting(reg, "InstallPath3000"), "/srv/orvanta/"},
      {"no older key", ReadProductSetting(reg, kControl, "ImageURL", "none"), "none"},
      {"missing key", ReadProductSetting(reg, "NoSuchSection", "X", "dflt"), "dflt"},
      {"missing control value", ReadControlSetting(reg, "Nothing"), ""},
      {"title lookup key", ReadOldProductSetting(reg, kControl, "ShowTitleLookup", ""), "True"},
      {"title lookup default", ReadOldProductSetting(reg, kStatus, "ShowTitleLookup", "F"), "F"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(ProductSettings, AWriteCreatesTheSectionAndAFailedWriteChangesNothing) {
  MemoryRegistry reg;
  WriteProductSetting(reg, "NewSection", "LastRefresh", "now");
  EXPECT_EQ(ReadProductSetting(reg, "NewSection", "LastRefresh", ""), "now");
  reg.FailWrites(Status::Io("read-only"));
  WriteProductSetting(reg, "NewSection", "LastRefresh", "later");
  // Nothing was stored under this key before, so the last check gets its default, while
  // LastRefresh keeps the value from before the failure.
  WriteMachineSetting(reg, "SOFTWARE\\Other", "A", "1");
  reg.StopFailing();
  EXPECT_EQ(ReadProductSetting(reg, "NewSection", "LastRefresh", ""), "now");
  EXPECT_EQ(ReadMachineSetting(reg, "SOFTWARE\\Other", "A", "missing"), "missing");
}

}  // namespace
}  // namespace orv::reg
