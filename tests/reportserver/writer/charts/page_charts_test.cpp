// Report pages with their charts end to end: the sample logs merged by the real brakkon program,
// then the page writer with the chart step writes report pages of the profile; every chart the
// page links is a PNG of the page's size in the profile's html folder.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "base/ascii.h"
#include "brakkon_harness.h"
#include "platform/datetime/clock.h"
#include "platform/datetime/datetime.h"
#include "reportserver/data/report_catalogue.h"
#include "reportserver/object/method_table.h"
#include "reportserver/object/torv_viewer_asp.h"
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

  // Has the report server object write one report page of the profile for March 2024, as the
  // web page asks for it, and returns the saved page's text.
  std::string WritePage(const std::string& report, const std::string& file) {
    auto object = object::TOrvViewerASP::Create({.install_root = root_->root()});
    EXPECT_TRUE(object.ok()) << object.status().ToString();
    if (!object.ok()) return {};
    auto page = object::CallMethod(**object, "CreateSingleReportASP",
                                   {{"SiteName", "Demo"},
                                    {"ReportName", report},
                                    {"DateStartStr", "03-01-2024"},
                                    {"DateEndStr", "03-31-2024"},
                                    {"SessionID", "T1"},
                                    {"Language", "English"}});
    EXPECT_TRUE(page.ok()) << report << ": " << page.status().ToString();
    html_ = root_->root() / "Sites" / "Demo" / "HTML";
    return ReadFile(html_ / file);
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

// The image of `prefix` the page links: prefix + the session stamp ("t1" and a number) + ".png".
std::string Linked(const std::set<std::string>& images, const std::string& prefix) {
  const std::regex name(prefix + "t1[0-9]+\\.png");
  for (const std::string& image : images)
    if (std::regex_match(image, name)) return image;
  ADD_FAILURE() << "no image " << prefix << "<stamp>.png among " << images.size() << " linked";
  return {};
}

TEST_F(PageCharts, TopPagesLinksItsBarChart) {
  const std::string page = WritePage("Top Pages", "toppages.htm");
  const auto images = LinkedImages(page);
  const auto png = test::PngImage::FromFile(html_ / Linked(images, "toppages"));
  ASSERT_TRUE(png.has_value()) << page;
  EXPECT_EQ(png->width(), 620);
  EXPECT_EQ(png->height(), 220);
}

// A report that shows its trend (the catalogue's ShowDetrep, which the page writer's request
// carries) links the trend chart of its first ten rows in the trend panel.
// Sets the theme of the profile "Demo" in the installation's profile table.
void SetTheme(const fs::path& root, const std::string& theme) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((root / "Datamain" / "datamain.db").string().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE sSite SET THEME = ?1 WHERE trim(DESCRIPT) = 'Demo'", -1,
                               &st, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(st, 1, theme.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// A chart of one colour (the daily errors) is drawn in the colour of the profile's theme: the
// bar colour of the theme's palette, or that palette's first colour where the bar colour is too
// light to show on the chart's white walls ("base": light grey).
TEST_F(PageCharts, SingleColourBarsTakeTheColourOfTheProfilesTheme) {
  struct Case {
    const char* theme;
    test::Pixel bar;
  };
  const Case cases[] = {
      {"newblue.thm", {50, 150, 50}}, {"Original.thm", {200, 30, 30}}, {"base", {132, 154, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    SetTheme(root_->root(), c.theme);
    const std::string page = WritePage("Detail Daily Errors", "detaildailyerrors.htm");
    const auto png =
        test::PngImage::FromFile(html_ / Linked(LinkedImages(page), "detaildailyerrors"));
    ASSERT_TRUE(png.has_value()) << page;
    EXPECT_GT(png->Count(c.bar, 2), 5000) << "the bars' faces";
    for (const Case& other : cases)
      if (&other != &c) {
        EXPECT_LT(png->Count(other.bar, 2), 50) << other.theme;
      }
    EXPECT_LT(png->Count(test::Pixel{0, 102, 204}, 2), 50) << "the chart's own blue";
  }
  SetTheme(root_->root(), "base");
}

TEST_F(PageCharts, ATopListThatShowsItsTrendLinksTheTrendChart) {
  dt::FixedClock clock(dt::EncodeDateTime(2024, 3, 10, 12, 0, 0, 0));
  shared::TMDM lookups(root_->root());
  (void)lookups.LoadLookupTables();
  shared::TDMASP dmasp(clock);
  ASSERT_TRUE(dmasp.OpenData(root_->root().string()).ok());
  Tdm3 dm3;
  dm3.SetBaseFolder(root_->root());
  dm3.SetDataPath("Demo", root_->root() / "Sites" / "Demo" / "Data");
  dm3.LoadLayouts(dmasp.qryReports());
  WriterSeams seams;
  InstallChartSeams(seams);
  TfrmReporter writer(clock, std::move(seams));
  WriterRequest& r = writer.request();
  r.base_folder = root_->root().string();
  r.site_name = "Demo";
  r.start_date = dt::EncodeDate(2024, 3, 1);
  r.end_date = dt::EncodeDate(2024, 3, 31);
  r.session_stamp = "t2";
  r.show_trend = true;
  writer.SetLookupModule(&lookups);
  writer.AttachDataModules(&dmasp, &dm3);
  ASSERT_TRUE(writer.CreateReport("Top Pages", true, "English", "").ok());
  html_ = root_->root() / "Sites" / "Demo" / "HTML";
  const std::string page = ReadFile(writer.report_file());
  const auto images = LinkedImages(page);
  EXPECT_EQ(images.count("toppagest2.png"), 1u) << page;
  ASSERT_EQ(images.count("toppagesdetailt2.png"), 1u) << page;
  const auto trend = test::PngImage::FromFile(html_ / "toppagesdetailt2.png");
  ASSERT_TRUE(trend.has_value());
  EXPECT_EQ(trend->width(), 620);
  EXPECT_EQ(trend->height(), 240);
}

TEST_F(PageCharts, HourOfDayActivityWritesItsImagesAndTable) {
  const std::string page = WritePage("Hour of Day Activity", "hourofdayactivity.htm");
  const auto images = LinkedImages(page);
  for (const char* prefix :
       {"hourofdayactivity", "hourofdayactivitypage", "hourofdayactivitydetail"}) {
    const auto png = test::PngImage::FromFile(html_ / Linked(images, prefix));
    ASSERT_TRUE(png.has_value()) << prefix;
    EXPECT_EQ(png->width(), 620);
    EXPECT_EQ(png->height(), 120);
  }
  EXPECT_NE(page.find("Maximum"), std::string::npos) << page;
}

TEST_F(PageCharts, TopVisitorCountriesLinksItsBarChartAndTheMap) {
  const std::string page = WritePage("Top Visitor Countries", "topvisitorcountries.htm");
  const auto images = LinkedImages(page);
  const auto bars = test::PngImage::FromFile(html_ / Linked(images, "topvisitorcountries"));
  ASSERT_TRUE(bars.has_value()) << page;
  EXPECT_EQ(bars->width(), 620);
  // The map is written beside it (the page links it in the trend panels of a report that shows
  // its trend).
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(html_)) files.insert(e.path().filename().string());
  const auto map = test::PngImage::FromFile(html_ / Linked(files, "topvisitorcountriesmap"));
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(map->width(), 620);
  EXPECT_EQ(map->height(), bars->height());
}

TEST_F(PageCharts, SummaryStatisticsWritesItsChartsAndTables) {
  const std::string page = WritePage("Summary Statistics", "summarystatistics.htm");
  const auto images = LinkedImages(page);
  for (const char* prefix :
       {"summarystatistics", "summarystatisticspage", "summarystatisticsdetail"})
    EXPECT_TRUE(test::PngImage::FromFile(html_ / Linked(images, prefix)).has_value()) << prefix;
  // The busiest hour of the sample logs (the most hits: 10 PM).
  EXPECT_NE(page.find("Most active hour</TD>\r\n<TD class=\"tdb\" align=left width=120>10 PM</TD>"),
            std::string::npos)
      << page;
  // The visitors who came once and those who came again add up to the unique visitors.
  const auto value_of = [&](std::string_view label) -> std::int64_t {
    const std::string head =
        std::string(label) + "</TD>\r\n<TD class=\"tdb\" align=left width=120>";
    const std::size_t at = page.find(head);
    if (at == std::string::npos) return -1;
    const std::string cell =
        page.substr(at + head.size(), page.find("</TD>", at + head.size()) - at - head.size());
    return cell.empty() || cell.find_first_not_of("0123456789") != std::string::npos
               ? -1
               : std::stoll(cell);
  };
  const std::int64_t unique = value_of("Unique visitors");
  const std::int64_t once = value_of("Visitors who came once");
  const std::int64_t more = value_of("Visitors who came more than once");
  EXPECT_GT(unique, 0) << page;
  EXPECT_GE(once, 0);
  EXPECT_GT(more, 0);  // the sample logs have clients who came back
  EXPECT_EQ(once + more, unique);
  const std::size_t missing = page.find("(Fin");
  EXPECT_EQ(missing, std::string::npos)
      << "a word without its language text: "
      << page.substr(missing == std::string::npos ? 0 : missing, 60);
}

// The axis and panel titles of every page the catalogue hands over are translated captions
// ("Fin" + the caption without blanks): each has its English text, so no chart shows
// "(FinReferingSite)".
TEST(PageCaptions, EveryHandedAxisTitleHasItsEnglishWord) {
  std::ifstream words(fs::path(ORV_SOURCE_DIR) / "data/DataLang/English/Lang2/words.tsv");
  ASSERT_TRUE(words) << "the English words file";
  std::set<std::string> keys;
  for (std::string line; std::getline(words, line);)
    keys.insert(ascii::Lower(line.substr(0, line.find('\t'))));
  for (const report::ReportDef& def : report::ReportCatalogue())
    for (std::string_view caption : {def.page.bottom_title, def.page.left_title}) {
      if (caption.empty()) continue;
      std::string key = "fin";
      for (char c : caption)
        if (c != ' ') key += ascii::Lower(std::string(1, c));
      EXPECT_TRUE(keys.contains(key)) << def.name << ": " << caption;
    }
}

}  // namespace
}  // namespace orv::writer::charts
