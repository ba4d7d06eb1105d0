// The static report site: the frame page, the menu page toc.htm over the pages that exist, the
// All Reports body, and the support files copied beside the pages.
#include "reportserver/delivery/static_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reportserver/delivery/delivery_runs.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace orv::delivery {
namespace {

namespace fs = std::filesystem;

// Language texts as an empty language table gives them: "(" key ")".
class KeyTexts final : public SiteTexts {
 public:
  std::string LangDescript(std::string_view text) const override {
    return text == "Top Pages" ? "Most Viewed Pages" : "(" + std::string(text) + ")";
  }
  std::string TranslateCaption(std::string_view caption) const override {
    return std::string(caption);
  }
  std::string WatchGroup(int watch) const override { return watch == 1 ? "Campaigns" : ""; }
  std::string RowColorAttr(int n) const override {
    return " bgcolor=\"#00000" + std::to_string(n) + "\"";
  }
};

class StaticSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site_.base_folder = dir_.path() / "base";
    site_.html_folder = site_.base_folder / "Sites" / "Shop" / "HTML";
    fs::create_directories(site_.html_folder);
    site_.profile_type = "Traffic";
    site_.texts = &texts_;
    site_.catalogue = {
        {.descript = "Summary Statistics", .heading = "Traffic Reports"},
        {.descript = "Top Pages", .heading = "Page Reports"},
        {.descript = "Top <Entry> Pages", .heading = "Page Reports"},
        {.descript = "Group1", .heading = "Watches"},
        {.descript = "Group2", .heading = "Watches"},
        {.descript = "Shop Revenue", .heading = "eCommerce", .traffic = false, .ecommerce = true},
        {.descript = "Not Written", .heading = "Errors"},
        {.descript = "Page Reports Overview", .heading = "Overview"},
        {.descript = "Hidden", .heading = "Page Reports", .incl_in_rep = false},
    };
    for (const char* page :
         {"summarystatistics.htm", "toppages.htm", "top<entry>pages.htm", "group1.htm",
          "group2.htm", "shoprevenue.htm", "pagereportsoverview.htm", "hidden.htm"})
      test::WriteFile(site_.html_folder / page, "<html></html>");
  }
  std::string Toc() {
    EXPECT_TRUE(WriteTocPage(site_).ok());
    return test::ReadFile(site_.html_folder / "toc.htm");
  }

  test::TempFolder dir_{"staticsite"};
  KeyTexts texts_;
  SitePages site_;
};

TEST_F(StaticSiteTest, FramePageUnderTheProfilesStartPage) {
  site_.start_page = "index.htm";
  ASSERT_TRUE(WriteFrameSetPage(site_).ok());
  const std::string page = test::ReadFile(site_.html_folder / "index.htm");
  EXPECT_EQ(page.find("<FRAMESET framespacing=\"0\" border=\"0\"  frameborder=\"0\" "
                      "cols=\"230,1,*\" BORDER=1>\r\n"),
            0u);
  for (const char* line :
       {"<FRAME SRC=\"toc.htm\" NAME=TOC SCROLLING=AUTO>\r\n",
        "<FRAME SRC=\"summarystatistics.htm\" NAME=Details SCROLLING=AUTO>\r\n",
        "Web stats by Orvix", "<P><a href=\"toc.htm\">Please enter to view reports</a></P>\r\n",
        "</BODY>\r\n</NOFRAMES>\r\n</FRAMESET>\r\n"})
    EXPECT_NE(page.find(line), std::string::npos) << line;

  // An unfit name falls back to default.htm and writes nothing elsewhere.
  site_.start_page = "../escape.htm";
  ASSERT_TRUE(WriteFrameSetPage(site_).ok());
  EXPECT_TRUE(fs::exists(site_.html_folder / "default.htm"));
  EXPECT_FALSE(fs::exists(site_.html_folder.parent_path() / "escape.htm"));
}

// The detail frame shows the summary statistics; a run that did not write them shows its first
// written page of the menu, and a run that wrote none a page that says so.
TEST_F(StaticSiteTest, FramePageShowsAPageThatWasWritten) {
  const auto details = [&]() {
    EXPECT_TRUE(WriteFrameSetPage(site_).ok());
    const std::string page = test::ReadFile(site_.html_folder / "default.htm");
    const std::size_t at = page.find("<FRAME SRC=\"", page.find("NAME=PITOC"));
    return page.substr(at + 12, page.find('"', at + 12) - at - 12);
  };
  site_.start_page = "default.htm";
  EXPECT_EQ(details(), "summarystatistics.htm");
  fs::remove(site_.html_folder / "summarystatistics.htm");
  EXPECT_EQ(details(), "toppages.htm");
  fs::remove(site_.html_folder / "toppages.htm");
  EXPECT_EQ(details(), "top&lt;entry&gt;pages.htm");  // the name escaped in the attribute
  // Pages the menu does not list (another profile type's, overviews, hidden ones) do not count.
  for (const char* page : {"top<entry>pages.htm", "group1.htm", "group2.htm"})
    fs::remove(site_.html_folder / page);
  const std::string none = details();
  EXPECT_EQ(none, "noreports.htm");
  EXPECT_NE(test::ReadFile(site_.html_folder / none).find("No report page has been written"),
            std::string::npos);
}

TEST_F(StaticSiteTest, MenuGroupsTheWrittenPagesByHeading) {
  const std::string toc = Toc();
  // Groups in catalogue order, each opened once.
  const std::size_t traffic = toc.find("> Traffic Reports</a>");
  const std::size_t pages = toc.find("> Page Reports</a>");
  const std::size_t watches = toc.find("> Watches</a>");
  ASSERT_NE(traffic, std::string::npos);
  ASSERT_NE(pages, std::string::npos);
  ASSERT_NE(watches, std::string::npos);
  EXPECT_LT(traffic, pages);
  EXPECT_LT(pages, watches);
  EXPECT_EQ(toc.find("> Page Reports</a>", pages + 1), std::string::npos);
  // A translated name; a missing translation without its parentheses; values escaped.
  EXPECT_NE(toc.find("<a class=\"sel\" href=\"toppages.htm\" target=Details>\r\nMost Viewed "
                     "Pages</a></td></TR>"),
            std::string::npos);
  EXPECT_NE(toc.find("\r\nSummary Statistics</a></td></TR>"), std::string::npos);
  EXPECT_NE(toc.find("href=\"top&lt;entry&gt;pages.htm\""), std::string::npos);
  EXPECT_NE(toc.find("Top &lt;Entry&gt; Pages</a>"), std::string::npos);
  // Watch groups: a named group by its name, an unnamed one with a blank before its digit.
  EXPECT_NE(toc.find("\r\nCampaigns</a>"), std::string::npos);
  EXPECT_NE(toc.find("\r\nGroup 2</a>"), std::string::npos);
  // Left out: another profile type's entry, a page not written, the overview heading, an entry
  // not included.
  for (const char* absent : {"Shop Revenue", "Errors", "Not Written", "Overview", "Hidden"})
    EXPECT_EQ(toc.find(absent), std::string::npos) << absent;
  EXPECT_NE(toc.find("</TABLE>       </DIV></TD></TR>\r\n</TABLE></BODY></HTML>"),
            std::string::npos);
}

TEST_F(StaticSiteTest, AllReportsBodyListsTheWrittenPages) {
  site_.catalogue.push_back({.descript = "All Reports", .heading = "Traffic Reports"});
  const std::vector<std::string> body = AllReportsBody(site_);
  std::string text;
  for (const std::string& l : body) text += l + "\n";
  EXPECT_NE(text.find("<TR  bgcolor=\"#000002\">\n<TD align=\"CENTER\" class=\"ReportDetails\">"
                      "Page Reports<BR></TD>"),
            std::string::npos);
  EXPECT_NE(text.find("<TD align=\"Left\"><a href=\"toppages.htm\" target=\"Details2\">\tMost "
                      "Viewed Pages</a></TD>"),
            std::string::npos);
  EXPECT_EQ(text.find("allreports.htm"), std::string::npos);
  EXPECT_EQ(text.find("notwritten.htm"), std::string::npos);
  EXPECT_EQ(body.back(), "");
}

TEST_F(StaticSiteTest, TheMenuPageBringsTheSupportFilesAndOnlyAnImageAsLogo) {
  const fs::path base = site_.base_folder;
  test::WriteFile(base / "plus.gif", "plus");
  test::WriteFile(base / "mainstyle.css", "style");
  test::WriteFile(base / "shoplogo.png", "logo");
  site_.logo_name = "C:\\Logos\\shoplogo.png";
  Toc();
  EXPECT_EQ(test::ReadFile(site_.html_folder / "plus.gif"), "plus");
  EXPECT_EQ(test::ReadFile(site_.html_folder / "mainstyle.css"), "style");
  EXPECT_EQ(test::ReadFile(site_.html_folder / "shoplogo.png"), "logo");

  // A logo name that is not an image file of the base folder brings nothing: a site is mailed
  // and uploaded whole, so no other file of the server may slip into it.
  test::WriteFile(base / "registry.db", "secrets");
  site_.logo_name = "registry.db";
  EXPECT_EQ(CopySiteFiles(site_), "");
  EXPECT_FALSE(fs::exists(site_.html_folder / "registry.db"));
}

TEST_F(StaticSiteTest, ASecondRunOfTheSameProfileIsRefused) {
  const fs::path site_folder = site_.html_folder.parent_path();
  Result<instance::InstanceLock> first = LockReportRun(site_folder, "Shop");
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  Result<instance::InstanceLock> second = LockReportRun(site_folder, "Shop");
  ASSERT_EQ(second.status().code(), Code::kBusy);
  EXPECT_NE(second.status().message().find("another report run of Shop is going on"),
            std::string::npos);
  first->Release();
  EXPECT_TRUE(LockReportRun(site_folder, "Shop").ok()) << "free again after the first ends";
}

}  // namespace
}  // namespace orv::delivery
