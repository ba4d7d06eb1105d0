// The per-line work of the whole aggregator set allocates nothing once the keys of the lines are
// known: lines of visits with search referrers, queries, phrases, browsers and platforms, sent
// again after every key has been seen.

#include <gtest/gtest.h>

#include <vector>

#include "mergemonitor/aggregators/agg_test_support.h"
#include "support/alloc_counter.h"

namespace orv::agg::testing {
namespace {

std::vector<LineSpec> Lines(int day) {
  std::vector<LineSpec> lines;
  const char* agents[] = {
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36",
      "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)",
      "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)"};
  for (int c = 0; c < 30; ++c) {
    for (int p = 0; p < 4; ++p) {
      LineSpec s;
      s.ip = "10.1.0." + std::to_string(c + 1);
      s.day = day;
      s.hour = 8 + p;  // every line a visit of its own: all the visit statistics run
      s.minute = c;
      s.url = "/dir" + std::to_string(p) + "/page" + std::to_string(c % 5) + ".htm";
      s.agent = agents[c % 3];
      lines.push_back(s);
    }
  }
  return lines;
}

TEST(HotPathAllocationTest, KnownKeysAllocateNothing) {
  RunFixture f;
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  const std::vector<LineSpec> lines = Lines(4);
  auto add_all = [&] {
    for (const LineSpec& s : lines) {
      FillLine(s, f.line);
      f.line.Referer = "http://www.google.com/search?hl=en&q=blue+widgets";
      f.line.QueryParams = "id=7&hl=en&q=blue+widgets";
      ASSERT_TRUE(set->AddLine(f.line, nullptr).ok());
    }
  };
  add_all();  // every key is new: records and table look-ups
  add_all();  // once more: every buffer has reached its size
  const long before = orv::test::AllocationCount();
  add_all();
  EXPECT_EQ(orv::test::AllocationCount(), before);
  ORV_ASSERT_OK(set->Save(nullptr));
}

}  // namespace
}  // namespace orv::agg::testing
