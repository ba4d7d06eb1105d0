/*
 * Checks the top list writer by filling a fixture with a few rows and searching the HTML text it
 * produces. Most tests go through Write, which runs WriteTable for the top list kind and returns
 * the page; the summary row and the list of engines without visitors are also called directly. The
 * report name selects the layout, so several tests loop over names with the same rows. Rows,
 * fields, settings and totals must be set before the write. Captions are looked for as their keys
 * in parentheses, such as (FinTotal).
 */
#include "reportserver/writer/tables/top_list.h"

#include <gtest/gtest.h>

#include "reportserver/writer/tables/table_fixture.h"
#include "reportserver/writer/tables/table_kind.h"
#include "shared/tmdm.h"

namespace orv::report::tables {
namespace {

using testing::MakeRows;
using testing::Occurrences;
using testing::TableFixture;

// Two page rows of a top list; totals as the engine counted them.
void PageRows(TableFixture& f) {
  // The second row carries the edge cases, an empty title and zero clients. The totals below equal
  // the sums of both rows (10 + 5 hits, 8 + 4 page views), so the list counts as complete until a
  // test raises a total.
  f.rows = MakeRows({"filename", "Pagetitle", "Hits", "PageViews", "Clients", "NKB", "MyIndex"},
                    {{std::string("/index.htm"), std::string("Home"), std::int64_t{10},
                      std::int64_t{8}, std::int64_t{3}, std::int64_t{40}, std::int64_t{1}},
                     {std::string("/b.htm"), std::string(""), std::int64_t{5}, std::int64_t{4},
                      std::int64_t{0}, std::int64_t{20}, std::int64_t{2}}});
  f.fields.detail_on = "MyIndex";
  f.totals = {.hits = 15, .page_views = 12, .clients = 3, .kb = 60};
}

// Returns all the text the fixture has collected, not just that of this call, so a second write on
// the same fixture needs host.lines cleared first.
std::string Write(TableFixture& f, const TableArgs& args) {
  TableContext ctx = f.Ctx();
  WriteTable(ctx, args, TableKind::kTopList);
  return f.Page();
}

// The title cell spans all columns of the report, so its colspan shows which layout the name
// selected. The count heading follows the report as well: TopBrowsers is written with the count
// name Hits and still has to show (FinPageViews).
TEST(TopListTest, ReportNameGroupsGiveTheirTitleColspanAndCountColumn) {
  struct Case {
    std::string_view report;
    std::string colspan;
    std::string count_head;  // the heading of the count column
  };
  const Case cases[] = {
      {"Views per Visit", "3", "(FinVisits)"},
      {"Top Search Engines", "4", "(FinHits)"},
      {"TopBrowsers", "7", "(FinPageViews)"},
      {"ClientsTop", "10", "(FinPageViews)"},
      {"CountriesTop", "7", "(FinPageViews)"},
      {"PagesTop", "6", "(FinHits)"},
      {"DirTop", "5", "(FinHits)"},
      {"Who is on", "7", ""},
      {"RefererSite", "6", "(FinPageViews)"},
      {"AdViews", "4", "(FinHits)"},
      {"Platforms", "6", "(FinPageViews)"},
      // Reports the catalogue hands over under their own names, known by their page keys.
      {"Top Browsers", "7", "(FinPageViews)"},
      {"Top Visitors", "10", "(FinPageViews)"},
      {"Top Visitor Countries", "7", "(FinPageViews)"},
      {"Most Accessed Directories", "5", "(FinHits)"},
  };
  for (const Case& c : cases) {
    TableFixture f;
    PageRows(f);
    const std::string page =
        Write(f, {.report = std::string(c.report),
                  .title = "T",
                  .count_name = c.report == "Views per Visit" ? "Visits" : "Hits"});
    EXPECT_NE(page.find("<TD COLSPAN=\"" + c.colspan + "\" align=\"CENTER\" class=\"td1\">T</TD>"),
              std::string::npos)
        << c.report;
    // An empty count_head marks a report without a count column; the check is then that the share
    // heading is absent too.
    if (!c.count_head.empty())
      EXPECT_NE(
          page.find("<TD width=\"80\" align=\"right\" class=\"td1\">" + c.count_head + "</TD>"),
          std::string::npos)
          << c.report;
    else
      EXPECT_EQ(page.find("(FinPercOfTotal)"), std::string::npos) << c.report;
  }
}

// The rows add up to the 15 hits of the totals, so a subtotal would only repeat the total and must
// not appear.
TEST(TopListTest, AllRowsOnOnePageWriteOnlyTheTotalRow) {
  TableFixture f;
  PageRows(f);
  const std::string page = Write(f, {.report = "PagesTop", .title = "Top", .count_name = "Hits"});
  EXPECT_EQ(Occurrences(page, "(FinSubtotal)"), 0);
  EXPECT_EQ(Occurrences(page, "(FinTotal)"), 1);
  // Rows start as the list has them, numbered from StartAt, alternating palettes 6 and 5.
  EXPECT_NE(
      page.find("<TR  bgColor=\"#C0C016\"  align=\"right\" onMouseOver=this.bgColor='#E6E6F0'; "
                "onMouseOut=this.bgColor='#FFFFFF';>\n<TD class=\"tdb\" align=\"left\">1</TD>"),
      std::string::npos);
  EXPECT_NE(page.find("<TR  bgColor=\"#C0C015\" "), std::string::npos);
  // The page title stands above the linked page; the count is Hits with its share.
  EXPECT_NE(page.find("<B>Home</B><BR><a href=\"index.htm\" TARGET=\"window_name\">index.htm</a>"),
            std::string::npos);
  // 10 of 15 hits is 66.67 percent; the leading space makes the text as wide as 100.00.
  EXPECT_NE(page.find("<TD class=\"tdb\" > 66.67</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD align=\"right\" class=\"td1\">100.00</TD>"), std::string::npos);
}

TEST(TopListTest, APartOfTheRowsWritesTheSubtotalFirst) {
  TableFixture f;
  PageRows(f);
  // The rows still hold 15 hits, so a total of 30 makes them a part of a longer list and calls for
  // the subtotal row.
  f.totals.hits = 30;
  const std::string page = Write(f, {.report = "PagesTop", .title = "Top", .count_name = "Hits"});
  const std::size_t sub = page.find("(FinSubtotal)");
  const std::size_t total = page.find("(FinTotal)");
  // Both rows must be found before their order is compared: npos is the largest size_t, so a
  // missing total would otherwise pass as standing after the subtotal.
  ASSERT_NE(sub, std::string::npos);
  ASSERT_NE(total, std::string::npos);
  EXPECT_LT(sub, total);
  EXPECT_NE(page.find(" 50.00"), std::string::npos);  // page share 15 of 30
}

// Keys are shown as ranges: 5 minutes becomes "5 - 6", the top keys 20 and 60 get a plus sign
// because they have no upper end, and an empty key reads 0.
TEST(TopListTest, VisitRowsShowTheirOwnKeys) {
  struct Case {
    std::string_view report;
    CellValue key;
    std::string expected;
  };
  const Case cases[] = {
      {"Views per Visit", std::string("20"), "<TD class=\"tdb\" align=\"left\">20+</TD>"},
      {"Views per Visit", std::string(""), "<TD class=\"tdb\" align=\"left\">0</TD>"},
      // The page keys the catalogue hands these reports over with.
      {"ViewsPerVisit", std::string("20"), "<TD class=\"tdb\" align=\"left\">20+</TD>"},
      {"LengthOfVisit", std::string("60"), "<TD class=\"tdb\" align=\"Left\">60+</TD>"},
      {"Length of Visit", std::string("5"), "<TD class=\"tdb\" align=\"Left\">5 - 6</TD>"},
      {"Length of Visit", std::string("60"), "<TD class=\"tdb\" align=\"Left\">60+</TD>"},
      {"Length of Visit", std::string(""), "<TD class=\"tdb\" >0</TD>"},
  };
  for (const Case& c : cases) {
    TableFixture f;
    // The key goes into both PageVwCnt and Minutes, so one row shape serves the page view reports
    // and the visit length reports.
    f.rows = MakeRows(
        {"PageVwCnt", "Minutes", "Hits", "PageViews", "Clients", "NKB"},
        {{c.key, c.key, std::int64_t{4}, std::int64_t{4}, std::int64_t{4}, std::int64_t{0}}});
    f.fields.detail_on = "Minutes";
    f.totals = {.hits = 4, .page_views = 4, .clients = 4};
    const std::string page = Write(f, {.report = std::string(c.report), .title = "V"});
    EXPECT_NE(page.find(c.expected), std::string::npos) << c.report << "\n" << page;
  }
}

// The authenticated visitors are users: each row hands its user name to the page script and
// shows it as it is, never as a page of the site.
TEST(TopListTest, AuthenticatedVisitorsShowTheirUserNames) {
  TableFixture f;
  f.rows = MakeRows(
      {"UserName", "Hits", "PageViews", "Clients", "NKB"},
      {{std::string("bob"), std::int64_t{4}, std::int64_t{3}, std::int64_t{1}, std::int64_t{10}}});
  f.fields.detail_on = "UserName";
  // A site address together with link = true gives the writer all it needs to link a page, so the
  // absence of site.example at the end shows that the user name was not taken for one.
  f.settings.web_site_url = "http://site.example";
  f.totals = {.hits = 4, .page_views = 3, .clients = 1, .kb = 10};
  const std::string page =
      Write(f, {.report = "AuthTopClients", .title = "Users", .link = true, .count_name = "Hits"});
  EXPECT_NE(page.find("<TD class=\"tdb\" align=\"Left\"><a href=\"#\" onclick=\"SetValue('bob') "
                      "\" >bob</a></TD>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("site.example"), std::string::npos) << page;
}

// A client count of 0 is shown as the word Shared instead of a number, and the traffic is shown
// with its unit, so 2 becomes "2 KB".
TEST(TopListTest, ZeroClientsShowShared) {
  TableFixture f;
  f.rows = MakeRows({"Host", "Hits", "PageViews", "Clients", "NKB"},
                    {{std::string("a.example"), std::int64_t{1}, std::int64_t{1}, std::int64_t{0},
                      std::int64_t{2}}});
  f.fields.detail_on = "Host";
  f.totals = {.hits = 1, .page_views = 1, .kb = 2};
  const std::string page = Write(f, {.report = "RefererSite", .title = "R"});
  EXPECT_NE(page.find("<TD class=\"tdb\" >Shared</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD class=\"tdb\" >2 KB</TD>"), std::string::npos);
}

// A drill filter turns the list into the days of one page: the key cell shows a date and the trend
// column goes away. The first fixture gives the day as the text 20240304 in filename.
TEST(TopListTest, DrillDownShowsDatesAndNoTrendColumn) {
  TableFixture f;
  f.rows = MakeRows({"filename", "Hits", "PageViews", "Clients", "NKB", "MyIndex"},
                    {{std::string("20240304"), std::int64_t{2}, std::int64_t{2}, std::int64_t{1},
                      std::int64_t{1}, std::int64_t{9}}});
  f.fields.detail_on = "MyIndex";
  f.settings.drill_filter = "FileStat.MyIndex = 9";
  f.totals = {.hits = 2, .page_views = 2, .clients = 1, .kb = 1};
  const std::string page = Write(f, {.report = "PagesTop", .title = "P"});
  EXPECT_NE(page.find("(Fi, (FinMonthMarch) 4 2024"), std::string::npos);
  EXPECT_EQ(page.find("eye.gif"), std::string::npos);
  // One column less than the 6 that PagesTop spans without a drill filter.
  EXPECT_NE(page.find("<TD COLSPAN=\"5\""), std::string::npos);

  // The page list's drill-down keeps the page name in filename and the day in DDate.
  TableFixture by_day;
  // Here the day is a day number: 45355 days after 30 December 1899 is 4 March 2024, the same day
  // as above. The date has to come from DDate, since filename holds a page name.
  by_day.rows =
      MakeRows({"DDate", "filename", "Hits", "PageViews", "Clients", "NKB", "MyIndex"},
               {{std::string("45355"), std::string("www.example.com/a.htm"), std::int64_t{2},
                 std::int64_t{2}, std::int64_t{1}, std::int64_t{1}, std::int64_t{9}}});
  by_day.fields.detail_on = "MyIndex";
  by_day.settings.drill_filter = "FileStat.MyIndex = 9";
  by_day.totals = f.totals;
  const std::string days = Write(by_day, {.report = "PagesTop", .title = "P"});
  EXPECT_NE(days.find("(FinMonthMarch) 4 2024"), std::string::npos) << days;
}

// The link takes its key from the detail_on field, so the first row gives Filename=1 from MyIndex
// and not its file name. The space in the report name must arrive as %20.
TEST(TopListTest, TrendLinksCarryTheKeyAsAQueryValue) {
  TableFixture f;
  PageRows(f);
  f.settings.asp_mode = true;
  f.fields.link_report_name = "Top Pages";
  const std::string page = Write(f, {.report = "PagesTop", .title = "P"});
  EXPECT_NE(
      page.find("<TD class=\"tdb\" align=\"Left\" width=24><a "
                "href='JavaScript:showRep(\"./Reportmenu.asp?Report=Top%20Pages&Filename=1\");' "
                "title=\"Trend\"><img border=\"0\" src=./images/eye.gif></a></TD>"),
      std::string::npos);
  // Drops the first page's text; its eye.gif would otherwise still be found in the second result.
  f.host.lines.clear();
  f.settings.no_trend_links = true;
  const std::string quiet = Write(f, {.report = "PagesTop", .title = "P"});
  EXPECT_EQ(quiet.find("eye.gif"), std::string::npos);
  // Switching the trend links off keeps the column and leaves a blank cell in it, unlike a
  // drill-down, which drops the column.
  EXPECT_NE(quiet.find("<TD class=\"tdb\" align=\"Left\">&nbsp;</TD>"), std::string::npos);
}

// Calls the summary row writer directly on an empty fixture, so every cell counted belongs to that
// one row. The count need not equal the title's colspan: ClientsTop has 9 cells here but a title
// across 10 columns.
TEST(TopListTest, SummaryRowsFollowTheirReportLayout) {
  struct Case {
    std::string_view report;
    int cells;  // cells after the row start
  };
  const Case cases[] = {{"Views per Visit", 3}, {"AdClicks", 4},      {"AuthDetail", 5},
                        {"Error Referers", 3},  {"SearchPhrases", 4}, {"Length of Visit", 6},
                        {"PagesIP", 6},         {"ClientsTop", 9},    {"RefererSite", 6}};
  for (const Case& c : cases) {
    TableFixture f;
    TableContext ctx = f.Ctx();
    // The four figures at the end are arbitrary, as only the number of cells and the label are
    // checked.
    WriteTopListSummaryRow(ctx, "(FinTotal)", c.report, "100.00", 1, 2, 3, 4);
    const std::string page = f.Page();
    EXPECT_EQ(Occurrences(page, "<TD"), c.cells) << c.report << "\n" << page;
    EXPECT_NE(page.find("(FinTotal)"), std::string::npos);
  }
}

// A list whose rows count hits counts hits in its total row too: a favicon has hits and no page
// views, and its total row must not say 0 under a row of 216.
TEST(TopListTest, TheTotalRowCountsWhatTheRowsCount) {
  struct Case {
    std::string_view report;
    std::string total_count;
  };
  // PageRows has 15 hits and 12 page views, so the number shown tells which of the two was
  // counted. PagesTop is the contrasting case with 12, although it gets the same count name.
  const Case cases[] = {
      {"Bookmark", "15"}, {"UnknownTop", "15"}, {"ImagesTop", "15"}, {"PagesTop", "12"}};
  for (const Case& c : cases) {
    TableFixture f;
    PageRows(f);
    const std::string page =
        Write(f, {.report = std::string(c.report), .title = "T", .count_name = "Hits"});
    const std::size_t total = page.find("(FinTotal)");
    ASSERT_NE(total, std::string::npos) << c.report;
    // Comparing the two positions proves that the first right-aligned cell after the label holds
    // the expected count; a plain search would also accept the number in a later column.
    EXPECT_EQ(page.find("<TD align=\"right\" class=\"td1\">", total),
              page.find("<TD align=\"right\" class=\"td1\">" + c.total_count + "</TD>", total))
        << c.report << "\n"
        << page.substr(total);
  }
}

// The rows name the engines that did send visitors, and the report lists the remaining engines
// from the data folder of the source tree.
TEST(TopListTest, NoHitsSearchListsEnginesThatSentNoVisitor) {
  TableFixture f;
  shared::TMDM mdm(std::filesystem::path(ORV_SOURCE_DIR) / "data");
  f.rows = MakeRows({"Engine"}, {{std::string("Google")}, {std::string("Yahoo")}});
  f.fields.detail_on = "Engine";
  // The context is built here instead of in Write because the list of engines has to be set on it.
  // The context holds only a pointer to mdm, which must therefore live until the table is written.
  TableContext ctx = f.Ctx();
  ctx.mdm = &mdm;
  WriteTopListTable(ctx, {.report = "NoHitsSearch", .title = "N"});
  const std::string page = f.Page();
  EXPECT_NE(page.find("(FinNoHits)"), std::string::npos);
  // Bing is the second engine of the list and the first one without visitors; "Yahoo" and
  // "Yahoo Japan" are different names, so only the first is left out.
  EXPECT_NE(page.find("<TD align=\"CENTER\">1</TD>\n<TD COLSPAN=\"3\">Bing</TD>"),
            std::string::npos);
  EXPECT_EQ(page.find(">Google<"), std::string::npos);
  EXPECT_EQ(page.find(">Yahoo<"), std::string::npos);
  EXPECT_NE(page.find(">Yahoo Japan<"), std::string::npos);
  // This report closes its own frame, and does so exactly once.
  EXPECT_EQ(f.host.frames_closed, 1);
}

}  // namespace
}  // namespace orv::report::tables

namespace orv::report::tables {
namespace {

// Both page keys must give the 7 columns that "Who is on" has. These lists show the present state
// and have no total row, so the fixture's totals stay unset.
TEST(TopListTest, TheOnlineReportsUnderTheirPageKeysKeepTheirLayout) {
  for (std::string_view report : {"WhoIsOn", "RecentSpiders"}) {
    TableFixture f;
    f.rows = MakeRows({"IP", "IPResolved", "TimeSpent", "Hits"},
                      {{std::string("10.0.0.1"), std::string(""), 12.7, std::int64_t{1}}});
    f.fields.detail_on = "IP";
    const std::string page = Write(f, {.report = std::string(report), .title = "On"});
    EXPECT_NE(page.find("<TD COLSPAN=\"7\" align=\"CENTER\" class=\"td1\">On</TD>"),
              std::string::npos)
        << report;
    // The time spent is cut to whole units, not rounded: 12.7 shows as 12, where rounding would
    // give 13.
    EXPECT_NE(page.find("<TD class=\"tdb\" >12</TD>"), std::string::npos) << report << page;
    EXPECT_EQ(page.find("(FinTotal)"), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace orv::report::tables
