// The frame writers: the framed table, the graph panels and the chart image tag as the page holds
// them, in the HTML and the MS WORD formats.

#include <gtest/gtest.h>

#include "reportserver/writer/charts/chart_step.h"
#include "reportserver/writer/tfrmreporter.h"
#include "shared/statistics/statistics_catalogue.h"
#include "support/temp_folder.h"

namespace orv::writer {
namespace {

class FrameTest : public ::testing::Test {
 protected:
  void Format(std::string rep_format, std::string graph_panel = {}) {
    SiteRecord site;
    site.rep_format = std::move(rep_format);
    site.graph_panel = std::move(graph_panel);
    writer_.SetSiteRecord(site);
  }
  std::string Page() const {
    std::string out;
    for (const std::string& line : writer_.page().lines()) out += line + "\n";
    return out;
  }
  dt::FixedClock clock_{46012.5};
  TfrmReporter writer_{clock_};
};

TEST_F(FrameTest, TitleBarHasCornerImagesAndGreyContentCell) {
  Format("HTML");
  writer_.WriteStartTable("Top Pages", "width=\"98%\"");
  const std::string page = Page();
  EXPECT_NE(
      page.find("<table width=\"98%\" border=0 cellpadding=0 cellspacing=0 bgcolor=#F4F4F4><tr>"),
      std::string::npos);
  EXPECT_NE(page.find("<img border=0 src=lefttop.gif width=10 height=22></td>"), std::string::npos);
  EXPECT_NE(page.find("Top Pages</font></td>"), std::string::npos);
  EXPECT_NE(page.find("<td bgcolor=\"#F7F7F7\">"), std::string::npos);
}

TEST_F(FrameTest, WordTitleBarHasNoCornersAndAWhiteContentCell) {
  Format("MS WORD");
  writer_.WriteStartTable("Top Pages", "");
  const std::string page = Page();
  EXPECT_EQ(page.find("lefttop.gif"), std::string::npos);
  EXPECT_NE(page.find("&nbsp;</td><td>Top Pages</td><td>&nbsp;</td>"), std::string::npos);
  EXPECT_NE(page.find("<td bgcolor=\"#FFFFFF\">"), std::string::npos);
}

TEST_F(FrameTest, EndTableBeforeAnyPageHasNoBottomRow) {
  Format("HTML");
  writer_.WriteEndTable();
  EXPECT_EQ(Page(), "</td><td width=10 class=lineRight>&nbsp;</td></tr><tr>\n</table>\n");
  writer_.page().Clear();
  writer_.flags().frame_bottom = true;
  writer_.WriteEndTable();
  EXPECT_NE(Page().find("src=rightbottom.gif"), std::string::npos);
}

TEST_F(FrameTest, PlainGraphPanelClosesWithOneLine) {
  Format("HTML", "Plain with Border");
  writer_.WriteGraphPostShadow("Top Pages");
  EXPECT_EQ(Page().rfind("</TD></TR>\n</TABLE>\n", 0), 0u) << Page();
}

TEST_F(FrameTest, ChartTagInAspModeIsLowerCaseAndStamped) {
  Format("HTML");
  writer_.request().asp_mode = true;
  writer_.WriteImageTag("/Orv/Sites/Shop/html/TopPages1.png");
  EXPECT_EQ(Page(),
            "<img  src=\"imageserver.asp?filename=/orv/sites/shop/html/toppages1.png?46012.5\" "
            "align=\"center\" >\n");
}

TEST_F(FrameTest, ChartTagOfAReportRunIsWrittenUnchanged) {
  Format("HTML");
  writer_.WriteImageTag("TopPages.png");
  EXPECT_EQ(Page(), "<IMG  src=\"TopPages.png\" align=\"CENTER\" >\n");
}

TEST_F(FrameTest, SortableDataTableHasTheTableId) {
  Format("HTML");
  writer_.flags().sortable = true;
  writer_.WritePreShadow("width=\"98%\" align=center", "Top Pages");
  EXPECT_NE(Page().find("<TABLE ID=\"table0\" class=sortable border=0 cellspacing=\"0\""),
            std::string::npos);
}

TEST(ThemePalette, ThemeNameSelectsItsPalette) {
  EXPECT_EQ(ThemePaletteNumber("WinXP.thm"), 9);
  EXPECT_EQ(ThemePaletteNumber(" victorian "), 2);
  EXPECT_EQ(ThemePaletteNumber("Tropics.thm"), 0);
  EXPECT_EQ(ThemePaletteNumber(""), 0);
}

}  // namespace
}  // namespace orv::writer

namespace orv::writer {
namespace {

// Watch n is the n-th watch of the profile's watch table in record order, as the merge monitor
// counts them; its group is the one it names, else the page that shows it.
TEST(WatchNames, WatchNIsTheNthWatchOfTheProfile) {
  const test::TempFolder tmp("orv_writer");
  const std::filesystem::path data = tmp.path() / "Sites" / "Shop" / "Data";
  std::filesystem::create_directories(data);
  {
    auto db = xbase::Database::Open(data, std::string(shared::kStatisticsFile),
                                    shared::StatisticsCatalogue());
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    auto watch = xbase::Table::Open(**db, "sWatch");
    ASSERT_TRUE(watch.ok());
    for (const auto& [name, group] :
         std::vector<std::pair<const char*, const char*>>{{"Checkout", "Shop funnel"},
                                                          {"Gone", "Shop funnel"},
                                                          {"Search", ""},
                                                          {"Basket", "  "},
                                                          {"Brochure", "Downloads"}}) {
      ASSERT_TRUE((*watch)->Append().ok());
      ASSERT_TRUE((*watch)->SetString("WATCHNAME", name).ok());
      ASSERT_TRUE((*watch)->SetString("WATCHGROUP", group).ok());
      ASSERT_TRUE((*watch)->Post().ok());
    }
    ASSERT_TRUE((*watch)->Locate("WATCHNAME", "Gone", {}).ok());
    ASSERT_TRUE((*watch)->Delete().ok());
  }
  const dt::FixedClock clock(46012.5);
  TfrmReporter writer(clock);
  writer.request().base_folder = tmp.path().string();
  writer.request().site_name = "Shop";
  struct Case {
    int n;
    std::string name, group;
  };
  for (const Case& c : {Case{1, "Checkout", "Shop funnel"}, Case{2, "Search", "Group1"},
                        Case{3, "Basket", "Group1"}, Case{4, "Brochure", "Downloads"},
                        Case{5, "", ""}, Case{0, "", ""}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(writer.GetWatchName(c.n), c.name) << "a deleted watch is no watch";
    EXPECT_EQ(writer.GetWatchGroup(c.n), c.group);
  }
  // The charts and tables of a watch group name their series by the watches.
  EXPECT_EQ(charts::WriterChartTexts(writer).WatchName(2), "Search");
  EXPECT_EQ(charts::WriterChartTexts(writer).WatchName(6), "Watch 6");
  // The title box of the page of the second group (watches 4 to 6) names that group, whether
  // the page's title is its language text or the key the language table lacks.
  for (const char* title : {"Watch Group 2 - ", "(Group2) - "}) {
    writer.page().Clear();
    writer.WriteReportTitle("Group2", "", title);
    EXPECT_NE(writer.page().Joined().find("<b>Downloads - </b>"), std::string::npos)
        << writer.page().Joined();
  }
  // A file written before watches had groups (opened read-only, the field is not added): the
  // names stand, every group is its page's.
  {
    auto db = xbase::Database::Open(data, std::string(shared::kStatisticsFile),
                                    shared::StatisticsCatalogue());
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE((*db)->ExecuteNoValues("ALTER TABLE sWatch DROP COLUMN WATCHGROUP").ok());
  }
  EXPECT_EQ(writer.GetWatchName(1), "Checkout");
  EXPECT_EQ(writer.GetWatchGroup(1), "Group1");
  EXPECT_EQ(writer.GetWatchGroup(4), "Group2");
}

}  // namespace
}  // namespace orv::writer
