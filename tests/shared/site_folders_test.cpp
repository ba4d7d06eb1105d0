#include "shared/site_folders.h"

#include <gtest/gtest.h>

#include "shared/temp_root.h"

namespace orv::shared {
namespace {

using testing::ReadFile;
using testing::TempRoot;
using testing::Touch;
namespace fs = std::filesystem;

// Every path of the resolved value with the name it is listed under.
std::vector<std::pair<std::string, fs::path>> Paths(const SiteFolders& f) {
  return {{"site", f.site},
          {"data", f.data},
          {"html", f.html},
          {"log_files", f.log_files},
          {"unprocessed", f.unprocessed},
          {"extract", f.extract},
          {"statistics", f.statistics}};
}

TEST(SiteFoldersTest, CreatesTheTreeAndCopiesTheTemplates) {
  TempRoot root;
  Touch(root.path() / "Data" / "template.txt", "new");
  auto made = CreateSiteFolders(root.path(), "Shop", true);
  ASSERT_TRUE(made.ok()) << made.status().ToString();
  for (const char* sub : {"Data", "HTML", "LogFiles", "UnProcessed", "Extract"})
    EXPECT_TRUE(fs::is_directory(root.path() / "Sites" / "Shop" / sub)) << sub;
  EXPECT_EQ(ReadFile(root.path() / "Sites" / "Shop" / "Data" / "template.txt"), "new");
  EXPECT_EQ(made->data, root.path() / "Sites" / "Shop" / "Data");

  Touch(root.path() / "Sites" / "Shop" / "Data" / "template.txt", "kept");
  ASSERT_TRUE(CreateSiteFolders(root.path(), "shop", true).ok())
      << "the existing folder is found without case";
  EXPECT_EQ(ReadFile(root.path() / "Sites" / "Shop" / "Data" / "template.txt"), "kept");
  EXPECT_FALSE(fs::exists(root.path() / "Sites" / "shop"));
  ASSERT_TRUE(CreateSiteFolders(root.path(), "Shop", false).ok());
  EXPECT_EQ(ReadFile(root.path() / "Sites" / "Shop" / "Data" / "template.txt"), "new");
}

TEST(SiteFoldersTest, EveryPathIsFoundWhateverItsCase) {
  struct Case {
    const char* name;
    std::vector<std::string> on_disk;  // folders made below the root, as spelled
    std::string profile;               // the name the profile is asked for by
    SiteFolders want;                  // relative to the root
  };
  const SiteFolders canonical{"Sites/Shop",
                              "Sites/Shop/Data",
                              "Sites/Shop/HTML",
                              "Sites/Shop/LogFiles",
                              "Sites/Shop/UnProcessed",
                              "Sites/Shop/Extract",
                              "Sites/Shop/Data/statistics.db"};
  const Case cases[] = {
      {"nothing on the disk yet: spelled as the system spells it", {}, "Shop", canonical},
      {"the tree as made", {"Sites/Shop/Data", "Sites/Shop/HTML"}, "Shop", canonical},
      {"every name in another case",
       {"sites/SHOP/data", "sites/SHOP/html", "sites/SHOP/logfiles", "sites/SHOP/unprocessed",
        "sites/SHOP/EXTRACT", "sites/SHOP/data/Statistics.DB"},
       "shop",
       {"sites/SHOP", "sites/SHOP/data", "sites/SHOP/html", "sites/SHOP/logfiles",
        "sites/SHOP/unprocessed", "sites/SHOP/EXTRACT", "sites/SHOP/data/Statistics.DB"}},
      {"some renamed, the rest still missing",
       {"SITES/Shop/data"},
       "Shop",
       {"SITES/Shop", "SITES/Shop/data", "SITES/Shop/HTML", "SITES/Shop/LogFiles",
        "SITES/Shop/UnProcessed", "SITES/Shop/Extract", "SITES/Shop/data/statistics.db"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    for (const std::string& made : c.on_disk) {
      if (made.ends_with(".DB"))
        Touch(root.path() / made);
      else
        fs::create_directories(root.path() / made);
    }
    auto got = ResolveSiteFolders(root.path(), c.profile);
    ASSERT_TRUE(got.ok()) << got.status().ToString();
    const auto got_paths = Paths(*got);
    const auto want_paths = Paths(c.want);
    for (std::size_t i = 0; i < got_paths.size(); ++i)
      EXPECT_EQ(got_paths[i].second, root.path() / want_paths[i].second) << got_paths[i].first;
  }
}

TEST(SiteFoldersTest, RenamedFoldersAreUsedAndNoSecondTreeIsMade) {
  TempRoot root;
  for (const char* sub : {"data", "html", "logfiles", "unprocessed", "extract"})
    fs::create_directories(root.path() / "sites" / "shop" / sub);
  auto made = CreateSiteFolders(root.path(), "Shop", true);
  ASSERT_TRUE(made.ok()) << made.status().ToString();
  EXPECT_EQ(made->data, root.path() / "sites" / "shop" / "data");
  EXPECT_FALSE(fs::exists(root.path() / "Sites"));
  std::size_t entries = 0;
  for (const auto& e : fs::directory_iterator(root.path() / "sites" / "shop")) {
    EXPECT_TRUE(e.is_directory());
    ++entries;
  }
  EXPECT_EQ(entries, 5u) << "only the five folders that were there";
}

TEST(SiteFoldersTest, RefusesNamesThatCouldLeaveTheBase) {
  TempRoot root;
  const std::string too_long(kProfileNameWidth + 1, 'a');
  for (const std::string& bad :
       {std::string(""), std::string("a/b"), std::string("a\\b"), std::string(".."),
        std::string("a..b"), std::string(".hidden"), std::string("tab\there"), too_long,
        std::string("Sh\"op"), std::string("a<b"), std::string("c:d")}) {
    SCOPED_TRACE(bad);
    const Status s = CreateSiteFolders(root.path(), bad, true).status();
    EXPECT_EQ(s.code(), Code::kRefused);
    EXPECT_FALSE(s.message().empty());
    EXPECT_EQ(ResolveSiteFolders(root.path(), bad).status().code(), Code::kRefused);
  }
  EXPECT_FALSE(fs::exists(root.path() / "Sites"));
}

}  // namespace
}  // namespace orv::shared
