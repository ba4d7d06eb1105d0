/*
 * Builds a small folder tree with links and checks how Windows-style paths are mapped onto it:
 * existing components are matched without case, missing ones are kept as spelled, and a path that
 * holds ".." or would end outside the base is refused. The tests of Resolve, MakeFolders and
 * IsWithin share the tree's layout, but SetUp builds it anew for each, so folders made by one
 * never show up in another. Refusals are told apart from file system failures by their code,
 * kRefused against kIo. The checks on component names, joining and the install root work on
 * strings alone.
 */
#include "platform/paths/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/temp_folder.h"

namespace orv::paths {
namespace {

// A scratch tree:
//   <tmp>/outside/secret
//   <tmp>/base/Sites/Shop/Data/statistics.db
//   <tmp>/base/Sites/shop2/                 (only the case differs from nothing; a second site)
//   <tmp>/base/DataMDM/
//   <tmp>/base/Sites/Shop/out      -> <tmp>/outside       (link leading out)
//   <tmp>/base/Sites/Shop/in       -> <tmp>/base/DataMDM  (link staying in)
//   <tmp>/base/Sites/Shop/broken   -> <tmp>/nowhere       (link leading nowhere)
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = tmp_ / "base";
    fs::create_directories(tmp_ / "outside");
    std::ofstream(tmp_ / "outside" / "secret") << "x";
    fs::create_directories(base_ / "Sites" / "Shop" / "Data");
    std::ofstream(base_ / "Sites" / "Shop" / "Data" / "statistics.db") << "x";
    fs::create_directories(base_ / "Sites" / "shop2");
    fs::create_directories(base_ / "DataMDM");
    fs::create_directory_symlink(tmp_ / "outside", base_ / "Sites" / "Shop" / "out");
    fs::create_directory_symlink(base_ / "DataMDM", base_ / "Sites" / "Shop" / "in");
    fs::create_directory_symlink(tmp_ / "nowhere", base_ / "Sites" / "Shop" / "broken");
  }

  // Must come before tmp_, which is initialised from it; members are set up in the order they are
  // declared.
  const test::TempFolder scratch_{"orv_paths"};
  const fs::path tmp_ = scratch_.path();
  fs::path base_;
};

struct ResolveCase {
  const char* name;
  std::string input;     // "@" stands for the scratch folder
  const char* expected;  // relative to the base; nullptr = refused
};

TEST_F(PathsTest, ResolvesOrRefuses) {
  // An accepted path comes back with the spelling found on disk, and links keep their own name:
  // "in\x.txt" stays under Sites/Shop/in and is not rewritten to DataMDM. "base2" begins with the
  // text "base", so confinement has to be judged by component and not by string prefix.
  const ResolveCase cases[] = {
      {"empty gives the base", "", ""},
      {"windows separators", "Sites\\Shop\\Data", "Sites/Shop/Data"},
      {"mixed case matches existing", "SITES\\shop\\data\\STATISTICS.DB",
       "Sites/Shop/Data/statistics.db"},
      {"new components kept as spelled", "sites\\NewSite\\Data", "Sites/NewSite/Data"},
      {"trailing backslash", "Sites\\Shop\\", "Sites/Shop"},
      {"dot and doubled separators", ".\\Sites\\\\.\\Shop", "Sites/Shop"},
      {"exact name beats a case variant", "Sites\\shop2", "Sites/shop2"},
      {"absolute under the base", "@/base/sites/SHOP", "Sites/Shop"},
      {"link staying inside", "Sites\\Shop\\in\\x.txt", "Sites/Shop/in/x.txt"},
      {"dot dot", "Sites\\..\\..\\outside", nullptr},
      {"dot dot inside", "Sites\\Shop\\..\\shop2", nullptr},
      {"dot dot at the end", "Sites\\..", nullptr},
      {"absolute elsewhere", "/etc/passwd", nullptr},
      {"absolute sibling with the base as prefix", "@/base2/x", nullptr},
      {"drive path", "C:\\Program Files\\Orvanta", nullptr},
      {"server path", "\\\\server\\share\\x", nullptr},
      {"link leading out", "Sites\\Shop\\out\\secret", nullptr},
      {"link leading out, other case", "sites\\shop\\OUT", nullptr},
      {"link leading nowhere", "Sites\\Shop\\broken\\new", nullptr},
      {"control character", std::string("Sites\\Sh\nop"), nullptr},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input = c.input;
    if (const auto at = input.find('@'); at != std::string::npos)
      input.replace(at, 1, tmp_.string());
    Result<fs::path> r = Resolve(base_, input);
    if (c.expected == nullptr) {
      ASSERT_FALSE(r.ok()) << r.value();
      EXPECT_EQ(r.status().code(), Code::kRefused);
      EXPECT_NE(r.status().message().find("refused"), std::string::npos);
    } else {
      ASSERT_TRUE(r.ok()) << r.status().ToString();
      // base_ / "" would end in a separator and compare unequal to base_, so the empty expectation
      // is mapped to the base itself.
      const fs::path want = *c.expected ? base_ / c.expected : base_;
      EXPECT_EQ(*r, want);
    }
  }
}

TEST_F(PathsTest, LinkedBaseIsFollowedForConfinement) {
  const fs::path linked = tmp_ / "linked_base";
  fs::create_directory_symlink(base_, linked);
  Result<fs::path> r = Resolve(linked, "sites\\shop\\in");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  // Links are followed to decide what is inside, but the result is still spelled through the
  // linked base.
  EXPECT_EQ(*r, linked / "Sites" / "Shop" / "in");
  EXPECT_FALSE(Resolve(linked, "Sites\\Shop\\out").ok());
}

TEST_F(PathsTest, MissingBaseTakesThePathAsSpelled) {
  Result<fs::path> r = Resolve(tmp_ / "fresh", "Sites\\Shop");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, tmp_ / "fresh" / "Sites" / "Shop");
}

TEST_F(PathsTest, MakeFoldersCreatesMissingComponentsAsSpelled) {
  Result<fs::path> r = MakeFolders(base_, "SITES\\shop\\HTML\\Sub");
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(*r, base_ / "Sites" / "Shop" / "HTML" / "Sub");
  EXPECT_TRUE(fs::is_directory(base_ / "Sites" / "Shop" / "HTML" / "Sub"));
  EXPECT_FALSE(fs::exists(base_ / "SITES"));

  // The path lies within the base, so it is not refused; creating a folder below a plain file is
  // what fails, hence kIo.
  Result<fs::path> file = MakeFolders(base_, "Sites\\Shop\\Data\\statistics.db\\x");
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.status().code(), Code::kIo);

  Result<fs::path> out = MakeFolders(base_, "Sites\\Shop\\out\\made");
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.status().code(), Code::kRefused);
  // The refusal has to come before anything is created, or the link would have placed a folder
  // outside the base.
  EXPECT_FALSE(fs::exists(tmp_ / "outside" / "made"));
  EXPECT_FALSE(MakeFolders(base_, "Sites\\Shop\\broken\\made").ok());
  EXPECT_FALSE(fs::exists(tmp_ / "nowhere"));
}

TEST_F(PathsTest, IsWithinFollowsLinks) {
  EXPECT_TRUE(IsWithin(base_, base_ / "Sites" / "Shop" / "in"));
  EXPECT_FALSE(IsWithin(base_, base_ / "Sites" / "Shop" / "out"));
  EXPECT_TRUE(IsWithin(base_, base_));
  EXPECT_FALSE(IsWithin(base_, tmp_ / "base2"));
}

TEST(Paths, ComponentNames) {
  // Dots are allowed within a name, but not at its start or two in a row. The explicit length 3
  // keeps the zero byte in the last name; without it the string would be just "a".
  const struct {
    std::string name;
    bool ok;
  } cases[] = {{"Shop", true},
               {"My Shop 2", true},
               {"shop.example.com", true},
               {"", false},
               {"   ", false},
               {"a/b", false},
               {"a\\b", false},
               {"..", false},
               {".", false},
               {"a..b", false},
               {".hidden", false},
               {std::string("a\tb"), false},
               {std::string("a\0b", 3), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Status s = CheckComponentName(c.name, "profile name");
    EXPECT_EQ(s.ok(), c.ok) << s.ToString();
    if (!c.ok) {
      EXPECT_EQ(s.code(), Code::kRefused);
      EXPECT_NE(s.message().find("profile name"), std::string::npos);
    }
  }
}

TEST(Paths, JoinAndSlashes) {
  EXPECT_EQ(ToSlashes("Sites\\Shop\\Data\\"), "Sites/Shop/Data/");
  // Exactly one slash is left at the seam, whichever side brought a separator. An empty first part
  // adds none, so the result stays relative, while an empty second part leaves "a/" with its
  // slash.
  EXPECT_EQ(Join("/var/lib/orvanta/", "\\Sites\\Shop"), "/var/lib/orvanta/Sites/Shop");
  EXPECT_EQ(Join("a", "b"), "a/b");
  EXPECT_EQ(Join("", "b"), "b");
  EXPECT_EQ(Join("a\\", ""), "a/");
  EXPECT_EQ(Join("/", "x"), "/x");
}

TEST(Paths, InstallRoot) {
  // An unset value and a blank one both fall back to the default folder.
  EXPECT_EQ(InstallRootFrom(nullptr), fs::path("/var/lib/orvanta"));
  EXPECT_EQ(InstallRootFrom("  "), fs::path("/var/lib/orvanta"));
  EXPECT_EQ(InstallRootFrom("/srv/orv"), fs::path("/srv/orv"));
}

}  // namespace
}  // namespace orv::paths
