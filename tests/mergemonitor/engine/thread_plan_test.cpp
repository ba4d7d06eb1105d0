/*
 * Checks how a number of allowed threads is shared out among the helpers of a merge. One test
 * compares chosen plans field by field; the other walks the settings from 1 to 64 and checks the
 * total, the limits and that the worker and later-stage counts never shrink.
 */
#include "mergemonitor/engine/thread_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace orv::merge {
namespace {

// A later_groups of 0 means there is no later stage, which also leaves the cataloguer without a
// thread.
struct PlanCase {
  int threads;
  int later_groups;
  ThreadPlan expected;
};

TEST(ThreadPlan, EachThreadAboveTheFirstGoesToTheNextHelperInTurn) {
  // The total includes the engine's own thread. For 8 threads and 5 groups that is 1, plus reader,
  // writer, preparer and cataloguer, plus 2 workers and 1 later stage.
  const PlanCase cases[] = {
      {1, 5, {}},
      {2, 5, {.reader = true}},
      {3, 5, {.reader = true, .complete_writer = true}},
      {4, 5, {.reader = true, .complete_writer = true, .preparer = true}},
      {5, 5, {.reader = true, .complete_writer = true, .preparer = true, .parse_workers = 1}},
      {6, 5, {true, true, true, 1, 1}},
      // The file catalogue's thread once the later stage has its first.
      {7, 5, {true, true, true, 1, 1, true}},
      {8, 5, {true, true, true, 2, 1, true}},
      {11, 5, {true, true, true, 3, 3, true}},
      {13, 5, {true, true, true, 4, 4, true}},
      {14, 5, {true, true, true, 4, 5, true}},
      {64, 5, {true, true, true, 4, 5, true}},
      // No later stage (an interactive profile): the workers only, the file catalogue on the
      // engine's thread.
      {6, 0, {true, true, true, 2, 0}},
      {64, 0, {true, true, true, 4, 0}},
      // A later stage of two groups: the workers go on once the stage has its threads.
      {10, 2, {true, true, true, 3, 2, true}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.later_groups) +
                 " groups");
    const ThreadPlan plan = PlanMergeThreads(c.threads, c.later_groups);
    EXPECT_EQ(plan.reader, c.expected.reader);
    EXPECT_EQ(plan.complete_writer, c.expected.complete_writer);
    EXPECT_EQ(plan.preparer, c.expected.preparer);
    EXPECT_EQ(plan.cataloguer, c.expected.cataloguer);
    EXPECT_EQ(plan.parse_workers, c.expected.parse_workers);
    EXPECT_EQ(plan.later_stages, c.expected.later_stages);
  }
}

TEST(ThreadPlan, NeverMoreThreadsThanTheSettingAndNoHelperLostAsItGrows) {
  for (const int groups : {0, 1, 5}) {
    // The 4 stands for the engine's thread, reader, writer and preparer. With 5 groups the ceiling
    // is 4 + 1 + 4 + 5 = 14; with none it is 8.
    const int most = 4 + (groups > 0 ? 1 : 0) + kMostParseWorkers + groups;
    // Starts again for each group count, since plans for different counts cannot be compared.
    ThreadPlan before;
    for (int threads = 1; threads <= 64; ++threads) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(groups) + " groups");
      const ThreadPlan plan = PlanMergeThreads(threads, groups);
      // Below the ceiling no allowed thread is left unused.
      EXPECT_EQ(plan.Threads(), std::min(threads, most));
      EXPECT_GE(plan.parse_workers, before.parse_workers);
      EXPECT_GE(plan.later_stages, before.later_stages);
      EXPECT_LE(plan.later_stages, groups);
      before = plan;
    }
  }
}

}  // namespace
}  // namespace orv::merge
