// The common shape as an aggregator of the catalogue would use it: a row naming its keys, sums,
// on-append and every-flush fields, a small class that builds the key and keeps its extras.

#include "mergemonitor/aggregators/sum_aggregator.h"

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/agg_test_support.h"

namespace orv::agg::testing {
namespace {

// The part of a record that is replaced rather than summed. Each hook numbers its slots from 0
// within its own list of the row: out[0] is FILETYPE in OnAppend and EXITPAGE in Always, so the
// order here must follow on_append and always.
struct FileExtra {
  FixedText<10> file_type;
  std::int64_t exits;
  void OnAppend(FlushValue* out) const { out[0] = FlushValue::Text(file_type.view()); }
  void Always(FlushValue* out) const { out[0] = FlushValue::Int(exits); }
};

constexpr AggregatorDef kFileStatRow = {
    .id = AggId::kFilStat,
    .name = "TestFileStat",
    .table = "FileStat",
    .tag = "FILESTAT",
    .keys = {{"DDATE", 5}, {"MYINDEX", 10}},
    .sums = {{"HITS"}, {"PAGEVIEWS"}, {"CLIENTS"}, {"NKB", SumKind::kFloat}},
    .on_append = {"FILETYPE"},
    .always = {"EXITPAGE"},
    .make = nullptr,
};

class TestFileStat final : public SumAggregatorWith<FileExtra> {
 public:
  using SumAggregatorWith::SumAggregatorWith;
  // Folds one line into the record of its day and index. The key parts go in with the widths and
  // in the order of the row's keys.
  void Line(std::string_view day, std::string_view index, std::string_view type, std::int64_t bytes,
            std::int64_t exits) {
    KeyBuilder kb;
    kb.Add(day, def_.keys[0].width).Add(index, def_.keys[1].width);
    // Matched to the row's sums by position alone: HITS, PAGEVIEWS, CLIENTS, NKB. Reordering
    // either list would add amounts to the wrong column.
    const std::int64_t deltas[] = {1, 1, 0, bytes};
    Rec& r = Add(kb.view(), deltas);
    // Assigned on every call, so the last line of a key wins: exits of 1 and then 2 leave 2, not
    // 3.
    r.extra.file_type.Set(type);
    r.extra.exits = exits;
  }
};

TEST(SumAggregatorTest, SumsExtrasOnAppendAndEveryFlush) {
  RunFixture f;
  ASSERT_TRUE(f.db->EnsureAllTables().ok());
  TestFileStat agg(kFileStatRow, RunContext{f.db.get(), &f.settings, &f.state, nullptr});
  agg.Line("45355", "         1", ".htm", 100, 1);
  agg.Line("45355", "         1", ".html", 50, 2);  // same key: extras of the later line
  agg.Line("45355", "         2", ".gif", 10, 0);
  ORV_ASSERT_OK(f.db->Begin());
  ORV_ASSERT_OK(agg.FlushToTable());
  ORV_ASSERT_OK(f.db->Commit());
  // The flush leaves no records behind, so the next batch carries only its own amounts and the
  // stored row has to be added to: HITS 2 + 1 = 3, NKB 150 + 5 = 155.
  EXPECT_EQ(agg.size(), 0u);
  EXPECT_EQ(f.Q("SELECT DDATE, MYINDEX, FILETYPE, HITS, PAGEVIEWS, NKB, EXITPAGE FROM FileStat "
                "ORDER BY rowid"),
            (Rows{{"45355", "         1", ".html", "2", "2", "150.0", "2"},
                  {"45355", "         2", ".gif", "1", "1", "10.0", "0"}}));
  agg.Line("45355", "         1", ".php", 5, 7);
  ORV_ASSERT_OK(f.db->Begin());
  ORV_ASSERT_OK(agg.FlushToTable());
  ORV_ASSERT_OK(f.db->Commit());
  EXPECT_EQ(f.Q("SELECT FILETYPE, HITS, NKB, EXITPAGE FROM FileStat WHERE MYINDEX = '         1'"),
            (Rows{{".html", "3", "155.0", "7"}}))
      << "on-append fields stay, every-flush fields are replaced, sums add up";
}

}  // namespace
}  // namespace orv::agg::testing
