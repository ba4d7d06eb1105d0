#include "reportserver/writer/tables/column_tables.h"

#include <gtest/gtest.h>

#include "reportserver/writer/tables/column_row.h"
#include "reportserver/writer/tables/summary_rows.h"
#include "reportserver/writer/tables/table_fixture.h"
#include "reportserver/writer/tables/table_kind.h"

namespace orv::report::tables {
namespace {

using testing::CellsAfter;
using testing::MakeRows;
using testing::Occurrences;
using testing::TableFixture;

std::string S(std::string_view s) { return std::string(s); }
CellValue I(std::int64_t v) { return v; }

// A page report: rank, page, hits and the hits share; totals as the engine counted them.
void PageColumns(TableFixture& f) {
  f.lists = {.heads = "Rank;Page;Hits;Share",
             .types = "c;c;n;%",
             .names = "Rank;Filename;Hits;Hits",
             .total_columns = 2};
  f.rows = MakeRows({"Filename", "Hits"}, {{S("/a.htm"), I(6)}, {S("/b.htm"), I(4)}});
  f.totals.hits = 10;
}

std::string WriteKind(TableFixture& f, TableKind kind, std::string_view report = "Pages") {
  TableContext ctx = f.Ctx();
  WriteTable(ctx, {.report = S(report), .title = "Pages", .count_name = "Hits"}, kind);
  return f.Page();
}

TEST(ColumnTableTest, OnePageWritesOnlyTheTotalRowAndTheRowDeduction) {
  TableFixture f;
  PageColumns(f);
  const std::string page = WriteKind(f, TableKind::kColumn);
  EXPECT_EQ(f.host.frames_opened, 1);
  EXPECT_EQ(f.host.frames_closed, 0);  // the page writer closes the frame
  // Heading row: translated heads, the numeric ones right-aligned.
  EXPECT_NE(page.find("<TD  class=\"td1\"  align=\"right\" >(FinHits)</TD>"), std::string::npos);
  // Row start with the alternating palette (first row 6) and its mouse-over colours.
  EXPECT_NE(page.find("<TR height=\"18px\"  bgColor=\"#C0C016\"  align=\"right\" "
                      "onMouseOver=this.bgColor='#E6E6F0'; onMouseOut=this.bgColor='#C0C016';>\n"
                      "<TD class=\"tdb\" >1</TD>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<TD class=\"tdb\" >2</TD>"), std::string::npos);  // rank of row 2
  EXPECT_NE(page.find("<TD class=\"tdb\"  align=\"right\" >60.00%</TD>"), std::string::npos);
  EXPECT_EQ(Occurrences(page, "(FinSubtotalThisPage)"), 0);
  EXPECT_EQ(Occurrences(page, "(FinTotalAllPages)"), 1);
  EXPECT_NE(page.find("<TD class=\"td1\"  align=\"right\"  >10</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD class=\"td1\"  align=\"right\"  >100.00%</TD>"), std::string::npos);
  EXPECT_NE(page.find("<SCRIPT Language=JavaScript>\nvar nRowDeduct=1\n</SCRIPT>"),
            std::string::npos);
}

TEST(ColumnTableTest, APartOfTheRowsWritesTheSubtotalFirst) {
  TableFixture f;
  PageColumns(f);
  f.totals.hits = 25;
  f.settings.start_at = 31;
  const std::string page = WriteKind(f, TableKind::kColumn);
  const std::size_t sub = page.find("(FinSubtotalThisPage)");
  const std::size_t all = page.find("(FinTotalAllPages)");
  ASSERT_NE(sub, std::string::npos);
  ASSERT_NE(all, std::string::npos);
  EXPECT_LT(sub, all);
  EXPECT_NE(page.find("<TD class=\"tdb\" >31</TD>"), std::string::npos);  // rank with StartAt
  EXPECT_NE(page.find("<TD class=td1 align=\"right\"  >10</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD class=\"td1\"  align=\"right\"  >25</TD>"), std::string::npos);
  // The subtotal share is the sum of the row shares: 6/25 + 4/25.
  EXPECT_NE(page.find(" 40.00%</TD>"), std::string::npos) << page;
  EXPECT_EQ(page.find("nRowDeduct"), std::string::npos);
}

TEST(ColumnTableTest, MoneySumsAreExactSoNoSubtotalFromRoundingNoise) {
  // Ten rows of $0.10 against a total of $1.00: equal sums, no subtotal row.
  TableFixture f;
  f.lists = {.heads = "Rank;Source;Revenue",
             .types = "c;c;$",
             .names = "Rank;Source;Revenue",
             .total_columns = 2};
  std::vector<std::vector<CellValue>> rows;
  for (int i = 0; i < 10; ++i) rows.push_back({S("s" + std::to_string(i)), 0.1});
  f.rows = MakeRows({"Source", "Revenue"}, std::move(rows));
  f.totals.revenue = Amount::FromText("1.00");
  const std::string page = WriteKind(f, TableKind::kColumn);
  EXPECT_EQ(Occurrences(page, "(FinSubtotalThisPage)"), 0) << page;
  EXPECT_NE(page.find(">$1.00</TD>"), std::string::npos);
  EXPECT_NE(page.find(">$0.10</TD>"), std::string::npos);
}

TEST(ColumnRowTest, CellsFollowTheirColumnType) {
  struct Case {
    std::string_view type;
    std::string_view name;
    CellValue value;
    bool zero_as_dash;
    std::string cell;  // the expected cell, from "<TD"
  };
  const Case cases[] = {
      {"n", "Hits", 12.9, false, "<TD class=\"tdb\"  align=\"right\" >12</TD>"},
      {"n", "Hits", S(""), false, "<TD class=\"tdb\"  align=\"right\" >0</TD>"},
      {"n", "Hits", I(0), true, "<TD class=\"tdb\"  align=\"right\" >-</TD>"},
      {"n", "Hits", I(0), false, "<TD class=\"tdb\"  align=\"right\" >0</TD>"},
      {"$", "Cost", 3.5, false, "<TD  class=\"tdb\"  align=\"right\" >$3.50</TD>"},
      {"$", "Cost", S(""), false, "<TD  class=\"tdb\"  align=\"right\" >-</TD>"},
      {"$", "Cost", S("0.00"), false, "<TD  class=\"tdb\"  align=\"right\" >-</TD>"},
      {"r", "Rate", 12.5, false, "<TD class=\"tdb\"  align=\"right\" >12.50%</TD>"},
      {"k", "NKB", I(300), false, "<TD class=\"tdb\" >300 KB</TD>"},
      {"c", "Source", S("NotSpec"), false, "<TD class=\"tdb\" >-</TD>"},
      {"c", "Source", S(""), false, "<TD class=\"tdb\" >-</TD>"},
      {"c", "Source", S("googleadservices"), false,
       "<TD class=\"tdb\" ><img src=dollar.gif> googleadservices</TD>"},
      {"c", "HasFrames", S("1"), false, "<TD class=\"tdb\" >Enabled</TD>"},
      {"c", "HasFrames", S("0"), false, "<TD class=\"tdb\" >Disabled</TD>"},
      {"c", "CountryCod", S("de"), false, "<TD class=\"tdb\" >(de)</TD>"},
      {"i", "SrchEngine", S("Google"), false,
       "<TD class=\"tdb\" ><img border=0 valign=middle height=14 src=\"./logo-google.gif\" "
       "width=50></TD>"},
      {"x", "Other", S("v"), false, ""},
  };
  for (const Case& c : cases) {
    TableFixture f;
    f.lists = {.heads = "Value", .types = S(c.type), .names = S(c.name)};
    f.rows = MakeRows({S(c.name)}, {{c.value}});
    f.fields.zero_as_dash = c.zero_as_dash;
    TableContext ctx = f.Ctx();
    std::string cls = "tdb";
    std::int64_t counter = 0;
    WriteColumnRow(ctx, "Report", cls, false, counter);
    ASSERT_EQ(f.host.lines.size(), c.cell.empty() ? 2u : 3u) << c.type << " " << c.name;
    if (!c.cell.empty()) {
      EXPECT_EQ(f.host.lines[1], c.cell) << c.type << " " << c.name;
    }
    EXPECT_EQ(f.host.lines.back(), "</TR>");
    EXPECT_EQ(counter, 1);
  }
}

TEST(ColumnRowTest, HeatColoursScaleOnTheFirstClientsValue) {
  TableFixture f;
  f.lists = {.heads = "Clients;Col1;Col2",
             .types = "n;n;n",
             .names = "Clients;Col1;Col2",
             .total_columns = 1};
  f.rows = MakeRows({"Clients", "Col1", "Col2"}, {{I(10), I(10), I(0)}});
  f.settings.heat_colour = 0x00203040;  // 0x00BBGGRR: #403020
  TableContext ctx = f.Ctx();
  std::string cls = "tdb";
  std::int64_t counter = 0;
  WriteColumnRow(ctx, "Report", cls, false, counter);
  EXPECT_EQ(f.state.heat_max, 10);
  // The full step is the series colour; a 0 has no heat style.
  EXPECT_EQ(f.host.lines[2],
            "<TD  style=\"background-color: #403020; border-bottom: 1px solid #DFDFDF\"  "
            "class=\"tdb\"  align=\"right\" >10</TD>");
  EXPECT_EQ(f.host.lines[3], "<TD  class=\"tdb\"  align=\"right\" >0</TD>");
}

// A grouped report: the group field, a text column and two counts. The plain table gets the
// detail rows; the grouped ("Query2") result starts every group with its total row.
void GroupedRows(TableFixture& f, bool with_group_totals = true) {
  f.lists = {.heads = "Drop;Site;Page;Hits;Cost",
             .types = "c;c;c;n;$",
             .names = "Drop;Site;Page;Hits;Cost",
             .total_columns = 3,
             .subtotal = true};
  std::vector<std::vector<CellValue>> rows;
  if (with_group_totals) rows.push_back({S("one.example"), S(""), I(5), 1.75});
  rows.push_back({S("one.example"), S("/a"), I(3), 1.25});
  rows.push_back({S("one.example"), S("/b"), I(2), 0.5});
  if (with_group_totals) rows.push_back({S("two.example"), S(""), I(7), 2.0});
  rows.push_back({S("two.example"), S("/c"), I(7), 2.0});
  f.rows = MakeRows({"Site", "Page", "Hits", "Cost"}, std::move(rows));
  f.fields.detail_on = "Site";
  f.fields.query_mode = with_group_totals ? "Query2" : "Query1";
  f.totals.hits = 12;
  f.totals.cost = Amount::FromText("3.75");
}

TEST(GroupedColumnTableTest, FirstGroupOpenLaterGroupsClosed) {
  TableFixture f;
  GroupedRows(f);
  const std::string page = WriteKind(f, TableKind::kGroupedColumn);
  // The "Drop" head offers collapse all and expand all.
  EXPECT_NE(page.find("<A HREF=\"JavaScript:ShowAll('Hide')\"><IMG NAME=\"ShowDetails\" "
                      "SRC=\"plusbottom.gif\" ALT=\"Collapse all\" BORDER=0></A>"),
            std::string::npos);
  // Group 1: closed body hidden, open body shown; group 2 the other way round.
  EXPECT_NE(page.find("<TBODY style=\"display:none;\" id=DetailsClose1>"), std::string::npos);
  EXPECT_NE(page.find("<TBODY style=\"\" id=DetailsOpen1>"), std::string::npos);
  EXPECT_NE(page.find("<TBODY style=\"\" id=DetailsClose2>"), std::string::npos);
  EXPECT_NE(page.find("<TBODY style=\"display:none;\" id=DetailsOpen2>"), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"JavaScript:expandTable('DetailsOpen1','DetailsClose1')\">"),
            std::string::npos);
  EXPECT_NE(page.find("<TD class=td2a bgcolor=\"#FEFEFE\"  colspan=3 ><A "
                      "HREF=\"JavaScript:expandTable('DetailsClose2','DetailsOpen2')\">"),
            std::string::npos);
  EXPECT_NE(page.find("(1) one.example</A>"), std::string::npos);
  EXPECT_NE(page.find("(2) two.example</A>"), std::string::npos);
  // The group totals are the detail rows' sums: no "SubTotal Rows" row.
  EXPECT_EQ(page.find("SubTotal Rows"), std::string::npos);
  // The page sums are the sum of the group totals and equal the report totals.
  EXPECT_EQ(Occurrences(page, "(FinSubtotalThisPage)"), 0) << page;
  EXPECT_NE(page.find(">12</TD>"), std::string::npos);
  EXPECT_NE(page.find(">$3.75</TD>"), std::string::npos);
  // Every body opened is closed.
  EXPECT_EQ(Occurrences(page, "<TBODY "), 4);
}

TEST(GroupedColumnTableTest, ShowCountZeroShowsOneRowPerGroup) {
  TableFixture f;
  GroupedRows(f);
  f.settings.show_count = 0;
  const std::string page = WriteKind(f, TableKind::kGroupedColumn);
  EXPECT_EQ(Occurrences(page, "id=DetailsOpen"), 2);
  EXPECT_EQ(page.find(">/b</TD>"), std::string::npos) << page;  // the second row of group 1
  // No colspan: the heading cell stands alone.
  EXPECT_NE(page.find("<TD class=td2a bgcolor=\"#FEFEFE\" >"), std::string::npos);
}

TEST(GroupedColumnTableTest, HiddenDetailRowsGetASubTotalRowsLine) {
  // The group total is the group's first row; detail rows that do not add up to it show what
  // they do add up to.
  TableFixture f;
  GroupedRows(f);
  f.rows.rows[0][2] = I(9);  // the total row of group 1 says 9 while its rows show 3 + 2
  const std::string page = WriteKind(f, TableKind::kGroupedColumn);
  EXPECT_EQ(Occurrences(page, "SubTotal Rows"), 1) << page;
}

// The total row of a grouped table shows the report's bandwidth and 100% for a share column, as
// the plain table's does (not 0).
TEST(GroupedColumnTableTest, TheTotalRowShowsBandwidthAndWholeShares) {
  TableFixture f;
  f.lists = {.heads = "Drop;Site;Page;Hits;Share;Bandwidth",
             .types = "c;c;c;n;%;k",
             .names = "Drop;Site;Page;Hits;Hits;NKB",
             .total_columns = 3,
             .subtotal = true};
  f.rows = MakeRows({"Site", "Page", "Hits", "NKB"}, {{S("one.example"), S(""), I(5), I(3000)},
                                                      {S("one.example"), S("/a"), I(5), I(3000)}});
  f.fields.detail_on = "Site";
  f.fields.query_mode = "Query2";
  f.totals.hits = 5;
  f.totals.kb = 3000;
  std::string page = WriteKind(f, TableKind::kGroupedColumn);
  page.erase(0, page.find("(FinTotalAllPages)"));
  EXPECT_NE(page.find(" >100.00%</TD>"), std::string::npos) << page;
  EXPECT_NE(page.find(" >3000 KB</TD>"), std::string::npos) << page;
}

// A return-on-investment cross table as the engine hands it: each group led by its total row
// (the group's transactions, clicks, orders, cost and revenue, its cost per click and average
// order value worked out from them), then its rows.
void RoiGroupedRows(TableFixture& f) {
  f.lists = {.heads =
                 "Rank;Product Category;Product;Transactions;Clicks;Orders;Cost;Revenue;"
                 "Cost per Click;Average Order Value;Commission",
             .types = "c;c;c;n;n;n;$;$;$;$;$",
             .names =
                 "Rank;prodcat;Product;Hits;Clicks;Orders;Cost;Revenue;CostClick;AvgOrdVal;"
                 "affcomm",
             .total_columns = 3,
             .subtotal = true};
  f.rows =
      MakeRows({"prodcat", "Product", "Hits", "Clicks", "Orders", "Cost", "Revenue", "CostClick",
                "AvgOrdVal", "affcomm"},
               {{S("Tools"), S("Blue Widget"), I(5), I(2), I(3), 5.0, 49.85, 2.5, 16.6167, 4.28},
                {S("Tools"), S("Blue Widget"), I(4), I(2), I(2), 5.0, 37.60, 2.5, 18.80, 3.05},
                {S("Tools"), S("Red Widget"), I(1), I(0), I(1), 0.0, 12.25, 0.0, 12.25, 1.23}});
  f.fields.detail_on = "prodcat";
  f.fields.query_mode = "Query2";
  f.totals.hits = 5;
  f.totals.clicks = 2;
  f.totals.orders = 3;
  f.totals.cost = Amount::FromText("5.00");
  f.totals.revenue = Amount::FromText("49.85");
}

TEST(GroupedColumnTableTest, TheHeadingShowsTheGroupTotalAndEveryRowFollows) {
  TableFixture f;
  RoiGroupedRows(f);
  const std::string page =
      WriteKind(f, TableKind::kGroupedColumn, "ROI Product Category and Product");
  // Both headings (closed and open) carry the group's total row.
  const std::vector<std::string> group = {"5",      "2",     "3",      "$5.00",
                                          "$49.85", "$2.50", "$16.62", "$4.28"};
  EXPECT_EQ(CellsAfter(page, "(1) Tools"), group) << page;
  const std::size_t open = page.find("id=DetailsOpen1");
  ASSERT_NE(open, std::string::npos);
  EXPECT_EQ(CellsAfter(page.substr(open), "(1) Tools"), group);
  // Under the open heading every row of the group, numbered from 1.
  EXPECT_EQ(CellsAfter(page.substr(open), "tdbOrange\" >1"),
            (std::vector<std::string>{"Tools", "Blue Widget", "4", "2", "2", "$5.00", "$37.60",
                                      "$2.50", "$18.80", "$3.05"}));
  EXPECT_EQ(CellsAfter(page.substr(open), "tdbOrange\" >2"),
            (std::vector<std::string>{"Tools", "Red Widget", "1", "0", "1", "-", "$12.25", "-",
                                      "$12.25", "$1.23"}));
  // The rows add up to the group (a ratio column's rows never do): no "SubTotal Rows".
  EXPECT_EQ(page.find("SubTotal Rows"), std::string::npos);
  // All pages: the engine's clicks and orders (not the transactions), the cost per click and
  // the average order value from the totals, the commission (no engine total) summed.
  EXPECT_EQ(Occurrences(page, "(FinSubtotalThisPage)"), 0) << page;
  EXPECT_EQ(CellsAfter(page, "(FinTotalAllPages)"), group) << page;
}

TEST(GroupedColumnTableTest, HiddenRowsShowTheirOwnRatiosInTheSubTotalRowsLine) {
  // The group holds a third row this page does not show: the line of the rows shown has their
  // sums, and the cost per click and average order value of those sums.
  TableFixture f;
  RoiGroupedRows(f);
  f.rows.rows[0] = {S("Tools"), S("Blue Widget"), I(6), I(4), I(4), 6.0, 60.0, 1.5, 15.0, 5.0};
  const std::string page = WriteKind(f, TableKind::kGroupedColumn);
  EXPECT_EQ(CellsAfter(page, "SubTotal Rows"),
            (std::vector<std::string>{"5", "2", "3", "5", "49.85", "2.5", "16.6167", "4.28"}))
      << page;
}

// A campaign table of two rows on a page of a bigger report, in one row group: the cost per
// click, average order value and bounce rate of every summary row are worked out from that
// row's sums, never summed over the rows; the ROI ratio, which no sum gives, stays empty.
TEST(ColumnTableTest, RatioColumnsOfSummaryRowsComeFromTheirParts) {
  TableFixture f;
  f.lists = {.heads =
                 "Rank;Campaign;Clicks;Orders;Page Views;Exits;Cost;Revenue;Cost per Click;"
                 "Average Order Value;Bounce Rate;ROI Ratio",
             .types = "c;c;n;n;n;n;$;$;$;$;r;r",
             .names =
                 "Rank;Campaign;Clicks;Orders;PageViews;Clients;Cost;Revenue;CostClick;"
                 "AvgOrdVal;BounceRate;Ratio",
             .total_columns = 2,
             .subtotal = true};
  f.rows = MakeRows({"Campaign", "Clicks", "Orders", "PageViews", "Clients", "Cost", "Revenue",
                     "CostClick", "AvgOrdVal", "BounceRate", "Ratio"},
                    {{S("Spring"), I(2), I(1), I(10), I(5), 4.0, 30.0, 2.0, 30.0, 50.0, 50.0},
                     {S("Spring"), I(8), I(3), I(10), I(1), 2.0, 10.0, 0.25, 3.3333, 10.0, 37.5}});
  f.fields.detail_on = "Campaign";
  f.totals.clicks = 20;
  f.totals.orders = 5;
  f.totals.page_views = 40;
  f.totals.clients = 10;
  f.totals.cost = Amount::FromText("10.00");
  f.totals.revenue = Amount::FromText("50.00");
  const std::string page = WriteKind(f, TableKind::kColumn);
  struct Case {
    const char* label;
    std::vector<std::string> cells;
  };
  const Case cases[] = {
      {"(FinSubtotal)",
       {"10", "4", "20", "6", "$6.00", "$40.00", "$0.60", "$10.00", "30%", "&nbsp;"}},
      {"(FinSubtotalThisPage)",
       {"10", "4", "20", "6", "$6.00", "$40.00", "$0.60", "$10.00", " 30.00%", "&nbsp;"}},
      {"(FinTotalAllPages)",
       {"20", "5", "40", "10", "$10.00", "$50.00", "$0.50", "$10.00", " 25.00%", "&nbsp;"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CellsAfter(page, c.label), c.cells) << c.label << page;
}

TEST(ColumnTableTest, SubTotalGroupsGetNumberedRowsAndGroupSubtotals) {
  TableFixture f;
  GroupedRows(f, false);
  const std::string page = WriteKind(f, TableKind::kColumn);
  EXPECT_NE(page.find("<TD class=\"td1\" bgcolor=\"#FEFEFE\" colspan=\"5\"><B>(1) "
                      "one.example</B></TD>"),
            std::string::npos);
  EXPECT_NE(page.find("<B>(2) two.example</B>"), std::string::npos);
  // A spacer before the second group only.
  EXPECT_EQ(Occurrences(page, "<TD mclass=\"td1\" bgcolor=\"#FFFFFF\" colspan=\"5\">&nbsp;</TD>"),
            1);
  EXPECT_EQ(Occurrences(page, "<cB>(FinSubtotal)</cB>"), 2);
  EXPECT_NE(page.find("<TD bgColor=\"#FFFFFF\"  align=\"right\"  >5</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD bgColor=\"#FFFFFF\"  align=\"right\"  >$1.75</TD>"), std::string::npos);
}

TEST(ColumnTableTest, HostileValuesAreEscapedAndNeverLinked) {
  TableFixture f;
  f.lists = {.heads = "Rank;Page;Referer;Title",
             .types = "c;l;l;c",
             .names = "Rank;MyIndex;Referer;Title",
             .total_columns = 4};
  f.rows = MakeRows(
      {"filename", "Referer", "Title"},
      {{S("/<script>alert(1)</script>.htm"), S("javascript:alert(2)"), S("<script>x</script>")},
       {S("/a\"onmouseover=alert(3).htm"), S("http://r.example/\"onmouseover=x"), S("it's")}});
  f.settings.web_site_url = "http://site.example";
  const std::string page = WriteKind(f, TableKind::kColumn, "Top Pages");
  EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
  EXPECT_EQ(page.find("\"onmouseover"), std::string::npos) << page;
  EXPECT_EQ(page.find("href=\"javascript"), std::string::npos) << page;
  EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find(">javascript:alert(2)</TD>"), std::string::npos);  // text, no link
  EXPECT_NE(page.find("it&#39;s"), std::string::npos);
  // The http referer stays a link, its quote escaped inside the attribute.
  EXPECT_NE(page.find("<a href=\"http://r.example/&quot;onmouseover=x\" TARGET=\"window_name\">"),
            std::string::npos)
      << page;
}

TEST(ColumnTableTest, IconLinksCarryTheirKeysAsQueryValues) {
  TableFixture f;
  f.lists = {.heads = "Page;Trend", .types = "c;e", .names = "Filename;Trend"};
  f.rows = MakeRows({"Filename"}, {{S("/a b&c=\"'.htm")}});
  f.fields.detail_on = "Filename";
  f.fields.link_report_name = "PageTrend";
  f.settings.asp_mode = true;
  const std::string page = WriteKind(f, TableKind::kColumn);
  EXPECT_NE(page.find("<a href='JavaScript:showRep(\"./Reportmenu.asp?Report=PageTrend&Filename="
                      "%2Fa%20b%26c%3D%22%27.htm\");' title=\"Trend\"><img border=\"0\" "
                      "src=./images/eye.gif></a>"),
            std::string::npos)
      << page;
  // Report runs write no trend links.
  TableFixture g;
  g.lists = f.lists;
  g.rows = f.rows;
  g.fields = f.fields;
  g.settings.no_trend_links = true;
  EXPECT_NE(WriteKind(g, TableKind::kColumn).find("<TD class=\"tdb\" align=\"center\">&nbsp;</TD>"),
            std::string::npos);
}

TEST(ConversionRefererTableTest, WritesBothSummaryRowsAndLabelImages) {
  TableFixture f;
  f.lists = {.heads = "Referer;Page;Orders",
             .types = "c;t;n",
             .names = "Referer;Pagename;Orders",
             .total_columns = 2};
  f.rows = MakeRows({"Referer", "Pagename", "Orders"},
                    {{S("r1"), S("buy"), I(2)}, {S("r2"), S("thanks"), I(1)}});
  f.totals.orders = 3;
  const std::string page =
      WriteKind(f, TableKind::kConversionReferer, "Conversion Page by Referer");
  EXPECT_NE(page.find("<TR qheight=\"18px\" "), std::string::npos);
  EXPECT_NE(page.find("src=label00.gif"), std::string::npos);
  EXPECT_NE(page.find("src=label01.gif"), std::string::npos);
  EXPECT_EQ(Occurrences(page, "(FinSubtotalThisPage)"), 1);
  EXPECT_EQ(Occurrences(page, "(FinTotalAllPages)"), 1);
}

TEST(SummaryRowsTest, MatrixLastColumnIsTheRemainderOfTheThirdColumn) {
  TableFixture f;
  f.lists = {.heads = "Rank;Name;Hits;Col1;Col2;Rest",
             .types = "c;c;n;n;n;n",
             .names = "Rank;Name;Hits;Col1;Col2;Rest",
             .total_columns = 2};
  f.rows = MakeRows({"Name", "Hits", "Col1", "Col2", "Rest"}, {{S("a"), I(10), I(4), I(3), I(3)}});
  f.totals.hits = 20;
  TableContext ctx = f.Ctx();
  ctx.state.sums.all_pages.Set(2, Amount::FromWhole(20));
  ctx.state.sums.all_pages.Set(3, Amount::FromWhole(8));
  ctx.state.sums.all_pages.Set(4, Amount::FromWhole(5));
  PrepareTotals(ctx);
  EXPECT_EQ(ctx.state.sums.all_pages.Get(5), Amount::FromWhole(7));
}

// The keyword column of the click paths holds a key of the search-phrase table: the phrase is
// shown, escaped; a key without a phrase (or none) is an empty cell. Elsewhere the text stays.
TEST(ColumnTableTest, ClickPathKeywordsShowTheirPhrase) {
  for (std::string_view report : {"Last Visitors Click Path", "Last Spider Paths", "Pages"}) {
    TableFixture f;
    f.host.phrases = {{"2", "blue <b>widgets"}};
    f.lists = {.heads = "Rank;Keyword;Hits",
               .types = "c;c;n",
               .names = "Rank;Keyword;Hits",
               .total_columns = 2};
    f.rows = MakeRows({"Keyword", "Hits"}, {{S("2"), I(3)}, {S("7"), I(1)}});
    f.totals.hits = 4;
    const std::string page = WriteKind(f, TableKind::kColumn, report);
    const bool click_path = report != "Pages";
    EXPECT_EQ(page.find("<TD class=\"tdb\" >blue &lt;b&gt;widgets</TD>") != std::string::npos,
              click_path)
        << report << "\n"
        << page;
    EXPECT_EQ(page.find("<TD class=\"tdb\" >&nbsp;</TD>") != std::string::npos, click_path)
        << report;
    EXPECT_EQ(page.find("<TD class=\"tdb\" >7</TD>") != std::string::npos, !click_path) << report;
  }
}

// A click path's visit of no referrer came straight in: its referrer cell says so, whether the
// row names it "Unknown" or "Direct Traffic"; a referrer of its own is linked.
TEST(ColumnTableTest, ClickPathVisitsOfNoReferrerShowDirectTraffic) {
  TableFixture f;
  f.lists = {.heads = "Rank;Referer;Hits",
             .types = "c;l;n",
             .names = "Rank;Referer;Hits",
             .total_columns = 2};
  f.rows = MakeRows(
      {"Referer", "Hits"},
      {{S("Unknown"), I(3)}, {S("Direct Traffic"), I(2)}, {S("http://news.example.org/a"), I(1)}});
  f.totals.hits = 6;
  const std::string page = WriteKind(f, TableKind::kColumn, "Last Visitors Click Path");
  EXPECT_EQ(Occurrences(page, "(FinDirectTraffic)</TD>"), 2) << page;
  EXPECT_EQ(page.find(">Unknown<"), std::string::npos) << page;
  EXPECT_NE(page.find("href=\"http://news.example.org/a\""), std::string::npos) << page;
}

// A search-engine comparison: the rows of one page against the engine's comparison totals, the
// label under the phrase column, the "Other" column the remainder.
TEST(SummaryRowsTest, ComparisonTotalsAreTheMatrixAllPagesRow) {
  TableFixture f;
  f.lists = {.heads = "Rank;Search Phrase;Total;Google;Bing;Other",
             .types = "c;c;n;n;n;n;n;n;n;n",
             .names = "Rank;Keyword;Hits;Col1;Col2;Col8",
             .total_columns = 2};
  f.rows = MakeRows({"Keyword", "Hits", "Col1", "Col2", "Col8"},
                    {{S("shoes"), I(10), I(6), I(3), I(1)}, {S("hats"), I(5), I(5), I(0), I(0)}});
  f.totals.hits = 99;  // the engine's hits total is not the compared sum
  f.totals.has_comparison = true;
  f.totals.comparison = {Amount::FromWhole(11), Amount::FromWhole(3)};
  f.totals.comparison[7] = Amount::FromWhole(1);
  f.totals.comparison_sum = Amount::FromWhole(15);
  std::string page = WriteKind(f, TableKind::kColumn, "Compare Search Engines");
  // Every row is on the page: no subtotal row, the label in the second cell of the total row.
  EXPECT_EQ(Occurrences(page, "(FinSubtotalThisPage)"), 0) << page;
  const std::size_t total = page.find(
      "<TD class=\"td9\" align=\"right\" >&nbsp;</TD>\n"
      "<TD class=\"td1\" align=\"left\" ><cB>(FinTotalAllPages)");
  ASSERT_NE(total, std::string::npos) << page;
  page.erase(0, total);
  for (std::string_view cell : {">15</TD>", ">11</TD>", ">3</TD>", ">1</TD>"})
    EXPECT_NE(page.find(cell), std::string::npos) << cell << "\n" << page;

  // A second page of phrases: the subtotal row shows this page's sums, the total the engine's.
  f.totals.comparison[0] = Amount::FromWhole(20);
  f.totals.comparison_sum = Amount::FromWhole(24);
  f.host.lines.clear();
  page = WriteKind(f, TableKind::kColumn, "Compare Search Engines");
  EXPECT_EQ(Occurrences(page, "(FinSubtotalThisPage)"), 1);
  page.erase(0, page.find("(FinTotalAllPages)"));
  EXPECT_NE(page.find(">24</TD>"), std::string::npos) << page;
  EXPECT_NE(page.find(">20</TD>"), std::string::npos) << page;
}

TEST(SummaryRowsTest, AMoneyComparisonTotalsItsComparedColumnToo) {
  // "Revenue by Search Phrase": the compared sum is money; its total is the comparison's sum.
  TableFixture f;
  f.lists = {.heads = "Rank;Search Phrase;Total;Google;Other",
             .types = "c;c;$;$;$",
             .names = "Rank;Keyword;Revenue;Col1;Col8",
             .total_columns = 2};
  f.rows = MakeRows({"Keyword", "Revenue", "Col1", "Col8"},
                    {{S("shoes"), 30.5, 30.5, 0.0}, {S("hats"), 19.35, 12.25, 7.1}});
  f.totals.revenue = Amount::FromText("60.00");  // the engine's revenue is not the compared sum
  f.totals.has_comparison = true;
  f.totals.comparison = {Amount::FromText("42.75")};
  f.totals.comparison[7] = Amount::FromText("7.10");
  f.totals.comparison_sum = Amount::FromText("49.85");
  const std::string page = WriteKind(f, TableKind::kColumn, "Revenue by Search Phrase");
  EXPECT_EQ(Occurrences(page, "(FinSubtotalThisPage)"), 0) << page;
  EXPECT_EQ(CellsAfter(page, "(FinTotalAllPages)"),
            (std::vector<std::string>{"$49.85", "$42.75", "$7.10"}))
      << page;
}

}  // namespace
}  // namespace orv::report::tables

namespace orv::report::tables {
namespace {

TEST(ColumnRowTest, ADrillDownShowsTheRowsDateInItsKeyColumns) {
  struct Case {
    std::string_view report;
    std::string_view type;
    std::string_view name;
    bool shows_date;
  };
  const Case cases[] = {
      {"Pages", "c", "Filename", true},
      {"Pages", "c", "CountryCod", true},
      {"Pages", "c", "BrShort", true},
      {"Pages", "c", "RegionCode", true},
      {"Search Engine and Phrase", "c", "Filename", false},
      {"Last Visitors Click Path Detail", "c", "Filename", false},
      {"Pages", "l", "MyIndex", true},
      {"Top Refering Sites", "l", "Referer", false},
      {"Referer Page", "l", "Referer", false},
      {"Pages", "c", "Source", false},
  };
  for (const Case& c : cases) {
    TableFixture f;
    f.lists = {.heads = "Key", .types = S(c.type), .names = S(c.name)};
    f.rows =
        MakeRows({S(c.name), "filename", "ddate"}, {{S("x.example"), S("/x.htm"), S("20240301")}});
    f.settings.drill_filter = "\"x.example";
    TableContext ctx = f.Ctx();
    std::string cls = "tdb";
    std::int64_t counter = 0;
    WriteColumnRow(ctx, c.report, cls, false, counter);
    // The first three letters of the weekday's language text, then month, day and year.
    const bool date = f.Page().find(">(Fi, (FinMonthMarch) 1 2024<") != std::string::npos;
    EXPECT_EQ(date, c.shows_date) << c.report << " " << c.name << "\n" << f.Page();
  }
}

}  // namespace
}  // namespace orv::report::tables
