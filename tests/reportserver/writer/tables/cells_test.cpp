/*
 * Pins down the parts from which report tables build their cells: exact amounts, the semicolon
 * lists that describe the columns, the value of a cell, the text rules and the writers of the cell
 * markup. Tests that need a table fill a TableFixture first with settings, lists and rows, and
 * then take the context from Ctx() that the functions under test work on. Whatever the writers
 * emit collects in order in the fixture's host.lines. The fake host answers a language key with
 * the key in parentheses, so an expected "(FinUnknown)" shows which key was looked up.
 */
#include <gtest/gtest.h>

#include "reportserver/writer/tables/amount.h"
#include "reportserver/writer/tables/cell_writers.h"
#include "reportserver/writer/tables/column_defs.h"
#include "reportserver/writer/tables/table_fixture.h"
#include "reportserver/writer/tables/text_rules.h"

namespace orv::report::tables {
namespace {

using testing::TableFixture;

// The shortest text keeps at most four decimals here, so 1.23456 gives 1.2346. Two decimals round
// a half away from zero, so -0.005 gives -0.01. Empty or unreadable text counts as 0.
TEST(AmountTest, ReadsDecimalsExactlyAndWritesThem) {
  struct Case {
    std::string_view text;
    std::string shortest;
    std::string two;
  };
  const Case cases[] = {
      {"3.5", "3.5", "3.50"},        {"", "0", "0.00"},          {"  12 ", "12", "12.00"},
      {"-0.005", "-0.005", "-0.01"}, {"0.1", "0.1", "0.10"},     {"abc", "0", "0.00"},
      {"1.23456", "1.2346", "1.23"}, {"1e3", "1000", "1000.00"}, {"12.9", "12.9", "12.90"},
  };
  for (const Case& c : cases) {
    const Amount a = Amount::FromText(c.text);
    EXPECT_EQ(a.ShortestText(), c.shortest) << c.text;
    EXPECT_EQ(a.TwoDecimals(), c.two) << c.text;
  }
  // Ten sums of 0.1 are exactly 1: no binary noise reaches a comparison.
  Amount sum;
  // Added as doubles, these ten would give 0.9999999999999999 and the equality below would fail.
  for (int i = 0; i < 10; ++i) sum += Amount::FromText("0.1");
  EXPECT_EQ(sum, Amount::FromWhole(1));
  EXPECT_EQ(sum.ShortestText(), "1");
  // Whole numbers beyond 2^53 keep every digit.
  EXPECT_EQ(Amount::FromText("123456789012345").ShortestText(), "123456789012345");
}

TEST(ColumnDefsTest, ReadsTheReportListsLineByLine) {
  // The lists differ in length on purpose: widths has three items for four columns, and empty
  // items stand for attributes not given. Two columns share the name Hits, so a name alone does
  // not identify a column.
  ReportLists lists{.heads = "Rank;Page;Hits;Share",
                    .types = "c;l;n;%",
                    .alignments = ";;;center",
                    .widths = "20;;80",
                    .names = "Rank;Filename;Hits;Hits",
                    .total_columns = 2};
  const ColumnDefs cols(lists);
  EXPECT_EQ(cols.Count(), 4);
  // Out of range: empty head, type "c" (or empty), no attributes.
  EXPECT_EQ(cols.Head(9), "");
  EXPECT_EQ(cols.Type(9), "c");
  // Type falls back to "c" for a missing column, while TypeOrEmpty lets a caller see that there is
  // none.
  EXPECT_EQ(cols.TypeOrEmpty(9), "");
  EXPECT_EQ(cols.WidthAttr(9), "");
  EXPECT_EQ(cols.AlignAttr(9), "");
  // A numeric column without an alignment is right-aligned; a text column gets none.
  EXPECT_EQ(cols.AlignAttr(2), " align=\"right\" ");
  EXPECT_EQ(cols.AlignAttr(1), "");
  // An alignment in the list wins over the one derived from the column's type.
  EXPECT_EQ(cols.AlignAttr(3), " align=\"center\" ");
  EXPECT_EQ(cols.WidthAttr(0), " width=\"20\" ");
  EXPECT_EQ(cols.WidthAttr(1), "");
  // Without names the column count is the number of heads.
  EXPECT_EQ(ColumnDefs(ReportLists{.heads = "a;b;c"}).Count(), 3);
  EXPECT_EQ(SplitListLines("one").size(), 1u);
  EXPECT_TRUE(SplitListLines("").empty());
  // A closing semicolon ends the last item and does not start an empty third one.
  EXPECT_EQ(SplitListLines("a;b;").size(), 2u);
  EXPECT_TRUE(TypeOccursIn("n$", "n$"));
  EXPECT_FALSE(TypeOccursIn("k", "n$"));
}

// Rank is start_at + row - 1, so with 31 the third row gives 33. Counts are cut toward zero, not
// rounded: 12.9 gives 12 and -12.9 gives -12. Money gets two decimals but no currency sign at this
// stage.
TEST(ColumnCellValueTest, FormsTheValueByNameAndType) {
  struct Case {
    std::string_view name;
    std::string_view type;
    CellValue value;
    std::int64_t row;
    std::string expected;
    bool blank = false;
  };
  const Case cases[] = {
      {"Rank", "c", {}, 1, "31"},
      {"Rank", "c", {}, 3, "33"},
      {"Tag", "c", {}, 2, "Tag32"},
      {"Drop", "c", {}, 1, "", true},
      {"Image", "c", {}, 1, "", true},
      {"Hits", "n", std::string("12.9"), 1, "12"},
      {"Hits", "n", std::string("-12.9"), 1, "-12"},
      {"Hits", "n", std::string(""), 1, "0"},
      {"Hits", "n", 7.0, 1, "7"},
      {"Revenue", "$", 3.5, 1, "3.50"},
      {"Revenue", "$", std::string(""), 1, "0.00"},
      {"Page", "c", std::string("  /a.htm  "), 1, "/a.htm"},
      {"Rate", "r", std::string("12.0000"), 1, "12"},
  };
  for (const Case& c : cases) {
    TableFixture f;
    f.settings.start_at = 31;
    f.lists.names = std::string(c.name);
    f.lists.types = std::string(c.type);
    f.rows = testing::MakeRows({std::string(c.name)}, {{c.value}});
    TableContext ctx = f.Ctx();
    // The column index counts from 0 and the row from 1. The fixture holds a single row, so the
    // ranks asked for rows 2 and 3 cannot depend on stored data.
    const ColumnValue v = ColumnCellValue(ctx, 0, c.row);
    EXPECT_EQ(v.text, c.expected) << c.name << " " << c.type;
    EXPECT_EQ(v.blank, c.blank) << c.name;
  }
  // A column beyond the names list is empty.
  TableFixture f;
  f.lists.names = "Hits";
  f.rows = testing::MakeRows({"Hits"}, {{std::int64_t{5}}});
  TableContext ctx = f.Ctx();
  EXPECT_EQ(ColumnCellValue(ctx, 1, 1).text, "");
}

TEST(TextRulesTest, DecodesCountsAndNamesAsTheTablesNeed) {
  // A blank written as %20 survives, while a literal blank is removed.
  EXPECT_EQ(DecodeUrlText("a%20b c"), "a bc");
  EXPECT_EQ(DecodeUrlText("100%"), "100%");
  // One malformed escape leaves the whole text as it was, even the valid %41 after it.
  EXPECT_EQ(DecodeUrlText("%zz%41"), "%zz%41");
  EXPECT_EQ(DecodeUrlText("x%3Cy"), "x<y");
  // The total comes first and the part second: 50 of 200 is 25. A total of zero or less gives 0
  // instead of a division.
  EXPECT_DOUBLE_EQ(Percentage(0, 5), 0);
  EXPECT_DOUBLE_EQ(Percentage(-4, 5), 0);
  EXPECT_DOUBLE_EQ(Percentage(200, 50), 25);
  EXPECT_EQ(Fixed62(100), "100.00");
  // The text is padded on the left to six characters, which 100.00 already fills.
  EXPECT_EQ(Fixed62(5), "  5.00");

  LabelImages labels;
  // Images are numbered by the first appearance of a name, and a repeated name keeps its number.
  EXPECT_EQ(labels.Name("a"), "label00.gif");
  EXPECT_EQ(labels.Name("b"), "label01.gif");
  EXPECT_EQ(labels.Name("c"), "label02.gif");
  EXPECT_EQ(labels.Name("a"), "label00.gif");
  // These seven names take 03 to 09, so the next new one shows the step to 10.
  for (char c = 'd'; c <= 'j'; ++c) labels.Name(std::string(1, c));
  EXPECT_EQ(labels.Name("k"), "label10.gif");

  testing::FakeTableHost host;
  EXPECT_EQ(CountryName(host, ".de"), "(de)");
  // Only the part after the last dot is looked up; a numeric ending or a name without a dot is
  // unknown.
  EXPECT_EQ(CountryName(host, "www.example.fr"), "(fr)");
  EXPECT_EQ(CountryName(host, "10.0.0.1"), "(FinUnknown)");
  EXPECT_EQ(CountryName(host, ""), "(FinUnknown)");
  EXPECT_EQ(CountryName(host, "localhost"), "(FinUnknown)");
  // A row without a country code: unknown, never the text of an empty key.
  EXPECT_EQ(CountryName(host, "."), "(FinUnknown)");

  EXPECT_TRUE(IsPaidTraffic("http://googleadservices.com/x", ""));
  EXPECT_TRUE(IsPaidTraffic("PPC campaign", ""));
  // The second argument can mark the traffic as paid even when the first does not.
  EXPECT_TRUE(IsPaidTraffic("organic", "x = \"PPC Spring\""));
  EXPECT_FALSE(IsPaidTraffic("organic", ""));
  for (std::string_view active : {"<SCRIPT>", "&lt;script&gt;", "<object", "<applet x"})
    EXPECT_TRUE(HasActiveContent(active)) << active;
  // The word script inside a path is not enough; the other cases have an opening bracket, raw or
  // escaped, before the tag name.
  EXPECT_FALSE(HasActiveContent("/scripts/a.htm"));
  for (std::string_view v :
       {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", "<script>x</script>"})
    EXPECT_FALSE(MayLink(v)) << v;
  // Relative paths may be linked as well as http and https, whose scheme is matched in either
  // case.
  for (std::string_view v : {"http://a.example/", "HTTPS://b.example", "/index.htm", "a/b.htm"})
    EXPECT_TRUE(MayLink(v)) << v;
  // The text is escaped but the inserted soft hyphens are not, otherwise their entities would show
  // as text.
  EXPECT_EQ(SoftBreakSlashes("/a/<b>"), "/&shy;a/&shy;&lt;b&gt;");
  // The number holds red in its low byte, so 0x00332211 is written as 112233.
  EXPECT_EQ(ColourHex(0x00332211), "112233");
  EXPECT_NE(SearchEngineLogo("Google Images", false).find("logo-google.gif"), std::string::npos);
  EXPECT_NE(SearchEngineLogo("Nothing", true).find("./images/50x20/logo-blank.gif"),
            std::string::npos);
}

TEST(TextRulesTest, DateTextOfADayAndOfNoDay) {
  // The weekday is cut to three characters, and the fake host's key in parentheses therefore shows
  // as "(Fi".
  testing::FakeTableHost host;
  // 4 March 2024 is a Monday.
  EXPECT_EQ(DateText(host, dt::EncodeDate(2024, 3, 4)), "(Fi, (FinMonthMarch) 4 2024");
  EXPECT_EQ(DateText(host, 0), "");
}

TEST(CellWritersTest, WriteTheirExactCells) {
  TableFixture f;
  TableContext ctx = f.Ctx();
  WriteNumberCell(ctx, "5");
  WriteLeftCell(ctx, "x");
  WriteWidthCell(ctx, "y", "20");
  WritePlainCell(ctx, "");
  WriteRedCell(ctx, "");
  WriteRightCell(ctx, "r");
  WriteTableLine(ctx, "t");
  const std::vector<std::string> expected = {"<TD class=\"tdb\" >5</TD>",
                                             "<TD class=\"tdb\" align=\"left\">x</TD>",
                                             "<TD class=\"tdb\" align=\"left\" width=\"20\">y</TD>",
                                             "<TD align=\"Left\">&nbsp</TD>",
                                             "<TD class=\"ColRedLeft\">&nbsp</TD>",
                                             "<TD class=\"ColRight\">r</TD>",
                                             "<tr><td>t</td></tr>"};
  // The whole list is compared, so a missing, extra or reordered line fails too.
  EXPECT_EQ(f.host.lines, expected);
}

TEST(CellWritersTest, GlossaryListsTheColumnsWithAHelpText) {
  TableFixture f;
  f.lists.heads = "Drop;Hits;Page";
  f.lists.names = "Drop;Hits;Filename";
  TableContext ctx = f.Ctx();
  // Of the three columns only Hits has a help text here, so Drop and Filename leave no entry.
  EXPECT_EQ(BuildColumnGlossary(ctx), "<B>(FinHits)</B> - Requests of any file");
}

}  // namespace
}  // namespace orv::report::tables
