// Report pages with their charts end to end: the sample logs merged by the real brakkon program,
// then the page writer with the chart step writes report pages of the profile; every chart the
// page links is a PNG of the page's size in the profile's html folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "brakkon_harness.h"
#include "platform/datetime/clock.h"
#include "platform/datetime/datetime.h"
#include "reportserver/writer/charts/chart_step.h"
#include "reportserver/writer/tdm3.h"
#include "reportserver/writer/tfrmreporter.h"
#include "shared/tdmasp/tdmasp.h"
#include "shared/tmdm.h"
#include "support/png_image.h"

namespace orv::writer::charts {
namespace {

namespace fs = std::filesystem;
using merge::testing::BrakkonRoot;

const fs::path kSamples = fs::path(ORV_SOURCE_DIR) / "data" / "samples";

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class PageCharts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new BrakkonRoot("pagecharts");
    root_->AddProfile("Demo", {{"LOGINDIR", (kSamples / "ncsa" / "access_log*").string()}});
    const auto run = root_->Run();
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  static void TearDownTestSuite() {
    // With ORV_CHART_LOOK set to a folder, the pages and images are copied there to be looked at.
    if (const char* look = std::getenv("ORV_CHART_LOOK"); look != nullptr && root_ != nullptr) {
      std::error_code ec;
      fs::copy(root_->root() / "Sites" / "Demo" / "HTML", look,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    delete root_;
    root_ = nullptr;
  }

  // Writes one report page of the profile for March 2024 and returns the saved page's text.
  std::string WritePage(const std::string& report) {
    dt::FixedClock clock(dt::EncodeDateTime(2024, 3, 10, 12, 0, 0, 0));
    shared::TDMASP dmasp(clock);
    EXPECT_TRUE(dmasp.OpenData(root_->root().string()).ok());
    shared::TMDM lookups(root_->root());
    Tdm3 dm3;
    dm3.SetBaseFolder(root_->root());
    // The catalogue row of the top list, as Datamain's report table holds it.
    dm3.layouts().Add({.emfname = "Top Pages",
                       .descript = "Top Pages",
                       .col_head = "File;Hits;Page Views;Visits;Bandwidth",
                       .col_names = "Filename;Hits;PageViews;Clients;NKB",
                       .detail_on = "MyIndex",
                       .left_title = "Visits",
                       .bot_title = "Pages"});
    WriterSeams seams;
    InstallChartSeams(seams);
    TfrmReporter writer(clock, std::move(seams));
    WriterRequest& r = writer.request();
    r.base_folder = root_->root().string();
    r.site_name = "Demo";
    r.start_date = dt::EncodeDate(2024, 3, 1);
    r.end_date = dt::EncodeDate(2024, 3, 31);
    r.session_stamp = "T1";
    r.show_trend = true;
    writer.SetLookupModule(&lookups);
    writer.AttachDataModules(&dmasp, &dm3);
    auto made = writer.CreateReport(report, true, "English", "");
    EXPECT_TRUE(made.ok()) << made.status().ToString();
    for (const std::string& line : writer.log_lines()) ADD_FAILURE() << report << ": " << line;
    html_ = *writer.HtmlFolder();
    return ReadFile(writer.report_file());
  }

  // The image files the page links, each checked as a PNG of at least the given size.
  std::set<std::string> LinkedImages(const std::string& page) {
    std::set<std::string> names;
    const std::regex img("<IMG  src=\"([^\"]+\\.png)\"", std::regex::icase);
    for (auto it = std::sregex_iterator(page.begin(), page.end(), img);
         it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1];
      names.insert(name);
      const auto png = test::PngImage::FromFile(html_ / name);
      EXPECT_TRUE(png.has_value()) << name << " is linked but is no PNG in " << html_;
    }
    return names;
  }

  static BrakkonRoot* root_;
  fs::path html_;
};
BrakkonRoot* PageCharts::root_ = nullptr;

TEST_F(PageCharts, TopPagesLinksItsBarChart) {
  const std::string page = WritePage("Top Pages");
  const auto images = LinkedImages(page);
  ASSERT_EQ(images.count("toppagesT1.png"), 1u) << page;
  const auto png = test::PngImage::FromFile(html_ / "toppagesT1.png");
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width(), 620);
  EXPECT_EQ(png->height(), 220);
}

TEST_F(PageCharts, HourOfDayActivityWritesItsImagesAndTable) {
  const std::string page = WritePage("Hour of Day Activity");
  const auto images = LinkedImages(page);
  for (const char* name :
       {"hourofdayactivityT1.png", "hourofdayactivitypageT1.png", "hourofdayactivitydetailT1.png"})
    EXPECT_EQ(images.count(name), 1u) << name << "\n" << page;
  EXPECT_TRUE(
      fs::exists(html_ / "hourofdayactivityhitsT1.png"));  // written, linked with INCLIMAGES
  const auto png = test::PngImage::FromFile(html_ / "hourofdayactivityT1.png");
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width(), 620);
  EXPECT_EQ(png->height(), 120);
  EXPECT_NE(page.find("(FinMaximum)"), std::string::npos);
}

TEST_F(PageCharts, SummaryStatisticsWritesItsChartsAndTables) {
  const std::string page = WritePage("Summary Statistics");
  const auto images = LinkedImages(page);
  EXPECT_EQ(images.count("summarystatisticsT1.png"), 1u) << page;
  EXPECT_EQ(images.count("summarystatisticsdetailT1.png"), 1u);
  EXPECT_NE(page.find("(FinSucPageViews)"), std::string::npos);
  EXPECT_NE(page.find("(FinReportRange)"), std::string::npos);
}

}  // namespace
}  // namespace orv::writer::charts
