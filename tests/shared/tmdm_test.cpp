#include "shared/tmdm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shared/lookup_lists.h"
#include "support/temp_folder.h"

namespace orv::shared {
namespace {

namespace fs = std::filesystem;

// A base folder with small lists written by each test (the folder spelled in lower case, as a
// copied installation may have it).
class TMDMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(base_ / "datamdm");
    mdm_.SetBaseFolder(base_);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(base_ / "datamdm" / name, std::ios::binary) << text;
  }
  const test::TempFolder tmp_{"orv_tmdm"};
  const fs::path base_ = tmp_.path();
  TMDM mdm_;
};

TEST_F(TMDMTest, MissingListIsReportedAndEmptyListGivesEmptyResults) {
  const Status s = mdm_.LoadLookupTables();
  EXPECT_EQ(s.code(), Code::kNotFound);
  EXPECT_NE(s.message().find("Councode.txt"), std::string::npos);

  for (const char* name : {"Councode.txt", "SearchEng.txt", "Category.txt", "ServerAttacks.txt",
                           "Adview.txt", "BrTypes.txt", "Exttypes.txt"})
    Write(name, "");
  ASSERT_TRUE(mdm_.LoadLookupTables().ok());
  EXPECT_EQ(mdm_.RegionOf("us"), "Unknown");
  EXPECT_EQ(mdm_.FindCountry("us"), -1);
  EXPECT_FALSE(mdm_.IsAdFile("/ads/x.gif"));
  EXPECT_EQ(*mdm_.FindAdDescription("/ads/x.gif"), "");
  EXPECT_EQ(*mdm_.AttackFilterInclude(), " ");
  EXPECT_EQ(*mdm_.BuildAdFilter("and", "Ad Views"), " ");
  EXPECT_EQ(*mdm_.FileFilterImage(), "");
  EXPECT_EQ(*mdm_.GetSpiderNames(), "");
  const Result<CategoryInfo> cat = mdm_.GetCategory(3);
  ASSERT_TRUE(cat.ok());
  EXPECT_EQ(cat->name, "");
  EXPECT_TRUE(cat->acceptable);
}

TEST_F(TMDMTest, CountryAndBrowserLookUpsByKey) {
  Write("Councode.txt",
        "CountryCode\tCountryName\tRegion\nUS\tUnited States\tNorth America\n"
        "de \tGermany\tEurope\nUS\tDuplicate\tNowhere\n");
  Write("BrTypes.txt",
        "BrowserShort\tSearchEngine\tBrowserType\nGooglebot\tGoogle\tSpider\n"
        "Firefox\t\tBrowser\n");
  ASSERT_TRUE(mdm_.LoadCountryTable().ok());
  ASSERT_TRUE(mdm_.LoadBrowserTypesTable().ok());
  const struct {
    const char* code;
    const char* region;
  } cases[] = {{"US", "North America"}, {"us", "North America"}, {" de ", "Europe"},
               {"DE", "Europe"},        {"fr", "Unknown"},       {"", "Unknown"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(mdm_.RegionOf(c.code), c.region);
  }
  EXPECT_EQ(mdm_.TableCountry().Text(static_cast<std::size_t>(mdm_.FindCountry("us")), 1),
            "United States");  // the first row of a code wins
  EXPECT_EQ(mdm_.FindBrowserType("GOOGLEBOT"), 0);
  EXPECT_EQ(mdm_.FindBrowserType("Chrome"), -1);
  mdm_.CloseTables();
  EXPECT_EQ(mdm_.RegionOf("US"), "Unknown");
}

TEST_F(TMDMTest, Categories) {
  Write("Category.txt",
        "CategoryIndex\tCategoryName\tInclude\tExclude\tAcceptable\n"
        "1\tSearch Engines\tgoogle.\t\tT\n4\tSocial\tfacebook.\t\tF\n19\tUncategorized\t\t\tT\n");
  const struct {
    std::int64_t index;
    const char* name;
    bool acceptable;
  } cases[] = {{1, "Search Engines", true},
               {4, "Social", false},
               {19, "Uncategorized", true},
               {7, "", true},
               {-1, "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const Result<CategoryInfo> got = mdm_.GetCategory(c.index);  // loads on first use
    ASSERT_TRUE(got.ok()) << got.status().ToString();
    EXPECT_EQ(got->name, c.name);
    EXPECT_EQ(got->acceptable, c.acceptable);
  }
  // Acceptable rows come first, in file order.
  const MemTable& t = mdm_.TableCategory();
  ASSERT_EQ(t.RecordCount(), 3u);
  EXPECT_EQ(t.Integer(0, 0), 1);
  EXPECT_EQ(t.Integer(1, 0), 19);
  EXPECT_EQ(t.Integer(2, 0), 4);
}

TEST_F(TMDMTest, AdvertisementsAndAttacks) {
  Write("Adview.txt",
        "Description\tFilename\tClickString\nBanner\t/banners/\t/go/click\nEmpty\t\t\n"
        "Sale\t50%_off\tsale'click\n");
  Write("ServerAttacks.txt",
        "Footprint\tDescription\ncmd.exe\tShell\n  \tblank footprint\n/_vti_bin/\tFrontPage\n"
        "say\"what\tQuote\n");
  EXPECT_EQ(*mdm_.FindAdDescription("/Banners/top.gif"), "Banner");
  EXPECT_EQ(*mdm_.FindAdDescription("/x?u=/go/click"), "Banner");
  EXPECT_EQ(*mdm_.FindAdDescription("/index.htm"), "");  // the empty row matches nothing
  EXPECT_TRUE(mdm_.IsAdFile("/BANNERS/a.gif"));
  EXPECT_FALSE(mdm_.IsAdFile("/index.htm"));

  EXPECT_EQ(*mdm_.BuildAdFilter("and", "Ad Views"),
            " and ((filename like '%/banners/%') or "
            "(filename like '%50\\%\\_off%' escape '\\')) ");
  EXPECT_EQ(*mdm_.BuildAdFilter("and", "Ad Clicks"),
            " and ((filename like '%/go/click%') or (filename like \"%sale'click%\")) ");

  const std::string want =
      " ((filename like \"%cmd.exe\") or (filename like \"%/\\_vti\\_bin/\" escape \"\\\") or "
      "(filename like '%say\"what')) ";
  EXPECT_EQ(*mdm_.AttackFilterInclude(), want);
  EXPECT_EQ(*mdm_.AttackFilterExclude(), want);
  EXPECT_EQ(mdm_.FindAttackDescription("/scripts/..%c1%1c../winnt/system32/CMD.EXE"), "Shell");
  EXPECT_EQ(mdm_.FindAttackDescription("/index.htm"), "");
}

TEST_F(TMDMTest, BrowserConditionsInChunks) {
  std::string list = "BrowserShort\tSearchEngine\tBrowserType\n";
  for (int i = 0; i < 30; ++i) list += "Bot" + std::to_string(1000000 + i) + "\t\tSpider\n";
  list += "Firefox\t\tBrowser\nBad\"Name\t\tSpider\n";
  Write("BrTypes.txt", list);
  const Result<std::string> cond = mdm_.BuildBrowserFilter("Spider");
  ASSERT_TRUE(cond.ok());
  // 30 names of 11 characters: the chunk passes 220 characters after 21 names.
  std::string want_first, want_second;
  for (int i = 0; i < 21; ++i) want_first += "Bot" + std::to_string(1000000 + i) + ".";
  for (int i = 21; i < 30; ++i) want_second += "Bot" + std::to_string(1000000 + i) + ".";
  EXPECT_EQ(*cond, "((trim(BrowShort) $ \"" + want_first + "\")  or (trim(BrowShort) $ \"" +
                       want_second + "\") )");
  EXPECT_EQ(*mdm_.BuildBrowserFilter("Browser"), "((trim(BrowShort) $ \"Firefox.\") )");

  const Result<std::string> spiders = mdm_.GetSpiderNames();
  ASSERT_TRUE(spiders.ok());
  EXPECT_EQ(spiders->find("[Bot1000000][Bot1000001]"), 0u);
  EXPECT_NE(spiders->find("[Bad\"Name]"), std::string::npos);
  EXPECT_EQ(spiders->find("Firefox"), std::string::npos);
}

TEST_F(TMDMTest, FileTypeConditions) {
  Write(
      "Exttypes.txt",
      "TypePlusExt\tExtensionType\tExtension\nimage.gif\timage\tgif\ndocument.htm\tdocument\thtm\n"
      "document.asp\tdocument\t asp \nfile.zip\tfile\tzip\naudio.mp3\taudio\tmp3\n");
  // Rows are sorted on TypePlusExt: audio.mp3, document.asp, document.htm, file.zip, image.gif.
  const std::string ten(10, ' ');
  EXPECT_EQ(*mdm_.FileFilterDocument(), " filetype $ \".asp" + ten + ".htm" + ten + "\"");
  EXPECT_EQ(*mdm_.FileFilterImage(), " filetype $ \".gif" + ten + "\"");
  EXPECT_EQ(*mdm_.FileFilterVideo(), "");
  EXPECT_EQ(*mdm_.FileFilterUnknown(), " .not. (filetype $ \".mp3" + ten + ".asp" + ten + ".htm" +
                                           ten + ".zip" + ten + ".gif" + ten + "\") ");
  EXPECT_FALSE(mdm_.list_form());
  EXPECT_EQ(*mdm_.FileFilterNotImage(), "\".gif.\"");
  EXPECT_TRUE(mdm_.list_form());
  EXPECT_EQ(*mdm_.FileFilterNotDocument(), "\".asp.htm.\"");
  EXPECT_FALSE(mdm_.list_form());
  EXPECT_EQ(*mdm_.FileTypeFilter("file", false, false), ".zip.");
  EXPECT_EQ(*mdm_.GetExtensionDots("document"), ".asp.htm.");
  EXPECT_EQ(*mdm_.GetPageTypeList(), ".gif..asp.htm..zip.");
  EXPECT_EQ(*mdm_.GetExtensionList("document"), "asp\r\nhtm");
  EXPECT_EQ(*mdm_.GetExtensionList("unknown"), "mp3\r\nasp\r\nhtm\r\nzip\r\ngif");
  EXPECT_EQ(*mdm_.FileFilterKnownStat(),
            " ( (trim(filestat.filetype) $ \".mp3.asp.htm.zip.gif.\" ) )");
}

// Splits a known-type condition back into its chunks.
std::vector<std::string> Chunks(const std::string& cond) {
  std::vector<std::string> out;
  const std::string open = "$ \"";
  for (std::size_t p = cond.find(open); p != std::string::npos; p = cond.find(open, p)) {
    p += open.size();
    out.push_back(cond.substr(p, cond.find('"', p) - p));
  }
  return out;
}

TEST_F(TMDMTest, KnownTypeConditionsChunkWithoutLoss) {
  // 60 extensions of 9 characters: a list of 601 characters.
  std::string rows = "TypePlusExt\tExtensionType\tExtension\n";
  std::string list = ".";
  for (int i = 0; i < 60; ++i) {
    const std::string ext = "ext" + std::to_string(100000 + i);
    rows += "file." + ext + "\tfile\t" + ext + "\n";
    list += ext + ".";
  }
  Write("Exttypes.txt", rows);
  const Result<std::string> cond = mdm_.FileFilterKnownComplete();
  ASSERT_TRUE(cond.ok());
  const std::vector<std::string> chunks = Chunks(*cond);
  ASSERT_EQ(chunks.size(), 3u);
  std::string joined = chunks[0];
  for (std::size_t i = 1; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].front(), '.');  // the next chunk begins with the same "."
    joined += chunks[i].substr(1);
  }
  EXPECT_EQ(joined, list);
  EXPECT_EQ(chunks[0].size(), 201u);  // up to the first "." at or after the 200th character
  EXPECT_NE(cond->find(" (trim(Complete.filetype) $ "), std::string::npos);
  EXPECT_EQ(cond->substr(0, 3), " ( ");
  EXPECT_EQ(cond->back(), ')');
}

TEST_F(TMDMTest, KnownTypeListEndingJustPastTheChunkSizeStillEnds) {
  // 19 extensions of 9 characters and one of 8: a list of exactly 200 characters whose only "."
  // at or after the 200th character is its last.
  std::string rows = "TypePlusExt\tExtensionType\tExtension\n";
  for (int i = 0; i < 19; ++i) rows += "f\tfile\text" + std::to_string(100000 + i) + "\n";
  rows += "f\tfile\text12345\n";
  Write("Exttypes.txt", rows);
  const std::vector<std::string> chunks = Chunks(*mdm_.FileFilterKnownStat());
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].size(), 200u);
}

// The shipped lists load and answer the usual questions.
TEST(ShippedLists, LoadAndAnswer) {
  const test::TempFolder tmp("orv_tmdm_shipped");
  const fs::path base = tmp.path();
  ASSERT_TRUE(InstallLookupLists(base).ok());
  TMDM mdm(base);
  ASSERT_TRUE(mdm.LoadLookupTables().ok());
  ASSERT_TRUE(mdm.LoadExtTypesTable().ok());
  EXPECT_GT(mdm.TableCountry().RecordCount(), 240u);
  EXPECT_GT(mdm.TableSearch().RecordCount(), 40u);
  EXPECT_EQ(mdm.RegionOf("de"), "Europe");
  EXPECT_EQ(mdm.RegionOf("JP"), "Asia");
  EXPECT_EQ(mdm.RegionOf("br"), "South America");
  EXPECT_NE(mdm.GetSpiderNames()->find("[Googlebot]"), std::string::npos);
  EXPECT_NE(mdm.GetSpiderNames()->find("[msnbot]"), std::string::npos);
  EXPECT_NE(mdm.FindBrowserType("Firefox"), -1);
  EXPECT_EQ(mdm.FindAttackDescription("/scripts/root.exe"), "Backdoor left by Code Red II / Nimda");
  EXPECT_NE(mdm.FindAttackDescription("/wp-login.php"), "");
  EXPECT_NE(mdm.GetPageTypeList()->find(".htm."), std::string::npos);
  EXPECT_NE(mdm.GetExtensionDots("image")->find(".gif."), std::string::npos);
  // Every field fits its width, so nothing was cut on load, and every extension type is known.
  const MemTable& ext = mdm.TableExttypes();
  for (std::size_t r = 0; r < ext.RecordCount(); ++r) {
    const std::string_view type = ext.Trimmed(r, 1);
    EXPECT_TRUE(type == "file" || type == "document" || type == "image" || type == "audio" ||
                type == "video")
        << type;
  }
  // The whole known list survives chunking.
  const std::vector<std::string> chunks = Chunks(*mdm.FileFilterKnownStat());
  std::string joined = chunks.at(0);
  for (std::size_t i = 1; i < chunks.size(); ++i) joined += chunks[i].substr(1);
  EXPECT_EQ(joined, *mdm.GetExtensionDots("unknown"));
  EXPECT_GT(chunks.size(), 1u);
}

}  // namespace
}  // namespace orv::shared
