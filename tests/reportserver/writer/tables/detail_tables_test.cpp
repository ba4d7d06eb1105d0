/*
 * Drives the grouped detail tables and the user session table through WriteTable and checks the
 * HTML they produce. Each test fills a TableFixture with rows, and where needed with totals and
 * limits, then calls Write, which picks the table kind from the report name and returns the page
 * text. The checks search that text for exact markup, so a change of spacing, attribute order or
 * quoting in a writer fails them. Rows, totals and settings must be in place before Write, since
 * the table is written during that call.
 */
#include "reportserver/writer/tables/detail_tables.h"

#include <gtest/gtest.h>

#include "reportserver/writer/tables/table_fixture.h"
#include "reportserver/writer/tables/table_kind.h"

namespace orv::report::tables {
namespace {

using testing::MakeRows;
using testing::Occurrences;
using testing::TableFixture;

std::string S(std::string_view s) { return std::string(s); }
// The parameter type turns an int literal into std::int64_t before it becomes a CellValue, so
// counts in the rows share one integer type.
CellValue I(std::int64_t v) { return v; }

// The writer of each report, as the page writer chooses it.
TableKind KindOf(std::string_view report) {
  if (report == "AuthAccept") return TableKind::kSitesByUser;
  if (report == "Spider Activity") return TableKind::kSpiderActivity;
  if (report == "Error Referers") return TableKind::kErrorReferer;
  // Any name not listed above ends here, and the session tests rely on it for "AuthUserDetail" and
  // "PagesIP". A mistyped report name therefore gets the session table instead of an error.
  return TableKind::kUserSession;
}

std::string Write(TableFixture& f, std::string_view report, std::string_view count = "Hits") {
  TableContext ctx = f.Ctx();
  WriteTable(ctx, {.report = S(report), .title = "T", .count_name = S(count)}, KindOf(report));
  return f.Page();
}

// Sites by user: two users, the first with three sites.
void SitesRows(TableFixture& f) {
  f.rows = MakeRows({"filename", "domainname", "Hits", "PageViews", "Clients", "NKB"},
                    {{S("ann"), S("a.example"), I(5), I(4), I(2), I(10)},
                     {S("ann"), S("b.example"), I(3), I(2), I(0), I(6)},
                     {S("ann"), S("c.example"), I(1), I(1), I(1), I(2)},
                     {S("bob"), S("<script>x</script>"), I(2), I(2), I(1), I(4)}});
  // These are the exact column sums of the four rows, for example 5 + 3 + 1 + 2 = 11 hits. Keep
  // them in step with the rows: the first test expects no subtotal row because the sums equal the
  // totals.
  f.totals = {.hits = 11, .page_views = 9, .clients = 4, .kb = 22};
}

TEST(GroupedDetailTableTest, ItemsWithTheirRowsAndOnlyTheTotalRow) {
  TableFixture f;
  SitesRows(f);
  const std::string page = Write(f, "AuthAccept");
  // One frame encloses the whole table, however many items it holds.
  EXPECT_EQ(f.host.frames_opened, 1);
  EXPECT_EQ(f.host.frames_closed, 1);
  EXPECT_NE(page.find("<TD COLSPAN=\"6\" align=\"CENTER\" class=\"TableHeader\">T</TD>"),
            std::string::npos);
  EXPECT_NE(page.find("<TD width=\"12%\" align=\"right\" class=\"td1\">(FinPageViews)</TD>"),
            std::string::npos);
  // The item's name stands in a heading row of its own across all six columns, before its numbered
  // rows.
  EXPECT_NE(page.find("<TR  bgColor=\"#C0C015\" >\n<TD colspan=\"6\"><b>ann</b></TD>"),
            std::string::npos)
      << page;
  // Rows numbered within the item, palettes 6, 5, 6; a client count of 0 is "Shared".
  EXPECT_NE(page.find("<TR  bgColor=\"#C0C016\"  align=\"right\">\n<TD align=\"CENTER\" "
                      "class=\"Col\">1</TD>\n<TD align=\"Left\">a.example</TD>"),
            std::string::npos);
  EXPECT_NE(page.find("<TR  bgColor=\"#C0C015\"  align=\"right\">\n<TD align=\"CENTER\" "
                      "class=\"Col\">2</TD>"),
            std::string::npos);
  EXPECT_NE(page.find("<TD class=\"ColRight\">Shared</TD>"), std::string::npos);
  // The domain name is data and has to arrive escaped. The next check makes sure that the raw tag
  // appears nowhere else on the page either.
  EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  // The sums are the totals: no subtotal row.
  EXPECT_EQ(Occurrences(page, "(FinSubtotal)"), 0);
  EXPECT_EQ(Occurrences(page, "(FinTotal)"), 1);
}

TEST(GroupedDetailTableTest, LimitsPassOverRowsAndTheSubtotalShowsWhatIsLeft) {
  TableFixture f;
  SitesRows(f);
  // The first limit caps the rows within one item, the second the number of items. With 2 and 1
  // only a.example and b.example of ann remain.
  f.settings.sub_table_limit = 2;
  f.settings.table_limit = 1;
  const std::string page = Write(f, "AuthAccept");
  EXPECT_EQ(page.find("c.example"), std::string::npos);  // third row of ann
  EXPECT_EQ(page.find("bob"), std::string::npos);        // second item
  EXPECT_EQ(Occurrences(page, "(FinSubtotal)"), 1);
  // Subtotal: 8 of 11 hits.
  EXPECT_NE(page.find(" 72.73</TD>"), std::string::npos) << page;
}

TEST(GroupedDetailTableTest, SpiderActivitySharesOfThePrePassHits) {
  TableFixture f;
  f.rows = MakeRows({"Browser", "Filename", "Hits"},
                    {{S("Bot"), S("/a"), I(3)}, {S("Bot"), S("/b"), I(1)}});
  f.totals.hits = 100;  // the report total is not the spiders' total
  const std::string page = Write(f, "Spider Activity");
  // The rows add up to 3 + 1 = 4 hits, so /a has 3 / 4 = 75.00. Measured against the report total
  // of 100 it would show 3.00.
  EXPECT_NE(page.find("<TD class=\"tdb\" > 75.00</TD>"), std::string::npos) << page;
  EXPECT_NE(page.find(">4</TD>"), std::string::npos);  // the total row's hits: the pre-pass
}

TEST(GroupedDetailTableTest, ErrorReferersHaveNoSummaryRows) {
  TableFixture f;
  f.rows = MakeRows({"FileName", "DDateTime", "Referer", "IP", "Descript", "Hits"},
                    {{S("/x.htm"), S("20240301101500"), S("r\"onmouseover=1"), S("1.2.3.4"),
                      S("Not found"), I(1)}});
  f.totals.hits = 1;
  const std::string page = Write(f, "Error Referers");
  EXPECT_EQ(page.find("(FinTotal)"), std::string::npos);
  // A double quote is escaped in cell text too, not just the angle brackets.
  EXPECT_NE(page.find("<TD align=\"Left\">r&quot;onmouseover=1</TD>"), std::string::npos) << page;
  // The error referer table starts its rows with palette 5.
  EXPECT_NE(page.find("<TR  bgColor=\"#C0C015\"  align=\"right\">"), std::string::npos);
}

// Makes one row per time stamp, all for the same user. The position decides the rest: row 0 has a
// bandwidth of 0, row 1 is the unacceptable page, and the others are acceptable with 12. A test
// that needs the red cell must pass at least two stamps.
void SessionRows(TableFixture& f, std::vector<std::string> stamps) {
  std::vector<std::vector<CellValue>> rows;
  for (std::size_t i = 0; i < stamps.size(); ++i)
    rows.push_back({S("ann"), S(stamps[i]), S("/p" + std::to_string(i)), S(i == 1 ? "F" : "T"),
                    I(i == 0 ? 0 : 12)});
  f.rows = MakeRows({"Username", "DDateTime", "Filename", "Acceptable", "NKB"}, std::move(rows));
}

// 10:30 comes 30 minutes after 10:00 and stays in session 1. 11:01 comes 31 minutes after 10:30
// and opens session 2, whose single row gives it a duration of 0.00.
TEST(UserSessionTableTest, ThirtyMinutesStayInOneSessionThirtyOneStartAnother) {
  TableFixture f;
  SessionRows(f, {"20240301100000", "20240301103000", "20240301110100"});
  const std::string page = Write(f, "AuthUserDetail");
  // The colon keeps the duration lines, which read "Session 1 Duration", out of this count of
  // session headings.
  EXPECT_EQ(Occurrences(page, "<B>Session: "), 2) << page;
  EXPECT_NE(page.find("<B>Session 1 Duration : 30.00 minutes</B>"), std::string::npos);
  EXPECT_NE(page.find("<B>Session 2 Duration : 0.00 minutes</B>"), std::string::npos);
  // One spacer row between the sessions; the rows are numbered over all sessions.
  EXPECT_EQ(Occurrences(page, "<TD COLSPAN=\"6\">&nbsp;</TD>"), 1);
  EXPECT_NE(page.find("<TD align=\"CENTER\" class=\"Col\">3</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD align=\"Left\">Mar 1, 2024, 11:01:00 </TD>"), std::string::npos);
  // The unacceptable page in the red cell, a bandwidth of 0 as "0".
  EXPECT_NE(page.find("<TD class=\"ColRedLeft\">/p1</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD class=\"tdb\" >0</TD>"), std::string::npos);
  // The total row comes once for the table, not once per session.
  EXPECT_EQ(Occurrences(page, "(FinTotal)"), 1);
}

TEST(UserSessionTableTest, OneRowIsOneSessionOfNoMinutesAndIpReportsShowTheAddress) {
  TableFixture f;
  // An IP column takes the place of Username, and there is no NKB column, so the table has to be
  // written without bandwidth data.
  f.rows = MakeRows({"IP", "DDateTime", "Filename", "Acceptable"},
                    {{S("10.0.0.1"), S("20240301100000"), S("/a"), S("T")}});
  const std::string page = Write(f, "PagesIP");
  EXPECT_EQ(Occurrences(page, "<B>Session: 1</B>"), 1);
  EXPECT_NE(page.find("Session 1 Duration : 0.00 minutes"), std::string::npos);
  EXPECT_NE(page.find("<TD align=\"Left\">10.0.0.1</TD>"), std::string::npos);
}

}  // namespace
}  // namespace orv::report::tables
