// AgentMemo: an agent is tested once, its answer kept; a memo full of agents starts again rather
// than growing without end.

#include "mergemonitor/aggregators/agent_memo.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::agg {
namespace {

TEST(AgentMemo, EachAgentIsTestedOnceUntilTheMemoIsFull) {
  int tests = 0;
  const auto length = [&tests](std::string_view agent) {
    ++tests;
    return agent.size();
  };
  AgentMemo<std::size_t> memo;
  EXPECT_EQ(memo.Get("Mozilla/5.0", length), 11U);
  EXPECT_EQ(memo.Get("curl/8.0", length), 8U);
  EXPECT_EQ(memo.Get(std::string("Mozilla/5.0"), length), 11U);
  EXPECT_EQ(tests, 2);

  for (std::size_t i = 0; i < AgentMemo<std::size_t>::kMaxAgents; ++i)
    memo.Get("agent " + std::to_string(i), length);
  tests = 0;
  // The memo was emptied on the way: the first agents are tested again, then kept again.
  EXPECT_EQ(memo.Get("Mozilla/5.0", length), 11U);
  EXPECT_EQ(memo.Get("Mozilla/5.0", length), 11U);
  EXPECT_EQ(tests, 1);
}

}  // namespace
}  // namespace orv::agg
