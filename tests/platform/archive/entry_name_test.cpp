/*
 * Runs a table of stored names through CheckEntryName and expects for each either the bare file
 * name or a refusal with a reason and an empty base name.
 */
#include "platform/archive/entry_name.h"

#include <gtest/gtest.h>

namespace orv::archive {
namespace {

// Both separators count, whichever system packed the archive. A ".." may undo an earlier folder,
// as in a/../b.log, but not climb above the start. A drive prefix is refused even without a slash.
TEST(EntryNameTest, BaseNameOrRefusal) {
  struct {
    const char* stored;
    const char* base;  // nullptr: refused
  } cases[] = {
      {"ex240115.log", "ex240115.log"},
      {"logs/2024/ex240115.log", "ex240115.log"},
      {"logs\\W3SVC1\\ex1.log", "ex1.log"},
      {"a/../b.log", "b.log"},
      {"./c.log", "c.log"},
      {"a//d.log", "d.log"},
      {"../evil.log", nullptr},
      {"a/../../evil.log", nullptr},
      {"..\\evil.log", nullptr},
      {"/etc/passwd", nullptr},
      {"\\evil.log", nullptr},
      {"\\\\host\\share\\evil.log", nullptr},
      {"C:\\evil.log", nullptr},
      {"c:evil.log", nullptr},
      {"", nullptr},
      {".", nullptr},
      {"..", nullptr},
      {"logs/", nullptr},
      {"logs/..", nullptr},
      {"bad\nname.log", nullptr},
      {"bell\x07.log", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EntryName name = CheckEntryName(c.stored);
    if (c.base == nullptr) {
      EXPECT_FALSE(name.ok());
      EXPECT_FALSE(name.refusal.empty());
      EXPECT_TRUE(name.base_name.empty());
    } else {
      EXPECT_TRUE(name.ok()) << name.refusal;
      EXPECT_EQ(name.base_name, c.base);
    }
  }
  // Longer than the 255 bytes that common Linux file systems allow for a file name.
  EXPECT_FALSE(CheckEntryName(std::string(300, 'x')).ok());
}

}  // namespace
}  // namespace orv::archive
