// The report texts: report lists, the filter conditions of a profile and the small text rules.

#include "reportserver/writer/report_texts.h"

#include <gtest/gtest.h>

#include "reportserver/writer/report_lists.h"

namespace orv::writer {
namespace {

TEST(ReportLists, ListsCountAndSums) {
  ReportLists lists;
  // Both sums start at non-zero values, so that a sum cleared by Reset can be told from one it
  // left alone.
  lists.running_sums[0] = 7;
  lists.page_sums[0] = 3;
  lists.Reset("Page;Hits;Visits", "C;N;N", true, 2, "", "40;10;10", "left");
  EXPECT_EQ(lists.col_heads, (std::vector<std::string>{"Page", "Hits", "Visits"}));
  EXPECT_EQ(lists.col_aligns, (std::vector<std::string>{"left"}));
  EXPECT_EQ(lists.col_count, 3) << "no column names: the heads count";
  EXPECT_EQ(lists.page_sums[0], 0);
  EXPECT_EQ(lists.running_sums[0], 7) << "running sums stay";
  // Reusing the same object shows that nothing of the first report remains: an empty list gives no
  // heads at all, not one empty head, and the two names now set the count.
  lists.Reset("", "", false, 0, "a;b", "", "");
  EXPECT_TRUE(lists.col_heads.empty());
  EXPECT_EQ(lists.col_count, 2);
}

struct FilterCase {
  const char* name;
  const char* include;
  const char* exclude;
  const char* text;  // the condition with ? for each bound value
  std::vector<std::string> values;
};

// Blanks separate terms except inside quotes, * becomes the SQL wildcard %, and quote characters
// are dropped, so a'b"c is bound as abc.
TEST(FilterConditions, PatternTermsAreBoundValues) {
  const FilterCase cases[] = {
      {"none", "", "", " ", {}},
      {"one include", "/shop/*", "", " and ((filename like ?) ) ", {"/shop/%"}},
      {"two excludes",
       "",
       "*.gif  *.css",
       " and (not ((filename like ?)  or (filename like ?) ))  ",
       {"%.gif", "%.css"}},
      {"quoted term with blank", "\"my page'", "", " and ((filename like ?) ) ", {"my page"}},
      {"quotes cannot end the string", "a'b\"c", "", " and ((filename like ?) ) ", {"abc"}},
  };
  for (const FilterCase& c : cases) {
    // The exclude list comes before the include list here, the reverse of FilterCase; both are
    // strings, so the compiler would not notice a swap.
    const report::SqlFragment f = BuildIncludeExcludeFilter("filename", c.exclude, c.include);
    EXPECT_EQ(f.text(), c.text) << c.name;
    std::vector<std::string> values;
    // std::get throws if a bound value is not a string, so a term bound as another type fails the
    // test.
    for (const auto& v : f.params()) values.push_back(std::get<std::string>(v));
    EXPECT_EQ(values, c.values) << c.name;
  }
}

TEST(ReportTexts, SmallRules) {
  // Each line-break character becomes its own blank, so \r\n leaves two and \n one.
  EXPECT_EQ(FlattenLines("a\r\nb\nc"), "a  b c");
  EXPECT_EQ(SemicolonsToBlanks("a;b"), "a b");
  EXPECT_EQ(StripParentheses("(Top Pages)"), "Top Pages");
  // The web order RRGGBB turns into 0xBBGGRR: red 10 lands in the low byte and blue 30 in the high
  // one.
  EXPECT_EQ(ListColour("#102030"), 0x302010u);
  EXPECT_EQ(ListColour("red"), 0u);
  EXPECT_EQ(HourRangeCaption(0), "Midnight to 1am");
  EXPECT_EQ(HourRangeCaption(23), "11pm to Midnight");
  EXPECT_EQ(HourRangeCaption(11), "11am to 12pm");
  EXPECT_EQ(ShortLabel("/a/very/long/path/to/some/page/index.html"), "index.html");
}

}  // namespace
}  // namespace orv::writer
