// The list charts as a user sees them: the top-list bars, the pie, the error bars, the visits
// Gantt chart and the country map, written as PNG files and read back.

#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "platform/chart/palettes.h"

namespace orv::writer::charts {
namespace {

using test::Pixel;
using test::PngImage;

Pixel P(chart::Rgb c) { return Pixel{c.r, c.g, c.b}; }

// The most bars of palette-10 colours found along one row of the lower half of the image.
int BarsOnScanLine(const PngImage& img, int n_colours) {
  const auto palette = chart::Palette(10);
  int best = 0;
  for (int y = img.height() / 3; y < img.height(); ++y) {
    int bars = 0;
    for (int i = 0; i < n_colours; ++i)
      bars += img.RunsInRow(y, P(palette[static_cast<std::size_t>(i)]), 4) > 0;
    best = std::max(best, bars);
  }
  return best;
}

report::ResultRows TopPages(int n) {
  report::ResultRows rows =
      Rows({"filename", "Hits", "PageViews", "Clients", "NKB", "MyIndex"}, {});
  for (int i = 0; i < n; ++i)
    rows.rows.push_back({std::string("/page") + std::to_string(i) + ".htm",
                         std::int64_t{100 - i * 4}, std::int64_t{90 - i * 4},
                         std::int64_t{50 - i * 2}, std::int64_t{2000 + i}, std::int64_t{i + 1}});
  return rows;
}

ChartImageRequest TopPagesRequest(const std::filesystem::path& folder) {
  return ChartImageRequest{.report_key = "Top Pages",
                           .y_caption = "Visits",
                           .x_caption = "Pages",
                           .image_folder = folder};
}

TEST_F(ChartStepTest, TopListDrawsOneColouredBarPerRowAt620By220) {
  charts_.settings().detail_on = "MyIndex";
  charts_.settings().graph_limit = 5;
  const auto rows = TopPages(8);
  const ChartImages images = charts_.BuildChartImage(TopPagesRequest(dir_.path()), RowReader(rows));
  ASSERT_TRUE(images.ok);
  ASSERT_TRUE(images.errors.empty()) << images.errors.front();
  EXPECT_EQ(Files(), std::vector<std::string>{"toppagess1.png"});
  const PngImage img = Image(images, ImageKind::kMain);
  EXPECT_EQ(img.width(), 620);
  EXPECT_EQ(img.height(), 220);
  EXPECT_EQ(img.At(0, 0), (Pixel{247, 247, 247}));
  // GraphLimit bars, each in its own palette colour.
  EXPECT_EQ(BarsOnScanLine(img, 8), 5);
  EXPECT_EQ(charts_.last_size(), (chart::ImageSize{620, 220}));
  EXPECT_EQ(charts_.graph_height(), 220);
  // The first ten rows' keys are kept for the trend chart, the condition binds them.
  const TrendLabels& trend = charts_.trend_labels();
  EXPECT_EQ(trend.labels.size(), 5u);
  EXPECT_EQ(trend.keys.front(), "/page0.htm");
  EXPECT_EQ(trend.condition.text(),
            " .and. ((MyIndex = ?) .or. (MyIndex = ?) .or. (MyIndex = ?) .or. (MyIndex = ?) .or. "
            "(MyIndex = ?)) ");
  EXPECT_EQ(trend.condition.params().size(), 5u);
}

TEST_F(ChartStepTest, TopListWithoutRowsWritesNoImage) {
  const auto none = TopPages(0);
  EXPECT_FALSE(charts_.BuildChartImage(TopPagesRequest(dir_.path()), RowReader(none)).ok);
  // A lone empty first row is left out, and then there is nothing to draw either.
  const auto empty_row =
      Rows({"filename", "Hits", "PageViews", "Clients"},
           {{std::string(""), std::int64_t{0}, std::int64_t{0}, std::int64_t{0}}});
  EXPECT_FALSE(charts_.BuildChartImage(TopPagesRequest(dir_.path()), RowReader(empty_row)).ok);
  EXPECT_TRUE(Files().empty());
}

TEST_F(ChartStepTest, OverviewAndDrillDownSizes) {
  const auto rows = TopPages(15);
  charts_.settings().overview_mode = true;
  charts_.settings().overview_images = true;
  ChartImages images = charts_.BuildChartImage(TopPagesRequest(dir_.path()), RowReader(rows));
  PngImage img = Image(images, ImageKind::kMain);
  EXPECT_EQ(img.width(), 340);
  EXPECT_EQ(BarsOnScanLine(img, 15), 10);  // at most ten bars on an overview page

  charts_.settings().overview_mode = false;
  charts_.settings().overview_images = false;
  charts_.settings().drill_filter = true;
  images = charts_.BuildChartImage(TopPagesRequest(dir_.path()), RowReader(rows));
  EXPECT_EQ(Image(images, ImageKind::kMain).width(), 400);
  // The country, referer page and search statistics keep the full width under a drill-down.
  charts_.settings().country_referer_stat = true;
  images = charts_.BuildChartImage(TopPagesRequest(dir_.path()), RowReader(rows));
  EXPECT_EQ(Image(images, ImageKind::kMain).width(), 620);
}

TEST_F(ChartStepTest, WordFormatChartsStandOnWhite) {
  charts_.settings().word_format = true;
  const auto rows = TopPages(3);
  const ChartImages images = charts_.BuildChartImage(TopPagesRequest(dir_.path()), RowReader(rows));
  EXPECT_EQ(Image(images, ImageKind::kMain).At(0, 0), (Pixel{255, 255, 255}));
}

TEST_F(ChartStepTest, PieAndErrorChartHeightsFollowTheRowCount) {
  charts_.settings().detail_on = "JavaScript";
  const auto rows = Rows({"JavaScript", "Hits", "PageViews", "Clients"},
                         {{std::string("1"), std::int64_t{80}, std::int64_t{70}, std::int64_t{30}},
                          {std::string("0"), std::int64_t{20}, std::int64_t{10}, std::int64_t{5}}});
  ChartImages images = charts_.BuildChartImage(
      ChartImageRequest{
          .report_key = "JavaScript Support", .y_caption = "Visits", .image_folder = dir_.path()},
      RowReader(rows));
  PngImage pie = Image(images, ImageKind::kMain);
  EXPECT_EQ(pie.height(), 2 * 150 / 20 + 200);
  // Both slices are drawn: the first two palette colours are there.
  const auto palette = chart::Palette(10);
  EXPECT_GT(pie.Count(P(palette[0]), 4), 500);
  EXPECT_GT(pie.Count(P(palette[1]), 4), 100);

  const auto errors = Rows({"FileName", "Hits"}, {{std::string("/missing.htm"), std::int64_t{12}},
                                                  {std::string("/gone.gif"), std::int64_t{7}},
                                                  {std::string("/old/x.css"), std::int64_t{3}}});
  charts_.settings().bar_colour = chart::Rgb{200, 30, 30};
  images = charts_.BuildChartImage(ChartImageRequest{.report_key = "Requests causing Errors",
                                                     .data_bound = report::Chart::kErrorRequest,
                                                     .image_folder = dir_.path()},
                                   RowReader(errors));
  PngImage bars = Image(images, ImageKind::kMain);
  EXPECT_EQ(bars.height(), 3 * 150 / 20 + 200);
  int most = 0;
  for (int y = 0; y < bars.height(); ++y)
    most = std::max(most, bars.RunsInRow(y, Pixel{200, 30, 30}, 4));
  EXPECT_EQ(most, 3);  // one bar per error row, all in the page's bar colour
  // The colour the engine gave the error charts takes the place of the bar colour.
  charts_.settings().error_colour = chart::Rgb{30, 160, 30};
  images = charts_.BuildChartImage(ChartImageRequest{.report_key = "Requests causing Errors",
                                                     .data_bound = report::Chart::kErrorRequest,
                                                     .image_folder = dir_.path()},
                                   RowReader(errors));
  bars = Image(images, ImageKind::kMain);
  EXPECT_EQ(bars.Count(Pixel{200, 30, 30}, 4), 0);
  EXPECT_GT(bars.Count(Pixel{30, 160, 30}, 4), 100);
}

// The most bars of one colour found along a row of the image.
int MostRuns(const PngImage& img, Pixel colour) {
  int most = 0;
  for (int y = 0; y < img.height(); ++y) most = std::max(most, img.RunsInRow(y, colour, 4));
  return most;
}

// "Detail Daily Errors" is handed over as "DetailDailyErrors" with its daily error chart: one
// bar of error counts a day, in the colour the engine gave the error charts.
TEST_F(ChartStepTest, DailyErrorChartDrawsOneBarADayInTheErrorColour) {
  const auto days =
      Rows({"DYearMonth", "Hits", "NKB"}, {{std::string("45352"), std::int64_t{3}, 0.0},
                                           {std::string("45353"), std::int64_t{2}, 0.0},
                                           {std::string("45355"), std::int64_t{7}, 0.0},
                                           {std::string("45356"), std::int64_t{5}, 0.0}});
  const ChartImageRequest request{.report_key = "DetailDailyErrors",
                                  .y_caption = "Count",
                                  .x_caption = "Errors",
                                  .data_bound = report::Chart::kDailyError,
                                  .image_folder = dir_.path()};
  charts_.settings().error_colour = chart::Rgb{200, 30, 30};
  ChartImages images = charts_.BuildChartImage(request, RowReader(days));
  ASSERT_TRUE(images.errors.empty()) << images.errors.front();
  EXPECT_EQ(Files(), std::vector<std::string>{"detaildailyerrorss1.png"});
  PngImage img = Image(images, ImageKind::kMain);
  EXPECT_EQ(img.width(), 620);
  EXPECT_EQ(img.height(), 220);
  EXPECT_EQ(MostRuns(img, Pixel{200, 30, 30}), 4);

  // Every page colour is white until a theme sets it; white bars would vanish on the white
  // walls, so a white colour draws in the chart's own bar colour.
  charts_.settings().error_colour = chart::kWhite;
  charts_.settings().bar_colour = chart::kWhite;
  images = charts_.BuildChartImage(request, RowReader(days));
  img = Image(images, ImageKind::kMain);
  EXPECT_EQ(MostRuns(img, P(ChartSettings::kBarColour)), 4);

  // One day without errors is no chart.
  std::filesystem::remove(dir_.path() / "detaildailyerrorss1.png");
  const auto none =
      Rows({"DYearMonth", "Hits", "NKB"}, {{std::string("45352"), std::int64_t{0}, 0.0}});
  images = charts_.BuildChartImage(request, RowReader(none));
  EXPECT_TRUE(images.written.empty());
  EXPECT_TRUE(Files().empty());
}

TEST_F(ChartStepTest, WhoIsOnGrowsTwelvePixelsPerVisit) {
  const auto rows =
      Rows({"ip", "PrevVisit", "FirstVisit"}, {{std::string("10.0.0.1"), 46000.40, 46000.45},
                                               {std::string("10.0.0.2"), 46000.42, 46000.50},
                                               {std::string("10.0.0.3"), 46000.47, 46000.48}});
  const ChartImages images = charts_.BuildChartImage(ChartImageRequest{.report_key = "Who is on",
                                                                       .y_caption = "Visits",
                                                                       .x_caption = "Time",
                                                                       .image_folder = dir_.path()},
                                                     RowReader(rows));
  ASSERT_TRUE(images.ok);
  EXPECT_EQ(Image(images, ImageKind::kMain).height(), 120 + 12 * 3);
}

// The engine hands some reports over under keys of their own ("ViewsPerVisit"); their charts
// follow the rules of the reports they stand for, as their tables do.
TEST_F(ChartStepTest, HandedKeysGetTheChartOfTheReportTheyStandFor) {
  const auto visits = Rows(
      {"PageVwCnt", "Hits", "PageViews", "Clients", "NKB"},
      {{std::string("1"), std::int64_t{84}, std::int64_t{84}, std::int64_t{84}, std::int64_t{0}},
       {std::string("2"), std::int64_t{13}, std::int64_t{13}, std::int64_t{13}, std::int64_t{0}},
       {std::string("3"), std::int64_t{15}, std::int64_t{15}, std::int64_t{15}, std::int64_t{0}}});
  const auto palette = chart::Palette(10);
  for (const char* key : {"Views per Visit", "ViewsPerVisit"}) {
    const ChartImages images =
        charts_.BuildChartImage(ChartImageRequest{.report_key = key,
                                                  .y_caption = "Visits",
                                                  .x_caption = "NumberOfPagesViewed",
                                                  .image_folder = dir_.path()},
                                RowReader(visits));
    ASSERT_TRUE(images.ok) << key;
    const PngImage img = Image(images, ImageKind::kMain);
    // Page counts stand under the bars; no legend of swatches is drawn above them.
    int swatches = 0;
    for (int y = 0; y < 18; ++y)
      for (int i = 0; i < 3; ++i)
        swatches += img.RunsInRow(y, P(palette[static_cast<std::size_t>(i)]), 4);
    EXPECT_EQ(swatches, 0) << key;
  }
  const auto online =
      Rows({"ip", "PrevVisit", "FirstVisit"}, {{std::string("10.0.0.1"), 46000.40, 46000.45},
                                               {std::string("10.0.0.2"), 46000.42, 46000.50}});
  const ChartImages who = charts_.BuildChartImage(ChartImageRequest{.report_key = "WhoIsOn",
                                                                    .y_caption = "Visits",
                                                                    .x_caption = "Time",
                                                                    .image_folder = dir_.path()},
                                                  RowReader(online));
  ASSERT_TRUE(who.ok);
  EXPECT_EQ(Image(who, ImageKind::kMain).height(), 120 + 12 * 2) << "the visits chart of Who is on";
}

TEST_F(ChartStepTest, TopVisitorCountriesAlsoWritesTheMapColouringTheCountries) {
  charts_.settings().detail_on = "CountryCod";
  const auto rows = Rows({"CountryCod", "Hits", "PageViews", "Clients", "NKB"},
                         {{std::string("au"), std::int64_t{900}, std::int64_t{800},
                           std::int64_t{400}, std::int64_t{10}},
                          {std::string("br"), std::int64_t{100}, std::int64_t{90}, std::int64_t{40},
                           std::int64_t{10}}});
  const ChartImages images =
      charts_.BuildChartImage(ChartImageRequest{.report_key = "Top Visitor Countries",
                                                .y_caption = "Visits",
                                                .image_folder = dir_.path()},
                              RowReader(rows));
  EXPECT_EQ(Files(), (std::vector<std::string>{"topvisitorcountriesmaps1.png",
                                               "topvisitorcountriess1.png"}));
  const PngImage map = Image(images, ImageKind::kMap);
  EXPECT_EQ(map.height(), 220);  // the height of the bar chart
  // Australia lies in the lower right of an equirectangular map; a pixel there is coloured,
  // not the plain land colour of a country without visits.
  const Pixel au = map.At(map.width() * 850 / 1000, map.height() * 68 / 100);
  const Pixel plain = map.At(map.width() * 57 / 100, map.height() * 35 / 100);  // Russia/Asia
  EXPECT_NE(au, plain);
  EXPECT_NE(au, (Pixel{247, 247, 247}));
}

TEST_F(ChartStepTest, ReportsWithoutAChartWriteNothing) {
  const auto rows = TopPages(3);
  for (const char* key : {"PathThroughSite", "AuthDetail", "SpiderActivity", "FilesDetail"}) {
    const ChartImages images = charts_.BuildChartImage(
        ChartImageRequest{.report_key = key, .image_folder = dir_.path()}, RowReader(rows));
    EXPECT_TRUE(images.ok) << key;
    EXPECT_TRUE(images.written.empty()) << key;
  }
  EXPECT_TRUE(Files().empty());
}

TEST_F(ChartStepTest, AFolderThatCannotBeWrittenIsReportedNotHidden) {
  const auto rows = TopPages(3);
  const ChartImages images = charts_.BuildChartImage(
      TopPagesRequest(dir_.path() / "no" / "such" / "folder"), RowReader(rows));
  EXPECT_TRUE(images.written.empty());
  ASSERT_EQ(images.errors.size(), 1u);
  EXPECT_NE(images.errors.front().find("toppagess1.png"), std::string::npos)
      << images.errors.front();
}

}  // namespace
}  // namespace orv::writer::charts
