// The overview page's gallery (the heading's charts that exist, two to a row, or the no-detail
// line) and the page end of a report without data, as the page writer writes them.
#include "reportserver/delivery/overview_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/datetime/clock.h"
#include "reportserver/writer/tfrmreporter.h"

namespace orv::delivery {
namespace {

namespace fs = std::filesystem;

// Counts overlapping hits as well, because the search goes on one character after the last hit:
// "aa" is found twice in "aaa".
std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class OverviewGalleryTest : public ::testing::Test {
 protected:
  // The folder is named after the running test and emptied first, so charts left by another test
  // or an earlier run cannot show up in the gallery.
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) /
              ("overview_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    writer::SiteRecord site;
    // The two types decide which menu entries this profile gets, so they must be set before a
    // gallery is written.
    site.profil_type = "Traffic";
    site.site_type = "Fast";
    writer_.SetSiteRecord(site);
  }
  void Touch(const std::string& name) { std::ofstream(folder_ / name) << "png"; }
  // Returns the whole page the writer holds so far, not just the gallery. The tests call it once
  // each, on the new writer that the fixture gives them.
  std::string Gallery(std::string_view overview) {
    WriteOverviewGallery(writer_, catalogue_, folder_, overview);
    return writer_.page().Joined();
  }

  fs::path folder_;
  // The clock stands before the writer because the writer is constructed with it.
  dt::FixedClock clock_{dt::EncodeDate(2024, 3, 9)};
  writer::TfrmReporter writer_{clock_};
  std::vector<MenuEntry> catalogue_ = {
      {.descript = "Detail Daily Activity", .heading = "Traffic Reports"},
      {.descript = "Hour of Day Activity", .heading = "Traffic Reports"},
      {.descript = "Spider Activity", .heading = "Traffic Reports"},  // not for this site type
      {.descript = "Only Proxies", .heading = "Traffic Reports", .traffic = false, .proxy = true},
      {.descript = "Top Pages", .heading = "Page Reports"},
  };
};

TEST_F(OverviewGalleryTest, ChartsThatExistTwoToARowTheLastRowLeftOpen) {
  // A chart's file name is the report's description in lower case without blanks, with "s" in
  // front. The detail chart has no "s" and ends in "detail". One report can thus give two charts.
  Touch("sdetaildailyactivity.png");
  Touch("detaildailyactivitydetail.png");
  Touch("shourofdayactivity.png");
  Touch("sspideractivity.png");  // a report the profile does not get
  Touch("sonlyproxies.png");     // a report of another profile type
  Touch("stoppages.png");        // another heading
  const std::string page = Gallery("Traffic Reports Overview");
  EXPECT_EQ(page.find("<br><br><table align=center width=100% border=0>"), 0U) << page;
  // Six files exist but three are shown: a file on disk is not enough, its report must also belong
  // to the profile and to this heading.
  EXPECT_EQ(Count(page, ".png\">"), 3U) << page;
  EXPECT_NE(page.find("src=\"sdetaildailyactivity.png\""), std::string::npos);
  EXPECT_NE(page.find("src=\"detaildailyactivitydetail.png\""), std::string::npos);
  EXPECT_NE(page.find("src=\"shourofdayactivity.png\""), std::string::npos);
  EXPECT_EQ(page.find("spider"), std::string::npos) << page;
  EXPECT_EQ(page.find("proxies"), std::string::npos) << page;
  EXPECT_EQ(page.find("stoppages"), std::string::npos) << page;
  // Three cells: the first row closed after two, the second opened and left without "</tr>".
  EXPECT_EQ(Count(page, "<td valign=\"top\" width=\"50%\" class=td13>"), 3U);
  // Cells one and three each open a row, which makes two "<tr>".
  EXPECT_EQ(Count(page, "<tr>\r\n<td valign=\"top\""), 2U) << page;
  // A row is closed after its second cell, so three cells close one row. Adding the missing end
  // tag for a lone last cell would change this count to 2.
  EXPECT_EQ(Count(page, "<br><br>\r\n</td>\r\n</tr>"), 1U) << page;
  // Activity titles name the chart: bandwidth for the detail chart, else page views.
  EXPECT_NE(page.find("Detail Daily Activity - (FinPageViews)"), std::string::npos) << page;
  EXPECT_NE(page.find("Detail Daily Activity - (FinBandwidth)"), std::string::npos) << page;
  EXPECT_EQ(page.find("No detail"), std::string::npos);
  // The gallery also ends the page, so nothing may be written after it.
  EXPECT_TRUE(page.ends_with("</table>\r\n</body></html>")) << page;
}

TEST_F(OverviewGalleryTest, AHeadingWithoutChartsShowsTheNoDetailLine) {
  // A chart file that matches no report of the heading does not count as content, so the page
  // still gets the line.
  Touch("generaldetail.png");
  const std::string page = Gallery("Page Reports Overview");
  EXPECT_EQ(page.find("<img"), std::string::npos) << page;
  EXPECT_NE(page.find("<TABLE border=\"0\" align=\"CENTER\"  cellspacing=\"1\" cellpadding=\"0\" "
                      "width=\"98%\">\r\n<TR>\r\n<TD width=\"100%\" align=\"CENTER\" "
                      "color=\"red\" style=\"background-color: #FFFFFF\"><B>(FinNoDetail)</b>"
                      "</TD>\r\n</TR></TABLE>\r\n</body></html>"),
            std::string::npos)
      << page;
}

TEST_F(OverviewGalleryTest, WebModeLinksTheImagePageWithAStamp) {
  // In web mode the image is fetched through the image page. The whole path is lower-cased, from
  // /Sites/Shop/HTML/ to /sites/shop/html/, and the stamp "Run7" goes before the extension as
  // "run7".
  writer_.request().asp_mode = true;
  writer_.request().output_folder = "/Sites/Shop/HTML/";
  writer_.request().session_stamp = "Run7";
  Touch("shourofdayactivityrun7.png");  // as the chart step names it: lower-cased
  const std::string page = Gallery("Traffic Reports Overview");
  // The text checked ends at the "?" after the file name. What follows it is left open here.
  EXPECT_NE(page.find("<img border=\"0\" src=\"imageserver.asp?filename=/sites/shop/html/"
                      "shourofdayactivityrun7.png?"),
            std::string::npos)
      << page;
}

TEST_F(OverviewGalleryTest, NoDetailPageEndsThePageAndMarksTheDataDone) {
  // The page is marked open first, so that the false checked at the end is a real change.
  writer_.flags().page_open = true;
  WriteNoDetailPage(writer_);
  const std::string page = writer_.page().Joined();
  // The complete text is compared. It differs from the gallery's line in the order of the
  // attributes, the leading "<br>" and the case of the closing tags, so one text cannot stand in
  // for the other.
  EXPECT_EQ(page,
            "<br>\r\n<TABLE border=\"0\" align=\"CENTER\"  cellspacing=\"1\" cellpadding=\"0\" "
            "width=\"98%\">\r\n<TR>\r\n<TD width=\"100%\" align=\"CENTER\" "
            "style=\"background-color: #FFFFFF\" color=\"red\"><B>(FinNoDetail)</B></TD>\r\n"
            "</TR></TABLE>\r\n</BODY></HTML>");
  EXPECT_TRUE(writer_.flags().data_done);
  EXPECT_FALSE(writer_.flags().page_open);
}

// The heading is what precedes "Overview", with blanks trimmed at both ends. A name without that
// word is returned as it is.
TEST(OverviewHeadingTest, NameUpToOverview) {
  EXPECT_EQ(OverviewHeading("Traffic Reports Overview"), "Traffic Reports");
  EXPECT_EQ(OverviewHeading(" Errors Overview"), "Errors");
  EXPECT_EQ(OverviewHeading("Visitors"), "Visitors");
}

}  // namespace
}  // namespace orv::delivery
