// The time-activity chart: its points, its images and their sizes, and the four charts of the
// summary statistics page.

#include <gtest/gtest.h>

#include <cstdio>

#include "chart_fixture.h"
#include "platform/chart/palettes.h"
#include "reportserver/writer/charts/activity_chart.h"

namespace orv::writer::charts {
namespace {

using test::Pixel;

// Builds small result sets by hand, runs them through the activity chart code and checks the
// result at two levels. The plain tests call FillActivityChart on a chart in memory and read its
// series, titles and point labels. The ChartStepTest ones let charts_ write PNG files into a
// temporary folder, then compare file names, sizes and, for the visits image, pixels. The hour
// tests share rows for just two hours, so a point filled in with zero can be told from one that
// came from a row.
report::ResultRows HoursThreeAndFive() {
  return Rows({"DHour", "Descript", "Hits", "PageViews", "Clients", "NKB"},
              {{std::int64_t{3}, std::string("3am to 4am"), std::int64_t{40}, std::int64_t{30},
                std::int64_t{10}, std::int64_t{5000}},
               {std::int64_t{5}, std::string("5am to 6am"), std::int64_t{80}, std::int64_t{60},
                std::int64_t{20}, std::int64_t{9000}}});
}

// Two rows go in and each of the four series must come out with 24 points, so an hour without a
// row is a zero, not a gap, and the point index equals the hour.
TEST(ActivityChart, HourOfDayHasTwentyFourPointsWithZerosBetweenTheRows) {
  const auto rows = HoursThreeAndFive();
  RowReader reader(rows);
  ChartSettings s;
  KeyTexts texts;
  chart::Chart chart;
  FillActivityChart(ActivityInput{s, texts, reader}, "Hour of Day Activity", chart);
  // An assertion that stops the test, because the checks below index into the series.
  ASSERT_EQ(chart.series.size(), 4u);
  EXPECT_EQ(chart.height, 120);
  for (const chart::Series& series : chart.series) {
    ASSERT_EQ(series.points.size(), 24u);
    for (int h = 0; h < 24; ++h) {
      // Room for two digits and the terminator; the labels run from "00" to "23", so hour 3 must
      // read "03".
      char want[4];
      std::snprintf(want, sizeof want, "%02d", h);
      EXPECT_EQ(series.points[static_cast<std::size_t>(h)].label, want);
    }
  }
  const auto& clients = chart.series[kClientsSeries].points;
  for (int h = 0; h < 24; ++h)
    EXPECT_EQ(clients[static_cast<std::size_t>(h)].value, h == 3 ? 10 : h == 5 ? 20 : 0) << h;
  // Bandwidth in the unit of the KB total (14000 KB: thousands), the axis says which.
  EXPECT_EQ(chart.series[kBandwidthSeries].points[5].value, 9);
  // The rows add up to 5000 + 9000 = 14000 KB, so values are divided by 1000 and the 9000 of hour
  // 5 is plotted as 9. The plain KeyTexts gives back the keys, which is why the title is made of
  // them.
  EXPECT_EQ(chart.left.title, "FinBandwidth (FinBandKB)");
}

// Words in brackets, so a label shows which word it was made of.
class BracketedWords : public KeyTexts {
 public:
  // The brackets enclose exactly what was looked up: a label put together from two lookups, or
  // from a lookup and plain text, would have them in other places.
  std::string Word(std::string_view key) const override { return "(" + std::string(key) + ")"; }
};

// The day numbers arrive as text, "1" for Monday and "7" for Sunday. Unlike the hours, the days
// between are not filled in: two rows give two points.
TEST(ActivityChart, DayOfWeekPointsAreNamedByTheWeekdaysOwnWord) {
  const auto rows = Rows(
      {"dow", "Hits", "PageViews", "Clients", "NKB"},
      {{std::string("1"), std::int64_t{4}, std::int64_t{3}, std::int64_t{2}, std::int64_t{10}},
       {std::string("7"), std::int64_t{8}, std::int64_t{6}, std::int64_t{4}, std::int64_t{20}}});
  RowReader reader(rows);
  ChartSettings s;
  BracketedWords texts;
  chart::Chart chart;
  FillActivityChart(ActivityInput{s, texts, reader}, "Day of Week Activity", chart);
  ASSERT_FALSE(chart.series.empty());
  const auto& points = chart.series[kClientsSeries].points;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].label, "(FinDayMonday)");
  EXPECT_EQ(points[1].label, "(FinDaySunday)");
}

// The group key picks the columns: Group2 plots Watch4 to Watch6, one series each in that order,
// with one point per row.
TEST(ActivityChart, WatchGroupsPlotTheirThreeWatches) {
  const auto rows =
      Rows({"DDateTime", "Watch4", "Watch5", "Watch6", "NKB"},
           {{46022.0, std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{0}},
            {46023.0, std::int64_t{4}, std::int64_t{5}, std::int64_t{6}, std::int64_t{0}}});
  RowReader reader(rows);
  ChartSettings s;
  KeyTexts texts;
  chart::Chart chart;
  FillActivityChart(ActivityInput{s, texts, reader}, "Group2", chart);
  EXPECT_EQ(chart.series[0].title, "Watch4");
  EXPECT_EQ(chart.series[2].title, "Watch6");
  ASSERT_EQ(chart.series[1].points.size(), 2u);
  // Second series, second row: Watch5 of day 46023.
  EXPECT_EQ(chart.series[1].points[1].value, 5);
  // Day number 46022 is 31 December 2025, written as year, month and day without separators.
  EXPECT_EQ(chart.series[1].points[0].label, "20251231");
}

TEST_F(ChartStepTest, HourOfDayReportWritesEveryImageAt620By120) {
  const auto rows = HoursThreeAndFive();
  // This colour must not reach the visits bars, which are looked for below in the palette colour
  // of their series.
  charts_.settings().bar_colour = chart::Rgb{1, 2, 3};
  const ChartImages images = charts_.BuildChartImage(
      ChartImageRequest{.report_key = "Hour of Day Activity", .image_folder = dir_.path()},
      RowReader(rows));
  ASSERT_TRUE(images.errors.empty()) << images.errors.front();
  // Files() sorts the names, so they are listed in that order here. The fixture forms names with
  // "S1", but the files on disk are all lower case; the one ending in "s12" is the combined
  // clients and bandwidth image.
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"hourofdayactivitydetails1.png",
                                      "hourofdayactivityhitss1.png", "hourofdayactivitypages1.png",
                                      "hourofdayactivitys1.png", "hourofdayactivitys12.png"}));
  // The fill says 120 and the page's export sets 120 again outside overview pages: 120 it is.
  for (const WrittenImage& w : images.written) EXPECT_EQ(w.size, (chart::ImageSize{620, 120}));
  // The visits image shows only the visits series: two bars (hours 3 and 5) of its colour.
  const test::PngImage visits = Image(images, ImageKind::kMain);
  const chart::Rgb c = chart::Palette(10)[kClientsSeries];
  int most = 0;
  // The highest count over all rows is taken because many rows miss a bar: the bar of hour 3 (10
  // visits) is half as high as that of hour 5 (20), so only rows low in the plot cross both.
  for (int y = 0; y < visits.height(); ++y)
    most = std::max(most, visits.RunsInRow(y, Pixel{c.r, c.g, c.b}, 4));
  EXPECT_EQ(most, 2);
  const chart::Rgb other = chart::Palette(10)[kHitsSeries];
  // Not one pixel in the colour of the hits series may be left, which shows that the other series
  // is hidden and not merely covered.
  EXPECT_EQ(visits.Count(Pixel{other.r, other.g, other.b}, 2), 0);
}

// Same rows and report key as the test before; overview mode alone changes the size and drops the
// combined image.
TEST_F(ChartStepTest, OverviewActivityImagesAre340By100WithoutTheCombinedImage) {
  charts_.settings().overview_mode = true;
  const auto rows = HoursThreeAndFive();
  const ChartImages images = charts_.BuildChartImage(
      ChartImageRequest{.report_key = "Hour of Day Activity", .image_folder = dir_.path()},
      RowReader(rows));
  EXPECT_FALSE(images.Has(ImageKind::kClientsBandwidth));
  for (const WrittenImage& w : images.written) EXPECT_EQ(w.size, (chart::ImageSize{340, 100}));
}

// The file names are formed from the first argument, while the rows are those of a daily report,
// named by the second.
TEST_F(ChartStepTest, SummaryStatisticsWritesItsFourTimeCharts) {
  const auto rows = Rows({"DDate", "Hits", "PageViews", "Clients", "NKB"},
                         {{std::string("20261201"), std::int64_t{5}, std::int64_t{4},
                           std::int64_t{2}, std::int64_t{100}},
                          {std::string("20261202"), std::int64_t{7}, std::int64_t{6},
                           std::int64_t{3}, std::int64_t{120}}});
  const ChartImages images = charts_.WriteSummaryCharts(
      "summarystatistics", "Detail Daily Activity", dir_.path(), RowReader(rows));
  // Four files and no "s12" one: the combined image is not written for this page.
  EXPECT_EQ(Files(), (std::vector<std::string>{
                         "summarystatisticsdetails1.png", "summarystatisticshitss1.png",
                         "summarystatisticspages1.png", "summarystatisticss1.png"}));
  for (const WrittenImage& w : images.written) EXPECT_EQ(w.size.height, 120);
}

}  // namespace
}  // namespace orv::writer::charts
