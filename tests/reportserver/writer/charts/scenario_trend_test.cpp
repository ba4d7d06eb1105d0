// The scenario (funnel) chart, whose geometry is its contract, and the trend chart of a top list.

#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "reportserver/writer/charts/trend_chart.h"

namespace orv::writer::charts {
namespace {

using test::Pixel;

// One page in step 0 and three in step 1, so a single fixture covers both a new column and
// stacking within a column. The client counts 100, 50, 25 and 5 give each box a different share.
report::ResultRows Funnel() {
  return Rows(
      {"Stepnum", "StepDesc", "Pagename", "Clients"},
      {{std::int64_t{0}, std::string("Landing"), std::string("/index.htm"), std::int64_t{100}},
       {std::int64_t{1}, std::string("Product"), std::string("/a.htm"), std::int64_t{50}},
       {std::int64_t{1}, std::string("Product"), std::string("/b.htm"), std::int64_t{25}},
       {std::int64_t{1}, std::string("Product"), std::string("/c.htm"), std::int64_t{5}}});
}

TEST(ScenarioShapes, StepsAreColumnsAndTheirPagesStack50Apart) {
  // The shapes are built without drawing, so positions can be checked as exact numbers. The total
  // of 200 is passed separately from the rows, and shares are taken from it: 50 of 200 is 25%, and
  // 5 of 200 is 2.5%, which keeps its decimal.
  const auto rows = Funnel();
  ScenarioShapes shapes;
  ASSERT_TRUE(shapes.Build(RowReader(rows), 200));
  const auto& b = shapes.boxes();
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].left, 10);
  EXPECT_EQ(b[0].top, 30);
  // Boxes 1 to 3 belong to step 1, so they share the left edge 270 while their tops run 30, 80,
  // 130.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(b[static_cast<std::size_t>(i)].left, 260 + 10);
    EXPECT_EQ(b[static_cast<std::size_t>(i)].top, 30 + 50 * (i - 1));
    EXPECT_EQ(b[static_cast<std::size_t>(i)].width, 245);
  }
  // The size follows from the last column and the lowest box: 270 + 245 plus a margin of 10 is 525
  // wide, and top 130 plus 50 is 180 high.
  EXPECT_EQ(shapes.width(), 270 + 245 + 10);
  EXPECT_EQ(shapes.height(), 130 + 50);
  EXPECT_EQ(shapes.ShareText(b[1]), "50 Visits (25%)");
  EXPECT_EQ(shapes.ShareText(b[3]), "5 Visits (2.5%)");
  // A result without rows makes Build return false, here with a total of 0 as well.
  ScenarioShapes none;
  EXPECT_FALSE(none.Build(RowReader(Rows({"Stepnum"}, {})), 0));
}

TEST_F(ChartStepTest, ScenarioImageDrawsTheBoxesWhereTheyAreLaidOut) {
  const auto rows = Funnel();
  // The total is 100 here, not 200, so the first box has a full share and the last one 5%.
  const ChartImages images = charts_.BuildChartImage(
      ChartImageRequest{
          .report_key = "Scenario Analysis", .image_folder = dir_.path(), .total_visits = 100},
      RowReader(rows));
  const test::PngImage img = Image(images, ImageKind::kMain);
  EXPECT_EQ(img.width(), 525);
  EXPECT_EQ(img.height(), 180);
  const Pixel box{236, 233, 216};
  // Box fill just inside each box, right of its texts; page background outside.
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{240, 57}, {500, 57}, {500, 107}, {500, 157}})
    EXPECT_EQ(img.At(x, y), box) << x << "," << y;
  // x = 262 lies in the gap between the columns: the first box ends at 10 + 245 = 255 and the next
  // starts at 270.
  EXPECT_EQ(img.At(262, 35), (Pixel{247, 247, 247}));
  // The share bar of the first box is full (100 of 100 visits): its colour reaches the right end.
  const Pixel first_bar = img.At(15, 64);
  EXPECT_NE(first_bar, box);
  EXPECT_EQ(img.At(240, 64), first_bar);
  // The 5 % bar of the last box is short: the track colour shows at its middle.
  EXPECT_EQ(img.At(400, 164), (Pixel{246, 246, 246}));
  EXPECT_TRUE(charts_.scenario().boxes().empty());  // the shapes are cleared after the export
}

TEST_F(ChartStepTest, TrendChartDrawsOneLinePerTopListBarOverThePeriod) {
  // Must be set before the top list chart is built, whose rows carry this column. The trend below
  // then relies on the labels that build leaves in charts_.
  charts_.settings().detail_on = "MyIndex";
  const auto top = Rows({"filename", "MyIndex", "Hits"},
                        {{std::string("/a.htm"), std::string("7"), std::int64_t{9}},
                         {std::string("/b.htm"), std::string("8"), std::int64_t{5}}});
  ASSERT_TRUE(charts_
                  .BuildChartImage(ChartImageRequest{.report_key = "PagesTop",
                                                     .y_caption = "Hits",
                                                     .image_folder = dir_.path()},
                                   RowReader(top))
                  .ok);
  // The days are out of order across the rows, /b.htm has only one of the three, and /other.htm is
  // not in the top list, so its 99 hits must not add a series.
  const auto daily = Rows({"DDate", "Filename", "Hits"},
                          {{std::string("20261201"), std::string("/a.htm"), std::int64_t{3}},
                           {std::string("20261203"), std::string("/a.htm"), std::int64_t{6}},
                           {std::string("20261202"), std::string("/b.htm"), std::int64_t{2}},
                           {std::string("20261202"), std::string("/other.htm"), std::int64_t{99}}});
  chart::Chart chart;
  KeyTexts texts;
  ASSERT_TRUE(FillTrendChart(
      TrendInput{charts_.settings(), texts, RowReader(daily), charts_.trend_labels()}, "Hits",
      "PagesTopDetail", "Hits", chart));
  ASSERT_EQ(chart.series.size(), 2u);
  EXPECT_EQ(chart.series[0].title, "/a.htm");
  ASSERT_EQ(chart.series[0].points.size(), 3u);  // three days
  EXPECT_EQ(chart.series[0].points[0].label, "12/1/2026");
  EXPECT_EQ(chart.series[0].points[2].value, 6);
  // The 2nd of December is index 1 for both series, and a day without a row counts as 0, which
  // keeps the points of all lines aligned by day.
  EXPECT_EQ(chart.series[1].points[1].value, 2);
  EXPECT_EQ(chart.series[1].points[0].value, 0);

  // No top list is passed here: the lines again come from the labels kept by the earlier
  // BuildChartImage call.
  const ChartImages images =
      charts_.WriteTrendChart("PagesTop", "Hits", "Hits", dir_.path(), RowReader(daily));
  const test::PngImage img = Image(images, ImageKind::kDetail);
  EXPECT_EQ(img.width(), 620);
  EXPECT_EQ(img.height(), 240);  // the section's height is set after the fill's 150
}

}  // namespace
}  // namespace orv::writer::charts
