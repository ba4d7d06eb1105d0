// The commerce reports end to end: a log whose requests carry orders in their query strings,
// merged by the real brakkon program, then the report pages of the profile as velmira asks for
// them. Each page shows what its report is about (revenue, orders, quantity, cost) under the
// headings of its layout row, and its total row carries the engine's revenue total.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "base/ascii.h"
#include "brakkon_harness.h"
#include "merged_root_fixture.h"
#include "page_checks.h"
#include "platform/chart/palettes.h"
#include "reportserver/object/method_table.h"
#include "reportserver/object/torv_viewer_asp.h"
#include "support/png_image.h"

namespace orv::object {
namespace {

using merge::testing::BrakkonRoot;
using testing::MarchPage;
using testing::MissingKeyCell;
using testing::RunShell;
namespace fs = std::filesystem;

constexpr const char* kAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/121.0.0.0 Safari/537.36";

std::string Line(const std::string& ip, const std::string& time, const std::string& url,
                 const std::string& referrer = "-") {
  return ip + " - - [01/Mar/2024:" + time + " +0000] \"GET " + url + " HTTP/1.1\" 200 1200 \"" +
         referrer + "\" \"" + kAgent + "\"\n";
}

// Two paid clicks from a search, three orders of two campaigns (two of one product), a sign-up,
// and plain pages around them: revenue 30.50 + 12.25 + 7.10 = 49.85, cost 4.00 + 2 x 0.50.
std::string CommerceLog() {
  const std::string click =
      "/landing.htm?zztype=ppc&source=google&campaign=Spring&product=Blue+Widget&prodcat=Tools&"
      "cost=0.50";
  const std::string search = "http://www.google.com/search?q=blue+widget";
  return Line("10.0.0.5", "09:00:00", click, search) + Line("10.0.0.5", "09:40:00", click, search) +
         Line("10.0.0.1", "10:00:00", "/index.htm") +
         Line("10.0.0.1", "10:01:00",
              "/order.htm?zztype=order&campaign=Spring&product=Blue+Widget&prodcat=Tools&"
              "quantity=2&revenue=30.50&cost=4.00&id=A1&affid=aff1&affperc=10") +
         Line("10.0.0.2", "11:00:00", "/index.htm") +
         Line("10.0.0.2", "11:02:00",
              "/order.htm?zztype=order&campaign=Spring&product=Red+Widget&prodcat=Tools&"
              "quantity=1&revenue=12.25&id=A2&affid=aff1&affperc=10") +
         Line("10.0.0.3", "12:00:00",
              "/order.htm?zztype=order&campaign=Winter&product=Blue+Widget&prodcat=Tools&"
              "quantity=1&revenue=7.10&id=A3") +
         Line("10.0.0.4", "13:00:00", "/signup.htm?zztype=optin&campaign=Winter&action=signup");
}

class CommercePages : public testing::MergedRootTest<CommercePages> {
 protected:
  static void SetUpTestSuite() {
    root_ = new BrakkonRoot("commerce_pages");
    const fs::path log = root_->LogFolder("shop") / "access_log";
    std::ofstream(log) << CommerceLog();
    root_->AddProfile("Shop", {{"LOGINDIR", log.string()}, {"PROFILTYPE", "eCommerce"}});
    const auto run = root_->Run();
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  std::string Page(const std::string& report) { return MarchPage(*object_, "Shop", report); }
  // The engine's revenue over March: the sum of the revenue column orvreport prints.
  static double EngineRevenue(const std::string& report) {
    const auto [csv, status] = RunShell(
        "ORVANTA_ROOT='" + root_->root().string() +
        "' '" ORV_BIN_DIR "/orvreport' --from 20240301 --to 20240331 Shop '" + report + "'");
    EXPECT_EQ(status, 0) << csv;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the column names, after the report's name where it is given
    if (line.starts_with("==")) std::getline(lines, line);
    std::vector<std::string> names;
    std::istringstream head(line);
    for (std::string n; std::getline(head, n, ',');) names.push_back(ascii::Lower(n));
    const auto at = std::find(names.begin(), names.end(), "revenue");
    EXPECT_NE(at, names.end()) << line;
    const std::size_t column = static_cast<std::size_t>(at - names.begin());
    double sum = 0;
    while (std::getline(lines, line)) {
      std::vector<std::string> cells;
      std::istringstream in(line);
      for (std::string c; std::getline(in, c, ',');) cells.push_back(c);
      if (column < cells.size()) sum += std::stod(cells[column]);
    }
    return sum;
  }
};

// The text of the all-pages total row of a page (from its label to the end of the row).
std::string TotalRow(const std::string& page) {
  const std::size_t at = page.find("Total of all pages");
  if (at == std::string::npos) return {};
  return page.substr(at, page.find("</TR>", at) - at);
}

TEST_F(CommercePages, RevenueReportsShowTheirRowsAndTheEnginesRevenueTotal) {
  struct Case {
    const char* report;
    std::vector<std::string> texts;  // headings and cells the page shows
  };
  const Case cases[] = {
      {"Revenue by Product",
       {">Product</", ">Revenue</", ">Quantity</", ">Orders</", ">Blue Widget</", "$37.60",
        ">100.00%</", ">$2.50</"}},
      {"Revenue by Campaign", {">Campaign</", ">Revenue</", ">Spring</", "$42.75", "$7.10"}},
      {"Revenue by Product Category", {">Product Category</", ">Tools</", "$49.85"}},
      {"Revenue by Affiliate", {">Affiliate</", ">aff1</", "$42.75"}},
      {"Order Summary", {">Order ID</", ">Commission</", ">A1</", "$30.50", "$3.05"}},
      {"Transactions", {">Order ID</", ">Red Widget</", "$12.25", ">Cost</", "$4.00"}},
      {"Revenue by Date", {">Date</", ">Revenue</", "$49.85"}},
  };
  const double engine = EngineRevenue("Revenue by Product");
  char total[32];
  std::snprintf(total, sizeof total, "$%.2f", engine);
  ASSERT_STREQ(total, "$49.85") << "the merge counted the three orders";
  for (const Case& c : cases) {
    const std::string page = Page(c.report);
    for (const std::string& text : c.texts)
      EXPECT_NE(page.find(text), std::string::npos) << c.report << ": " << text;
    EXPECT_EQ(page.find(">Bandwidth</"), std::string::npos) << c.report << " is no top list";
    const std::string row = TotalRow(page);
    EXPECT_NE(row.find(total), std::string::npos) << c.report << ": " << row;
  }
}

TEST_F(CommercePages, CommerceCrossTablesGroupTheirRowsUnderTheFirstField) {
  const std::string page = Page("ROI Product Category and Product");
  EXPECT_NE(page.find("id=DetailsOpen1"), std::string::npos) << page;
  EXPECT_NE(page.find("(1) Tools"), std::string::npos);
  EXPECT_NE(page.find(">Red Widget</"), std::string::npos);
  EXPECT_NE(page.find(">ROI Ratio</"), std::string::npos);
  EXPECT_NE(TotalRow(page).find("$49.85"), std::string::npos) << TotalRow(page);
}

// The contents of the cells of `row` (a row's markup) after its first cell.
std::vector<std::string> CellsAfterFirst(const std::string& row) {
  std::vector<std::string> cells;
  std::size_t at = row.find("</TD>");
  while (at != std::string::npos) {
    const std::size_t open = row.find("<TD", at);
    if (open == std::string::npos) break;
    const std::size_t start = row.find('>', open) + 1;
    at = row.find("</TD>", start);
    cells.push_back(row.substr(start, at - start));
  }
  return cells;
}

// The row of the page that holds `text` (from it to the end of its row).
std::string RowFrom(const std::string& page, const std::string& text, std::size_t from = 0) {
  const std::size_t at = page.find(text, from);
  if (at == std::string::npos) return {};
  return page.substr(at, page.find("</TR>", at) - at);
}

TEST_F(CommercePages, CrossTablesHeadEachGroupWithItsTotalsAndListEveryRow) {
  const std::string roi = Page("ROI Product Category and Product");
  // Tools: both products' transactions, clicks, orders, quantity, cost and revenue; its ROI
  // ratio, cost per click and average order value worked out from them.
  const std::vector<std::string> tools = {"5",      "2",       "3",     "4",     "$5.00",
                                          "$49.85", "150.00%", "$2.50", "$16.62"};
  EXPECT_EQ(CellsAfterFirst(RowFrom(roi, "(1) Tools")), tools) << roi;
  const std::size_t open = roi.find("id=DetailsOpen1");
  ASSERT_NE(open, std::string::npos);
  EXPECT_EQ(CellsAfterFirst(RowFrom(roi, "(1) Tools", open)), tools);
  for (const char* product : {">Blue Widget</", ">Red Widget</"})
    EXPECT_NE(roi.find(product, open), std::string::npos) << product;
  EXPECT_EQ(roi.find("SubTotal Rows"), std::string::npos);
  // All pages: the two clicks and three orders, not the transactions; the ratios from the
  // totals.
  EXPECT_EQ(CellsAfterFirst(TotalRow(roi)),
            (std::vector<std::string>{"6", "2", "3", "4", "$5.00", "$49.85", "&nbsp;", "$2.50",
                                      "$16.62"}))
      << TotalRow(roi);

  // Both clicks of 10.0.0.5, under a heading of their sums.
  const std::string clicks = Page("Who clicked my ads");
  EXPECT_NE(clicks.find("2024/03/01 09:00 AM"), std::string::npos) << clicks;
  EXPECT_NE(clicks.find("2024/03/01 09:40 AM"), std::string::npos);
  const std::vector<std::string> heading = CellsAfterFirst(RowFrom(clicks, "(1) 10.0.0.5"));
  ASSERT_GE(heading.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(heading.end() - 3, heading.end()),
            (std::vector<std::string>{"2", "$1.00", "-"}));

  // Orders by Affiliate: the orders and quantity of the engine, the commissions summed.
  const std::string affiliate = Page("Orders by Affiliate");
  EXPECT_EQ(CellsAfterFirst(TotalRow(affiliate)),
            (std::vector<std::string>{"&nbsp;", "3", "4", "$49.85", "$4.28"}))
      << TotalRow(affiliate);
}

TEST_F(CommercePages, SearchPhraseComparisonsTotalTheirComparedSum) {
  // One page of phrases: the total of all pages is the page's sum, so no subtotal row.
  const std::pair<const char*, const char*> cases[] = {{"Revenue by Search Phrase", "$49.85"},
                                                       {"Cost by Search Phrase", "$5.00"},
                                                       {"Orders by Search Phrase", "3"}};
  for (const auto& [report, total] : cases) {
    const std::string page = Page(report);
    EXPECT_EQ(page.find("Subtotal of this page"), std::string::npos) << report;
    const std::vector<std::string> cells = CellsAfterFirst(TotalRow(page));
    ASSERT_FALSE(cells.empty()) << report;
    EXPECT_EQ(cells.front(), total) << report << ": " << TotalRow(page);
  }
}

TEST_F(CommercePages, ReportsOfInstalledLayoutRowsSaveTheChartTheyLink) {
  // Layout rows from Datamain's Reports table: the saved page links its summary chart directly,
  // and the image is there beside it with bars drawn.
  const fs::path html = root_->root() / "Sites" / "Shop" / "HTML";
  for (const char* report : {"Revenue by Product", "ROI Product Category and Product"}) {
    ASSERT_FALSE(Page(report).empty()) << report;
    std::string file = ascii::Lower(report);
    std::erase(file, ' ');
    std::ifstream in(html / (file + ".htm"));
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t img = saved.find("<img  src=\"" + file + "abc");
    ASSERT_NE(img, std::string::npos) << report << ": no chart linked";
    const std::size_t start = img + 11;
    const std::string image = saved.substr(start, saved.find('"', start) - start);
    ASSERT_TRUE(image.ends_with(".png")) << image;
    ASSERT_TRUE(fs::exists(html / image)) << report << ": " << image;
    EXPECT_GT(fs::file_size(html / image), 1000u) << image;
  }
}

// The most bars found along one row of the lower two thirds of a chart: runs of pixels of one
// report palette's colours (the profile chooses the palette).
int BarsOnScanLine(const test::PngImage& img) {
  // A palette's greys would match the walls and grid lines: bars are told by colours only.
  auto near = [](test::Pixel p, chart::Rgb c) {
    const int spread = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
    return spread > 30 && std::abs(p.r - c.r) <= 4 && std::abs(p.g - c.g) <= 4 &&
           std::abs(p.b - c.b) <= 4;
  };
  int best = 0;
  for (int n = 9; n <= 12; ++n) {
    const auto palette = chart::Palette(n);
    for (int y = img.height() / 3; y < img.height(); ++y) {
      int bars = 0;
      bool in_bar = false;
      for (int x = 0; x < img.width(); ++x) {
        const test::Pixel p = img.At(x, y);
        const bool bar =
            std::any_of(palette.begin(), palette.end(), [&](chart::Rgb c) { return near(p, c); });
        bars += bar && !in_bar;
        in_bar = bar;
      }
      best = std::max(best, bars);
    }
  }
  return best;
}

TEST_F(CommercePages, ACrossTableChartsOneBarAGroup) {
  // Two groups (Tools and the transactions without a category): two bars, not a bar for each
  // group's total row and each of its rows.
  ASSERT_FALSE(Page("ROI Product Category and Product").empty());
  const fs::path html = root_->root() / "Sites" / "Shop" / "HTML";
  std::vector<fs::path> charts;
  for (const auto& e : fs::directory_iterator(html))
    if (e.path().filename().string().starts_with("roiproductcategoryandproductabc") &&
        e.path().extension() == ".png")
      charts.push_back(e.path());
  ASSERT_EQ(charts.size(), 1u);
  const auto img = test::PngImage::FromFile(charts.front());
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(BarsOnScanLine(*img), 2);
}

TEST_F(CommercePages, EveryCommercePageShowsNoMissingKey) {
  for (const char* report : {"Revenue by Campaign",
                             "Revenue by Product",
                             "Revenue by Product Category",
                             "Revenue by Affiliate",
                             "Order Summary",
                             "Affiliate Summary",
                             "Orders by Affiliate",
                             "Revenue by Campaign Type",
                             "Revenue by Action",
                             "Engine Performance",
                             "ROI Campaign Type and Campaign",
                             "ROI Campaign Type and Action",
                             "ROI Campaign and Action",
                             "ROI Campaign Source and Campaign",
                             "ROI Campaign Source and Keyword",
                             "ROI Product Category and Product",
                             "ROI Product and Search Phrase",
                             "Who clicked my ads",
                             "Suspicious ad clicks",
                             "Revenue by Date",
                             "Keyword Performance",
                             "Transactions",
                             "Transaction type breakdown",
                             "Conversion",
                             "Campaign details",
                             "Revenue by Search Phrase",
                             "Cost by Search Phrase",
                             "Orders by Search Phrase",
                             "Opt-Ins by Search Phrase",
                             "Trials by Search Phrase"}) {
    const std::string page = Page(report);
    EXPECT_NE(ascii::Lower(page).find("</body></html>"), std::string::npos) << report;
    EXPECT_EQ(page.find("(Fin"), std::string::npos)
        << report << ": " << page.substr(std::min(page.size(), page.find("(Fin")), 40);
    const std::string cell = MissingKeyCell(page);
    EXPECT_TRUE(cell.empty()) << report << ": " << cell;
  }
}

}  // namespace
}  // namespace orv::object
