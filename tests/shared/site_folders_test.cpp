#include "shared/site_folders.h"

#include <gtest/gtest.h>

#include "shared/temp_root.h"

namespace orv::shared {
namespace {

using testing::ReadFile;
using testing::TempRoot;
using testing::Touch;
namespace fs = std::filesystem;

TEST(SiteFoldersTest, CreatesTheTreeAndCopiesTheTemplates) {
  TempRoot root;
  Touch(root.path() / "Data" / "template.txt", "new");
  ASSERT_TRUE(CreateSiteFolders(root.path(), "Shop", true).ok());
  for (const char* sub : {"Data", "HTML", "LogFiles", "UnProcessed", "Extract"})
    EXPECT_TRUE(fs::is_directory(root.path() / "Sites" / "Shop" / sub)) << sub;
  EXPECT_EQ(ReadFile(root.path() / "Sites" / "Shop" / "Data" / "template.txt"), "new");

  Touch(root.path() / "Sites" / "Shop" / "Data" / "template.txt", "kept");
  ASSERT_TRUE(CreateSiteFolders(root.path(), "shop", true).ok())
      << "the existing folder is found without case";
  EXPECT_EQ(ReadFile(root.path() / "Sites" / "Shop" / "Data" / "template.txt"), "kept");
  EXPECT_FALSE(fs::exists(root.path() / "Sites" / "shop"));
  ASSERT_TRUE(CreateSiteFolders(root.path(), "Shop", false).ok());
  EXPECT_EQ(ReadFile(root.path() / "Sites" / "Shop" / "Data" / "template.txt"), "new");

  auto data = SiteFolder(root.path(), "SHOP", "data");
  ASSERT_TRUE(data.ok());
  EXPECT_EQ(*data, root.path() / "Sites" / "Shop" / "Data");
}

TEST(SiteFoldersTest, RefusesNamesThatCouldLeaveTheBase) {
  TempRoot root;
  for (const char* bad : {"", "a/b", "a\\b", "..", "a..b", ".hidden", "tab\there"}) {
    SCOPED_TRACE(bad);
    const Status s = CreateSiteFolders(root.path(), bad, true);
    EXPECT_EQ(s.code(), Code::kRefused);
    EXPECT_FALSE(s.message().empty());
    EXPECT_EQ(SiteFolder(root.path(), bad).status().code(), Code::kRefused);
  }
  EXPECT_FALSE(fs::exists(root.path() / "Sites"));
}

}  // namespace
}  // namespace orv::shared
