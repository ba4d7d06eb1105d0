// The query texts a report request builds from its own values: every outside value read back as
// a day number, a whole number or a column of a fixed list, or refused.

#include "shared/query_texts.h"

#include <gtest/gtest.h>

namespace orv::shared {
namespace {

TEST(QueryTexts, DateFilterOfDatesAndRanges) {
  const std::pair<const char*, const char*> cases[] = {
      {"03-05-2024", "(((DDate >= \"45356\") .and. (DDate <= \"45356\")))"},
      {" 03-01-2024-03-05-2024 ; 12-31-2023 ;",
       "(((DDate >= \"45352\") .and. (DDate <= \"45356\")) .or. ((DDate >= \"45291\") .and. "
       "(DDate <= \"45291\")))"},
      {"02-29-2024", "(((DDate >= \"45351\") .and. (DDate <= \"45351\")))"},
  };
  for (const auto& [list, condition] : cases) {
    auto got = BuildDateFilter(list);
    ASSERT_TRUE(got.ok()) << list << ": " << got.status().ToString();
    EXPECT_EQ(*got, condition) << list;
  }
  const char* refused[] = {
      "",           ";",          "03-05-2024\" or 1=1",   "02-30-2024",        "2024-03-05-1",
      "03-05-24-1", "03/05/2024", "03-05-2024-03-01-2024", "3-5-2024); delete", "-3-05-2024",
  };
  for (const char* list : refused) {
    auto got = BuildDateFilter(list);
    EXPECT_EQ(got.status().code(), Code::kRefused) << list;
  }
}

TEST(QueryTexts, SettingLineGivesSevenTypedValues) {
  auto line = SplitSettingLine("Query1=/shop/cart.asp,2,Colour,4, Size ,-1,");
  ASSERT_TRUE(line.ok()) << line.status().ToString();
  EXPECT_EQ(line->v1, "/shop/cart.asp");
  EXPECT_EQ(line->v2, 2);
  EXPECT_EQ(line->v3, "Colour");
  EXPECT_EQ(line->v4, 4);
  EXPECT_EQ(line->v5, " Size ");
  EXPECT_EQ(line->v6, -1);
  EXPECT_EQ(line->v7, "");
  for (const char* bad : {"/shop/cart.asp,2,a,4,b,-1,c", "Q=/a,2,a,4,b,-1", "Q=/a,2,a,4,b,-1,c,d",
                          "Q=/a,two,a,4,b,-1,c", "Q=/a,2,a,4.5,b,-1,c", "Q=/a,2,a,4,b,1 or 1,c"})
    EXPECT_EQ(SplitSettingLine(bad).status().code(), Code::kRefused) << bad;
}

TEST(QueryTexts, FileStatQueryOfOnePage) {
  auto q = BuildFileStatQuery(" /shop/cart.asp ", {2, 4, -1});
  ASSERT_TRUE(q.ok()) << q.status().ToString();
  EXPECT_EQ(q->columns, "filnames.filename,filnames.param2,filnames.param4");
  EXPECT_EQ(q->group, q->columns);
  EXPECT_EQ(q->condition, "filnames.filename == \"/shop/cart.asp\"");
  auto none = BuildFileStatQuery("/a.asp", {-1, -1, -1});
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none->columns, "filnames.filename");

  const std::pair<const char*, std::array<std::int64_t, 3>> refused[] = {
      {"", {1, -1, -1}},
      {"/a\" or \"1\"=\"1", {1, -1, -1}},
      {"/a;filename", {1, -1, -1}},
      {"/a.asp", {0, -1, -1}},
      {"/a.asp", {6, -1, -1}},
      {"/a.asp", {2, 2, -1}},
  };
  for (const auto& [page, params] : refused)
    EXPECT_EQ(BuildFileStatQuery(page, params).status().code(), Code::kRefused) << page;
}

}  // namespace
}  // namespace orv::shared
