#include "mergemonitor/forms/tfrmfindcategory.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv::merge {
namespace {

class FindCategoryTest : public ::testing::Test {
 protected:
  void Load(std::vector<CategoryRow> rows) {
    rows_ = std::move(rows);
    finder_.LoadCategories(rows_);
  }
  std::vector<CategoryRow> rows_;
  TfrmFindCategory finder_;
};

TEST_F(FindCategoryTest, SplitsPatternsTrimmedAndSkipsEmptyTexts) {
  Load({{1, " news , /press/ ", "", true}, {2, "", "x", false}, {3, "a,,b", " ", true}});
  ASSERT_EQ(finder_.include_entries().size(), 4u);
  EXPECT_EQ(finder_.include_entries()[0].pattern, "news");
  EXPECT_EQ(finder_.include_entries()[1].pattern, "/press/");
  EXPECT_EQ(finder_.include_entries()[2].pattern, "a");
  EXPECT_EQ(finder_.include_entries()[3].pattern, "b");
  ASSERT_EQ(finder_.exclude_entries().size(), 1u);
  EXPECT_EQ(finder_.exclude_entries()[0].category_index, 2);
  EXPECT_FALSE(finder_.exclude_entries()[0].acceptable);
}

TEST_F(FindCategoryTest, LaterIncludeEntryWinsAndCaseRules) {
  Load({{1, "shop", "", true}, {2, "shop/cart", "", false}, {3, "Sport", "", true}});
  struct Case {
    const char* name;
    int category;
    bool acceptable;
  } cases[] = {
      {"/Shop/Cart/pay.asp", 2, false},  // the name is lower-cased; the last entry is tried first
      {"/shop/index.htm", 1, true},
      {"/sport/index.htm", -1, true},  // a pattern with capitals never matches
      {"/other.htm", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CategoryMatch m = finder_.FindCategoryOf(c.name);
    EXPECT_EQ(m.category_index, c.category);
    EXPECT_EQ(m.acceptable, c.acceptable);
  }
}

TEST_F(FindCategoryTest, ExcludedMatchFallsBackToEarlierEntryOrMinusOne) {
  // Category 5 includes "a" and "b" and excludes "b": a name holding both is excluded from 5
  // (the exclude test is per category, not per pattern).
  Load({{4, "zz", "", true}, {5, "a,b", "b", false}});
  CategoryMatch m = finder_.FindCategoryOf("/a/b.htm");
  EXPECT_EQ(m.category_index, -1);
  EXPECT_FALSE(m.acceptable);  // the Acceptable of the last excluded include entry

  m = finder_.FindCategoryOf("/zz/a/b.htm");
  EXPECT_EQ(m.category_index, 4);
  EXPECT_TRUE(m.acceptable);

  m = finder_.FindCategoryOf("/a/c.htm");
  EXPECT_EQ(m.category_index, 5);
}

}  // namespace
}  // namespace orv::merge

#include "shared/tmdm.h"

namespace orv::merge {
namespace {

TEST(FindCategoryLookupList, LoadsTheShippedCategoryList) {
  shared::TMDM lookups(std::string(ORV_SOURCE_DIR) + "/data");
  TfrmFindCategory finder;
  ASSERT_TRUE(finder.LoadCategories(lookups).ok());
  ASSERT_FALSE(finder.include_entries().empty());
  EXPECT_EQ(finder.FindCategoryOf("www.google.com/search").category_index, 1);
  // mail.google. is excluded from the search engines.
  EXPECT_NE(finder.FindCategoryOf("mail.google.com/inbox").category_index, 1);

  shared::TMDM nowhere(std::string(ORV_SOURCE_DIR) + "/no-such-folder");
  EXPECT_FALSE(finder.LoadCategories(nowhere).ok());
  EXPECT_TRUE(finder.include_entries().empty());
}

}  // namespace
}  // namespace orv::merge
