// Label texts of the charts: shortening, the top-list label rules, the bandwidth unit, and the
// period labels of the activity reports.

#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "reportserver/writer/charts/chart_labels.h"
#include "reportserver/writer/charts/list_charts.h"

namespace orv::writer::charts {
namespace {

struct LabelCase {
  const char* name;
  const char* in;
  const char* want;
};

TEST(ChartLabels, ShortLabelAndTheBarCut) {
  // ShortLabel keeps up to 29 characters; a longer path keeps its last segment, at most 23.
  EXPECT_EQ(ShortLabel("/index.html"), "/index.html");
  EXPECT_EQ(ShortLabel("/products/catalogue/2026/item.htm"), "item.htm");
  EXPECT_EQ(ShortLabel("/a/" + std::string(40, 'x')), std::string(23, 'x'));
  EXPECT_EQ(ShortLabel("/products/catalogue/2026/long/"), "/");
  EXPECT_EQ(ShortLabel("C:\\inetpub\\wwwroot\\site\\default.asp"), "default.asp");
  const LabelCase cuts[] = {
      {"short", "Mozilla Firefox", "Mozilla Firefox"},
      {"exactly_22", "abcdefghijklmnopqrstuv", "abcdefghijklmnopqrstuv"},
      {"last_23", "0123456789abcdefghijklmnopq", "456789abcdefghijklmnopq"},
      {"blank_in_first_ten", "xxxx Internet Explorer 11.0 Windows", "Explorer 11.0 Windows"},
  };
  for (const LabelCase& c : cuts) EXPECT_EQ(CutBarLabel(c.in), c.want) << c.name;
  EXPECT_EQ(RefererHost("http://www.example.com/path/page.htm"), "www.example.com");
  EXPECT_EQ(RefererHost("no-scheme"), "no-scheme");
}

TEST(ChartLabels, TopListLabelsByReportKind) {
  const auto rows = Rows({"LengthVis", "PageVwCnt", "IPResolved", "IP", "Acceptable", "filename"},
                         {{std::string("4"), std::string("20"), std::string(""),
                           std::string("10.0.0.9"), std::string("F"), std::string("")},
                          {std::string(""), std::string(""), std::string("host.example.net"),
                           std::string("10.0.0.1"), std::string("T"), std::string("/a.htm")}});
  ChartSettings s;
  KeyTexts texts;
  TrendLabels trend;
  RowReader reader(rows);
  struct Case {
    const char* report;
    const char* detail_on;
    std::size_t row;
    const char* want;
  } cases[] = {
      {"Length Of Visit", "LengthVis", 0, "5"},    // the number plus one
      {"Length Of Visit", "LengthVis", 1, "0"},    // empty: "0"
      {"Views per Visit", "PageVwCnt", 0, "20+"},  // the open-ended last class
      {"Top Visitors", "IP", 0, "10.0.0.9"},       // IP when IPResolved is empty
      {"Top Visitors", "IP", 1, "host.example.net"},
      {"Visits by Acceptance", "Acceptable", 0, "Unacceptable"},
      {"Visits by Acceptance", "Acceptable", 1, "Acceptable"},
      {"PagesTop", "myindex", 0, "0"},  // an empty label is shown as "0"
      {"PagesTop", "myindex", 1, "/a.htm"},
  };
  for (const Case& c : cases) {
    s.detail_on = c.detail_on;
    ListChartInput in{s, texts, reader, trend};
    const std::string label = TopListLabel(in, c.report, c.row);
    EXPECT_EQ(TopListBarLabel(in, c.report, c.row, label), c.want) << c.report << " row " << c.row;
  }
}

TEST(ChartLabels, BandwidthDivisorAndAxisTitle) {
  KeyTexts texts;
  const struct {
    double kb;
    double divisor;
    const char* title;
  } cases[] = {
      {0, 1, "FinBandwidth"},
      {1000, 1, "FinBandwidth"},
      {1001, 1000, "FinBandwidth (FinBandKB)"},
      {1e6, 1000, "FinBandwidth (FinBandKB)"},
      {2.5e6, 1e6, "FinBandwidth (FinBandMB)"},
      {3e9, 1e9, "FinBandwidth (FinBandGB)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BandwidthDivisor(c.kb), c.divisor) << c.kb;
    EXPECT_EQ(BandwidthAxisTitle(c.kb, texts), c.title) << c.kb;
  }
}

TEST(ChartLabels, PeriodLabelsOfTheActivityReports) {
  EXPECT_EQ(WeekdayName("1"), "Monday");
  EXPECT_EQ(WeekdayName("7"), "Sunday");
  EXPECT_EQ(WeekdayName("8"), "");
  EXPECT_EQ(WeekdayName(""), "");
  EXPECT_EQ(WeekLabel("202601"), "202601 (12/29/2025 - 01/04/2026)");
  // Week 53 is week 1 of the next year, Monday to Sunday of that ISO week.
  EXPECT_EQ(WeekLabel("202553"), "202601 (12/29/2025 - 01/04/2026)");
  EXPECT_EQ(WeekLabel("000012"), "");
  EXPECT_EQ(HexPairValue("#FF0000"), 0);
  EXPECT_EQ(HexPairValue("ff"), 255);
  EXPECT_EQ(HexPairValue("A"), 10);
  EXPECT_EQ(HexPairValue(""), 0);
  EXPECT_EQ(HexPairValue("zz"), 0);
  EXPECT_EQ(TwoDigits(3), "03");
  EXPECT_EQ(TwoDigits(23), "23");
  // The days of the daily error chart: a stored day number or an xBase date.
  EXPECT_EQ(DayLabel("45352"), "3/1/2024");
  EXPECT_EQ(DayLabel("20240315"), "3/15/2024");
  EXPECT_EQ(DayLabel(""), "");
  EXPECT_EQ(DayLabel("March"), "March");
}

}  // namespace
}  // namespace orv::writer::charts
