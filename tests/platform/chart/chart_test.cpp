// Charts drawn and read back as PNG: size, background, bars counted along scan lines, pie shares,
// Gantt rows, the map colouring, the custom-draw hook and export failures.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/chart/canvas.h"
#include "platform/chart/country_outlines.h"
#include "platform/chart/font_map.h"
#include "platform/chart/palettes.h"
#include "platform/chart/png_export.h"
#include "support/png_image.h"
#include "support/temp_folder.h"

namespace orv::chart {
namespace {

using test::Pixel;
using test::PngImage;

// Turns a chart colour into the type read back from a PNG, so the two can be compared.
Pixel P(Rgb c) { return Pixel{c.r, c.g, c.b}; }

// Failures are recorded with EXPECT and a default image is returned, so the calling test runs on
// and its own checks fail as well.
PngImage Render(const Chart& chart) {
  Result<std::string> png = RenderPng(chart);
  EXPECT_TRUE(png.ok()) << png.status().ToString();
  std::optional<PngImage> img = PngImage::FromBytes(png.ok() ? *png : std::string());
  EXPECT_TRUE(img.has_value());
  return img.value_or(PngImage());
}

// The legend is off so that it cannot add pixels in a series colour to the runs and counts the
// tests take.
Chart Plain(int w, int h) {
  Chart c;
  c.width = w;
  c.height = h;
  c.legend.visible = false;
  return c;
}

// The wanted size is kept apart from the requested one because they can differ: 0 by 0 is exported
// as 1 by 1.
struct SizeCase {
  const char* name;
  int width, height;
  int want_width, want_height;
  bool with_series;
};

class ChartSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ChartSizeTest, ExportWritesAPngOfTheChartSizeOnTheBackground) {
  const SizeCase& tc = GetParam();
  Chart chart = Plain(tc.width, tc.height);
  chart.background = Rgb{247, 247, 247};
  if (tc.with_series) chart.AddSeries(SeriesKind::kVerticalBar).Add("a", 3);
  test::TempFolder dir("chart");
  const auto file = dir.path() / "c.png";
  Result<ImageSize> size = ExportPng(chart, file);
  ASSERT_TRUE(size.ok()) << size.status().ToString();
  // The size is checked three ways: as returned by the export, and as width and height read back
  // from the file.
  EXPECT_EQ(*size, (ImageSize{tc.want_width, tc.want_height}));
  std::optional<PngImage> img = PngImage::FromFile(file);
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->width(), tc.want_width);
  EXPECT_EQ(img->height(), tc.want_height);
  EXPECT_EQ(img->At(0, 0), (Pixel{247, 247, 247}));
  // Nothing but the image is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The names become part of the test names, for which GoogleTest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, ChartSizeTest,
                         ::testing::Values(SizeCase{"summary", 620, 220, 620, 220, true},
                                           SizeCase{"overview", 340, 120, 340, 120, true},
                                           SizeCase{"empty_chart", 620, 120, 620, 120, false},
                                           SizeCase{"zero_is_one_pixel", 0, 0, 1, 1, true},
                                           SizeCase{"tall_gantt", 620, 12120, 620, 12120, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Each bar should give one unbroken run of its colour in a row of pixels, so the number of runs is
// the number of bars. Bars that touched would merge into one run and lower the count.
TEST(ChartBars, EveryBarOfASeriesStandsOnTheScanLine) {
  constexpr Rgb kBar{200, 30, 30};
  for (int bars : {1, 5, 20}) {
    Chart chart = Plain(620, 220);
    Series& s = chart.AddSeries(SeriesKind::kVerticalBar, "Hits");
    s.color = kBar;
    // The values rise from 10 to at most 29, so even the shortest bar has a good part of the
    // height of the tallest, and a low row can cut them all.
    for (int i = 0; i < bars; ++i) s.Add(std::to_string(i), 10 + i);
    PngImage img = Render(chart);
    // Just above the bottom axis every bar is cut once.
    int best = 0;
    // The exact row of the axis is not assumed: the best count within a band of rows is taken, and
    // rows that miss some bars do no harm.
    for (int y = 150; y < 200; ++y) best = std::max(best, img.RunsInRow(y, P(kBar)));
    EXPECT_EQ(best, bars) << bars << " bars";
  }
}

TEST(ChartBars, SideBySideBarsShareTheSlotAndStackedBarsSitOnEachOther) {
  constexpr Rgb kA{0, 153, 0};
  constexpr Rgb kB{30, 30, 220};
  for (BarLayout layout : {BarLayout::kSideBySide, BarLayout::kStacked}) {
    Chart chart = Plain(400, 200);
    chart.bar_layout = layout;
    Series& a = chart.AddSeries(SeriesKind::kVerticalBar, "a");
    a.color = kA;
    Series& b = chart.AddSeries(SeriesKind::kVerticalBar, "b");
    b.color = kB;
    for (int i = 0; i < 4; ++i) {
      // The points go in by index and not through a, a reference taken before the second
      // AddSeries; in a growing vector such a reference may no longer be valid.
      chart.series[0].Add("x", 10);
      chart.series[1].Add("x", 10);
    }
    PngImage img = Render(chart);
    int low_a = 0, low_b = 0;
    // All values are equal, so when stacked the second series fills only the upper half of each
    // bar and stays above this band of rows.
    for (int y = 150; y < 180; ++y) {
      low_a = std::max(low_a, img.RunsInRow(y, P(kA)));
      low_b = std::max(low_b, img.RunsInRow(y, P(kB)));
    }
    EXPECT_EQ(low_a, 4);
    // Side by side both series reach the bottom; stacked, the second sits on the first.
    EXPECT_EQ(low_b, layout == BarLayout::kSideBySide ? 4 : 0);
    // Needed for the stacked layout, where a low_b of 0 would also come out if the second series
    // were not drawn at all.
    EXPECT_GT(img.Count(P(kB)), 100);
  }
}

TEST(ChartBars, HorizontalBarsAreCountedDownAColumnAndEachPointHasItsColour) {
  Chart chart = Plain(400, 300);
  Series& s = chart.AddSeries(SeriesKind::kHorizontalBar);
  s.color_each_point = true;
  for (int i = 0; i < 6; ++i) s.Add(std::to_string(i), 50);
  PngImage img = Render(chart);
  const auto palette = Palette(chart.palette);
  for (int i = 0; i < 6; ++i) EXPECT_GT(img.Count(P(palette[i]), 2), 50) << "colour " << i;
  int x = 0;  // a column through every bar: search one where the first colour is hit
  // All bars are equally long, so a column that cuts the first and the sixth also passes the ones
  // between. The loop ends at the first hit; x stays 0 if there is none, which the ASSERT below
  // reports.
  for (int cx = 0; cx < img.width() && x == 0; ++cx)
    if (img.RunsInColumn(cx, P(palette[0]), 2) == 1 && img.RunsInColumn(cx, P(palette[5]), 2) == 1)
      x = cx;
  ASSERT_GT(x, 0);
}

TEST(ChartPie, SlicesTakeTheirShareOfTheCircle) {
  Chart chart = Plain(400, 300);
  chart.palette = 10;
  Series& pie = chart.AddSeries(SeriesKind::kPie);
  pie.Add("Enabled", 75);
  pie.Add("Disabled", 25);
  PngImage img = Render(chart);
  const auto palette = Palette(10);
  // Pixel counts stand in for areas: 75 to 25 is 3.0, and the margin of 0.3 allows for pixels
  // blended along the edges. They are held as double so that the division keeps its fraction, and
  // b is checked before it divides.
  const double a = img.Count(P(palette[0]), 3);
  const double b = img.Count(P(palette[1]), 3);
  ASSERT_GT(b, 0);
  EXPECT_NEAR(a / b, 3.0, 0.3);
}

TEST(ChartGantt, BarsOfSeparateRowsAreStackedDownTheChart) {
  constexpr Rgb kBar{33, 120, 210};
  Chart chart = Plain(620, 120 + 12 * 3);
  Series& g = chart.AddSeries(SeriesKind::kGantt, "Visits");
  g.color = kBar;
  // The three spans overlap only from 1.58 to 1.60. A column in that stretch cuts all three bars,
  // and it counts 3 only if they lie in separate rows with a gap between them.
  g.bars = {{"10.0.0.1", 1.50, 1.60, 0}, {"10.0.0.2", 1.55, 1.70, 1}, {"10.0.0.3", 1.58, 1.65, 2}};
  PngImage img = Render(chart);
  int best = 0;
  for (int x = 0; x < img.width(); ++x) best = std::max(best, img.RunsInColumn(x, P(kBar)));
  EXPECT_EQ(best, 3);
}

TEST(ChartMap, ACountryWithAValueIsColouredAndOthersAreNot) {
  constexpr Rgb kBase{0, 102, 204};
  auto outlines = CountryOutlines::Shipped();
  ASSERT_TRUE(outlines.ok()) << outlines.status().ToString();
  auto coloured = [&](std::map<std::string, double> values) {
    Chart chart = Plain(620, 220);
    // The chart holds a plain pointer into outlines, which therefore has to outlive the rendering.
    chart.outlines = &*outlines;
    Series& m = chart.AddSeries(SeriesKind::kMap);
    m.color = kBase;
    m.map_values = std::move(values);
    PngImage img = Render(chart);
    // The bottom 24 rows are left out because the scale would count as coloured even without a
    // value. A pixel counts when red and blue are each within 3 of the base colour; green is not
    // compared.
    int n = 0;  // the map above its colour scale
    for (int y = 0; y < img.height() - 24; ++y)
      for (int x = 0; x < img.width(); ++x)
        n += std::abs(img.At(x, y).r - kBase.r) <= 3 && std::abs(img.At(x, y).b - kBase.b) <= 3;
    return n;
  };
  // The baseline: with no values not one pixel may match, so the counts below come from coloured
  // countries alone.
  EXPECT_EQ(coloured({}), 0);
  const int france = coloured({{"fr", 100}});
  EXPECT_GT(france, 40);
  const int britain = coloured({{"UK", 100}});  // the system's code for the United Kingdom
  EXPECT_GT(britain, 10);
  // The code works in upper case as in lower case, and the United States must add more than 400
  // pixels to what France gives alone.
  EXPECT_GT(coloured({{"FR", 100}, {"US", 100}}), france + 400);
}

TEST(ChartHook, TheCustomDrawHookDrawsAChartWithoutSeries) {
  Chart chart = Plain(300, 100);
  bool called = false;
  // The flag is captured by reference, which holds because the hook runs during Render, while this
  // scope is alive.
  chart.before_draw = [&called](Canvas& c) {
    called = true;
    c.FillRect(10, 10, 20, 20, Rgb{255, 0, 0});
    c.Text(40, 10, "Visits", TextStyle{});
  };
  PngImage img = Render(chart);
  EXPECT_TRUE(called);
  EXPECT_EQ(img.At(15, 15), (Pixel{255, 0, 0}));
  // This point lies outside the rectangle. The test sets no background, so the colour seen here is
  // the chart's default.
  EXPECT_EQ(img.At(5, 5), (Pixel{247, 247, 247}));
}

TEST(ChartText, TheSameChartGivesTheSameBytesAndOddTextDrawsSafely) {
  Chart chart = Plain(620, 220);
  chart.title = "Top Pages";
  chart.legend.visible = true;
  chart.legend.position = LegendPosition::kTop;
  chart.bottom.title = "Page Views";
  Series& s = chart.AddSeries(SeriesKind::kVerticalBar, "Page Views");
  s.color_each_point = true;
  s.Add("/index.html", 40);
  s.Add(std::string("caf\xe9 \xff\xfe broken"), 20);  // Latin-1 and bytes that are not UTF-8
  s.Add(std::string(300, 'x'), 5);
  // The same chart is drawn twice and compared byte for byte, so anything that varies between
  // runs, such as a time stamp in the file, would fail. The labels with invalid bytes and 300
  // characters must not make the drawing fail.
  Result<std::string> a = RenderPng(chart);
  Result<std::string> b = RenderPng(chart);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(*a, *b);
  EXPECT_TRUE(ThreadFonts().pinned()) << "fonts-dejavu-core is not installed";
}

TEST(ChartExport, AFolderThatCannotBeWrittenIsAnErrorWithTheFileName) {
  test::TempFolder dir("chart");
  // The folder "missing" is never made: the export does not create parent folders but returns kIo,
  // with the full path in the message.
  const auto file = dir.path() / "missing" / "c.png";
  Result<ImageSize> r = ExportPng(Plain(100, 50), file);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.status().code(), Code::kIo);
  EXPECT_NE(r.status().message().find(file.string()), std::string::npos);
}

TEST(ChartPalettes, ReportPalettesHoldTheirColoursInOrder) {
  struct Case {
    int palette;
    std::size_t index;
    Rgb want;
  };
  const Case cases[] = {
      {10, 0, {0, 153, 0}},    {10, 19, {182, 253, 98}}, {11, 0, {51, 153, 255}},
      {11, 19, {255, 128, 0}}, {12, 0, {130, 155, 254}}, {12, 15, {126, 188, 13}},
      {12, 17, {0, 215, 180}}, {9, 0, {132, 154, 255}},  {9, 1, {252, 209, 36}},
      {9, 19, {41, 56, 214}},
  };
  for (const Case& c : cases) EXPECT_EQ(Palette(c.palette)[c.index], c.want) << c.palette;
  // Each palette has 20 colours, so index 19 in the table above is the last valid one.
  for (int n = 0; n < kPaletteCount; ++n) EXPECT_EQ(Palette(n).size(), 20u) << n;
  // Numbers below and above the range fall back to palette 0. Comparing the data pointers shows
  // that it is the very same storage and not a copy with equal colours.
  EXPECT_EQ(Palette(-1).data(), Palette(0).data());
  EXPECT_EQ(Palette(13).data(), Palette(0).data());
}

}  // namespace
}  // namespace orv::chart
