/*
 * Checks the tables with a fixed layout: file types, error codes, error requests, daily errors,
 * file details and URL parameters. Each test puts rows into a TableFixture, calls Write with a
 * report name and looks for exact pieces of HTML in the returned page. None of them sets the
 * report totals, so the expected shares and sums follow from the rows alone. Several rows hold
 * empty cells or markup characters to pin down placeholders and escaping.
 */
#include "reportserver/writer/tables/fixed_tables.h"

#include <gtest/gtest.h>

#include "reportserver/writer/tables/table_fixture.h"
#include "reportserver/writer/tables/table_kind.h"

namespace orv::report::tables {
namespace {

using testing::MakeRows;
using testing::Occurrences;
using testing::TableFixture;

std::string S(std::string_view s) { return std::string(s); }
// Gives integer literals the type std::int64_t before they become cells. Fractional values such as
// 10.6 are passed directly as double.
CellValue I(std::int64_t v) { return v; }

// The writer of each report, as the page writer chooses it.
TableKind KindOf(std::string_view report) {
  if (report == "FileTypes") return TableKind::kFileType;
  if (report == "Server Errors") return TableKind::kErrorCode;
  if (report == "Requests causing Errors") return TableKind::kErrorRequest;
  if (report == "Detail Daily Errors") return TableKind::kDailyError;
  if (report == "FilesDetail") return TableKind::kFileDetail;
  // Every other name gets the parameter table, which is how "URLParameterQuery" reaches it.
  return TableKind::kParameter;
}

// All reports get the same heading texts, and the file detail test looks for "File Name" in its
// output. The page comes from what the fixture's host has collected, so a second call on the same
// fixture needs the earlier lines cleared first.
std::string Write(TableFixture& f, std::string_view report) {
  TableContext ctx = f.Ctx();
  WriteTable(ctx,
             {.report = S(report), .title = "T", .key_heading = "File Name", .count_name = "Hits"},
             KindOf(report));
  return f.Page();
}

TEST(FileTypeTableTest, RowsSharesAndTheTotalRow) {
  TableFixture f;
  f.rows = MakeRows({"FileType", "Hits", "NKB"},
                    {{S("htm"), I(3), 10.6}, {S(""), I(1), I(2)}, {S("<b>gif"), I(4), I(0)}});
  const std::string page = Write(f, "FileTypes");
  // An empty file type becomes a non-breaking space, so the cell is not left empty.
  EXPECT_NE(page.find("<TD align=\"left\">&nbsp;</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD>11 KB</TD>"), std::string::npos);  // rounded to a whole number
  // 3 of 3 + 1 + 4 = 8 hits is 37.50.
  EXPECT_NE(page.find("<TD> 37.50</TD>"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;gif"), std::string::npos);
  // The total row shows a full 100.00 followed by the summed hits, 8.
  EXPECT_NE(page.find("<TD align=\"right\" class=\"td1\">100.00</TD>\n<TD align=\"right\" "
                      "class=\"td1\">8</TD>"),
            std::string::npos)
      << page;
  EXPECT_EQ(f.host.frames_closed, 1);
}

TEST(FileTypeTableTest, NoRowsStillWritesTheTotalRow) {
  TableFixture f;
  f.rows = MakeRows({"FileType", "Hits", "NKB"}, {});
  const std::string page = Write(f, "FileTypes");
  EXPECT_EQ(Occurrences(page, "<TD align=\"CENTER\">"), 0);
  // The share in the total row stays 100.00 even though there are no hits to divide.
  EXPECT_NE(page.find("<TD align=\"right\" class=\"td1\">100.00</TD>"), std::string::npos);
}

TEST(FileTypeTableTest, TheRecordLimitIsReadForEveryTable) {
  TableFixture f;
  f.rows = MakeRows({"FileType", "Hits"}, {{S("a"), I(1)}, {S("b"), I(1)}, {S("c"), I(1)}});
  // Of the three rows a and b are written and c is cut off.
  f.settings.record_limit = 2;
  const std::string page = Write(f, "FileTypes");
  EXPECT_EQ(page.find("<TD align=\"left\">c</TD>"), std::string::npos);
  // A file-detail table in between does not change the next file-type table's limit.
  TableFixture g;
  g.rows = f.rows;
  g.settings.record_limit = 2;
  Write(g, "FilesDetail");
  // Drops the file-detail output, so that the search below sees only the second table.
  g.host.lines.clear();
  EXPECT_EQ(Write(g, "FileTypes").find("<TD align=\"left\">c</TD>"), std::string::npos);
}

TEST(ErrorCodeTableTest, OwnDescriptionsOrTheCodeText) {
  TableFixture f;
  f.rows = MakeRows({"StatusCode", "Descript", "Hits"}, {{S("404"), S("Not <found>"), I(3)}});
  const std::string page = Write(f, "Server Errors");
  // The description from the row is shown, with its angle brackets escaped.
  EXPECT_NE(page.find("<TD class=\"tdb\" align=\"left\">Not &lt;found&gt;</TD>"),
            std::string::npos);
  EXPECT_NE(page.find("<TD colspan=\"2\" class=\"td1\">(FinTotal)</TD>\n<TD align=\"right\" "
                      "class=\"td1\">3</TD>"),
            std::string::npos)
      << page;
}

TEST(ErrorRequestTableTest, WithoutAnyStatusCodeOnlyTheNoDetailMessage) {
  TableFixture f;
  f.rows = MakeRows({"StatusCode", "Filename", "Hits"}, {{S(""), S("/a"), I(1)}});
  const std::string page = Write(f, "Requests causing Errors");
  // The only row has a hit but no status code. No frame is opened in that case, and the message
  // stands in place of the table.
  EXPECT_EQ(f.host.frames_opened, 0);
  EXPECT_NE(page.find("<TD class=\"tdb\" width=\"100%\" align=\"CENTER\" "
                      "color=\"red\"><b>(FinNoDetail)</b></TD>"),
            std::string::npos);
  EXPECT_NE(page.find("bgColor=\"#B0B0B0\">"), std::string::npos);
}

TEST(ErrorRequestTableTest, RowsFromTheFirstStatusCodeWithSoftBreaksAndTotals) {
  TableFixture f;
  f.rows = MakeRows({"StatusCode", "Filename", "Hits"},
                    {{S(""), S("/skip"), I(1)}, {S("404"), S("/a/<b>.htm"), I(2)}});
  const std::string page = Write(f, "Requests causing Errors");
  // Rows ahead of the first status code are passed over, yet their hits still count in the total:
  // 1 + 2 = 3.
  EXPECT_EQ(page.find("/skip"), std::string::npos);
  // A soft hyphen follows each slash so that a browser can break a long path there. It must stay
  // an entity while the name around it is escaped; escaping after the insertion would turn it into
  // visible text.
  EXPECT_NE(page.find("/&shy;a/&shy;&lt;b&gt;.htm"), std::string::npos) << page;
  EXPECT_NE(page.find("(FinCode404)"), std::string::npos);
  // The page sum (2) is not the total (3): both rows.
  EXPECT_EQ(Occurrences(page, "(FinSubtotal)"), 1);
  EXPECT_EQ(Occurrences(page, "(FinTotal)"), 1);
}

TEST(DailyErrorTableTest, DatesByMonthText) {
  TableFixture f;
  // An xBase date and a day number as the statistics tables keep it (6 March 2024).
  f.rows = MakeRows({"DDate", "Hits"}, {{S("20240305"), I(1)}, {S("45357"), I(3)}});
  // Names the column that holds the dates, spelled as in the rows above.
  f.fields.detail_on = "DDate";
  const std::string page = Write(f, "Detail Daily Errors");
  // Both date forms must give the same text layout: day without a leading zero, month text, year
  // and a trailing blank. The day number 45357 counts from 30 December 1899.
  EXPECT_NE(page.find("<TD class=\"tdb\" align=\"LEFT\">5 (FinMonthMarch) 2024 </TD>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<TD class=\"tdb\" align=\"LEFT\">6 (FinMonthMarch) 2024 </TD>"),
            std::string::npos)
      << page;
  // 3 of 1 + 3 = 4 hits is 75.00.
  EXPECT_NE(page.find("<TD class=\"tdb\"> 75.00</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD align=\"right\" class=\"td1\">4</TD>"), std::string::npos);
}

TEST(FileDetailTableTest, ConsecutiveRowsOfOneFileMakeOneRow) {
  TableFixture f;
  f.rows = MakeRows({"FileName", "Hits", "Clients", "NKB"}, {{S("/a"), I(1), I(1), I(3)},
                                                             {S("/a"), I(2), I(1), I(4)},
                                                             {S("/a"), I(3), I(0), I(5)},
                                                             {S("/b"), I(4), I(2), I(8)}});
  const std::string page = Write(f, "FilesDetail");
  // The three rows of /a are added up: 1 + 2 + 3 = 6 hits, 1 + 1 + 0 = 2 clients and 3 + 4 + 5 =
  // 12 KB. With the 4 hits of /b the sum is 10, which makes the share 60.00.
  EXPECT_NE(page.find("<TD align=\"Left\">/a</TD>\n<TD class=\"tdb\" >6</TD>\n<TD class=\"tdb\" "
                      "> 60.00</TD>\n<TD class=\"tdb\" >2</TD>\n<TD class=\"tdb\" >12 KB</TD>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<TD align=\"left\" class=\"td1\">File Name</TD>"), std::string::npos);
  // Four input rows give two numbered rows, because numbering follows the merged files.
  EXPECT_EQ(Occurrences(page, "class=\"Col\">"), 2);
  EXPECT_EQ(Occurrences(page, "(FinSubtotal)"), 0);
}

TEST(ParameterTableTest, OneFirstCellPerValueWithItsRowspanAndDisplayNames) {
  TableFixture f;
  f.rows = MakeRows({"filename", "Param1", "Param2", "Hits"}, {{S("/shop"), S("1"), S("a"), I(2)},
                                                               {S("/shop"), S("1"), S("b"), I(1)},
                                                               {S("/shop"), S("1"), S(""), S("")},
                                                               {S("/shop"), S(""), S("a"), I(4)}});
  // The keys carry a trailing blank that the row values lack, so "1" has to find "1 " for the
  // display name to appear.
  f.fields.param_definitions = {{"1 ", "Books"}, {"a ", "Paper <b>"}};
  f.fields.param_captions = {"Category", "Kind"};
  const std::string page = Write(f, "URLParameterQuery");
  EXPECT_EQ(Occurrences(page, "ROWSPAN="), 2);
  // The first cell spans the three rows with Param1 "1". The span stands in the opening tag, so
  // the length of the run must be known before its first row is written.
  EXPECT_NE(page.find(" ROWSPAN=3>Books</TD>"), std::string::npos) << page;
  // An empty first parameter forms a group of its own and is labelled Unknown.
  EXPECT_NE(page.find(" ROWSPAN=1>Unknown</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD align=\"Left\">Paper &lt;b&gt;</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD align=\"Left\">b</TD>"), std::string::npos);  // no definition
  EXPECT_NE(page.find("<TD class=\"tdb\" >0</TD>"), std::string::npos);  // empty hits
  // The configured captions, not the column names Param1 and Param2, head the table.
  EXPECT_NE(page.find("<TD align=\"left\" class=\"td1\"><b>Category</b></TD>"), std::string::npos);
}

}  // namespace
}  // namespace orv::report::tables
