#include "shared/lookup_lists.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace orv::shared {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LookupLists, ShippedListsMatchTheDataFolder) {
  ASSERT_EQ(ShippedLookupLists().size(), 7u);
  for (const ShippedList& list : ShippedLookupLists()) {
    SCOPED_TRACE(std::string(list.file_name));
    EXPECT_EQ(list.content, ReadAll(fs::path(ORV_SOURCE_DIR) / "data" / "DataMDM" /
                                    std::string(list.file_name)));
    EXPECT_EQ(list.content.find('\r'), std::string_view::npos);
  }
}

TEST(LookupLists, InstallWritesOnlyMissingLists) {
  char tmpl[] = "/tmp/orv_lists_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path base = tmpl;
  // An existing folder in another case with one edited list.
  fs::create_directories(base / "datamdm");
  std::ofstream(base / "datamdm" / "councode.txt") << "CountryCode\tCountryName\tRegion\nXX\tMine\tHere\n";

  Result<std::vector<fs::path>> first = InstallLookupLists(base);
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  EXPECT_EQ(first->size(), 6u);
  EXPECT_FALSE(fs::exists(base / "DataMDM"));  // the existing folder was used
  EXPECT_NE(ReadAll(base / "datamdm" / "councode.txt").find("Mine"), std::string::npos);
  for (const fs::path& p : *first) EXPECT_EQ(p.parent_path(), base / "datamdm");
  EXPECT_EQ(ReadAll(base / "datamdm" / "BrTypes.txt"), ShippedLookupLists()[6].content);

  Result<std::vector<fs::path>> second = InstallLookupLists(base);
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(second->empty());
  for (const auto& entry : fs::directory_iterator(base / "datamdm"))
    EXPECT_EQ(entry.path().extension(), ".txt") << entry.path();  // no temporary file left
  fs::remove_all(base);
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
