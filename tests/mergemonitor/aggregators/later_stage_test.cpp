// The aggregators' later stage (AggregatorSet::SetLaterStage): a failure of one of its steps is
// the run's one failure, as on one stage. The lines after it are refused with it and the save
// does not commit; when no line comes after it, the end of the stage returns it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mergemonitor/aggregators/agg_test_support.h"

namespace orv::agg::testing {
namespace {

struct Case {
  const char* name;
  bool later_stage;
  bool line_after;  // one more line after the failing one
};

TEST(LaterStage, AFailureOfItsStepsIsTheRunsFailureAsOnOneStage) {
  const Case cases[] = {{"one stage", false, true},
                        {"later stage, a line after the failure", true, true},
                        {"later stage, the failure at the last line", true, false}};
  int failing_line_one_stage = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture f;
    // The complete log hands its seconds to its early writer once they are a minute old; with
    // its table gone, the first hand-off fails.
    f.settings.complete_early_write = true;
    f.settings.complete_hold_minutes = 1;
    f.settings.complete_handoff_seconds = 2;
    auto set = f.NewSet();
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(f.db->ExecuteNoValues("DROP TABLE \"Complete\"").ok());
    ASSERT_TRUE(set->BeginLines().ok());
    set->SetLaterStage(c.later_stage);
    merge::TMyInfo line;
    int failing_line = -1;
    Status failure;
    for (int i = 0; i < 60 && failing_line < 0; ++i) {
      LineSpec s;
      s.minute = i / 6;
      s.second = i % 6 * 10;
      FillLine(s, line);
      failure = set->AddLine(line, nullptr);
      if (failure.ok() && c.later_stage) failure = set->FinishLine(line);
      if (!failure.ok()) failing_line = i;
    }
    ASSERT_GE(failing_line, 0) << "no step failed";
    EXPECT_NE(failure.message().find("Complete"), std::string::npos) << failure.ToString();
    if (!c.later_stage) failing_line_one_stage = failing_line;
    EXPECT_EQ(failing_line, failing_line_one_stage);  // the same line fails
    if (c.line_after) {
      LineSpec s;
      s.hour = 11;
      FillLine(s, line);
      const Status after = set->AddLine(line, nullptr);
      EXPECT_EQ(after.message(), failure.message());
      EXPECT_TRUE(set->EndLines().ok());  // taken up by that line
    } else {
      EXPECT_EQ(set->EndLines().message(), failure.message());
    }
    EXPECT_EQ(set->Save(nullptr).message(), failure.message());
    EXPECT_EQ(f.Q("SELECT count(*) FROM IP"), (Rows{{"0"}}));
  }
}

}  // namespace
}  // namespace orv::agg::testing
