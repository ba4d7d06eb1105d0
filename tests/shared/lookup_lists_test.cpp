#include "shared/lookup_lists.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "shared/temp_root.h"

namespace orv::shared {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempRoot;

TEST(LookupLists, ShippedListsMatchTheDataFolder) {
  ASSERT_EQ(ShippedLookupLists().size(), 7u);
  for (const ShippedList& list : ShippedLookupLists()) {
    SCOPED_TRACE(std::string(list.file_name));
    EXPECT_EQ(list.content, ReadFile(fs::path(ORV_SOURCE_DIR) / "data" / "DataMDM" /
                                     std::string(list.file_name)));
    EXPECT_EQ(list.content.find('\r'), std::string_view::npos);
  }
}

TEST(LookupLists, InstallWritesOnlyMissingLists) {
  const TempRoot root;
  const fs::path base = root.path();
  // An existing folder in another case with one edited list.
  fs::create_directories(base / "datamdm");
  std::ofstream(base / "datamdm" / "councode.txt")
      << "CountryCode\tCountryName\tRegion\nXX\tMine\tHere\n";

  Result<std::vector<fs::path>> first = InstallLookupLists(base);
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  EXPECT_EQ(first->size(), 6u);
  EXPECT_FALSE(fs::exists(base / "DataMDM"));  // the existing folder was used
  EXPECT_NE(ReadFile(base / "datamdm" / "councode.txt").find("Mine"), std::string::npos);
  for (const fs::path& p : *first) EXPECT_EQ(p.parent_path(), base / "datamdm");
  EXPECT_EQ(ReadFile(base / "datamdm" / "BrTypes.txt"), ShippedLookupLists()[6].content);

  Result<std::vector<fs::path>> second = InstallLookupLists(base);
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(second->empty());
  for (const auto& entry : fs::directory_iterator(base / "datamdm"))
    EXPECT_EQ(entry.path().extension(), ".txt") << entry.path();  // no temporary file left
}

TEST(LookupLists, InstallReportsAnUnusableBase) {
  char tmpl[] = "/tmp/orv_lists_file_XXXXXX";
  const int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  const Result<std::vector<fs::path>> r = InstallLookupLists(tmpl);  // the base is a file
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.status().code(), Code::kIo);
  fs::remove(tmpl);
}

}  // namespace
}  // namespace orv::shared
