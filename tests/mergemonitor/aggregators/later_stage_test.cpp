// The aggregators' later stage (AggregatorSet::SetLaterStage): its steps run no statement on the
// run's connection, which only the engine's thread may use; a failure of one of its steps is the
// run's one failure, as on one stage. The lines after it are refused with it and the save does
// not commit; when no line comes after it, the end of the stage returns it. The file catalogue
// apart (on a thread of its own before the lines are counted) stores what one stage stores, and
// stays on the engine's thread where its stored keys are sought key by key.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mergemonitor/aggregators/agg_test_support.h"
#include "mergemonitor/aggregators/statement_trace.h"
#include "mergemonitor/aggregators/tfrmcomplete.h"

namespace orv::agg::testing {
namespace {

TEST(LaterStage, ItsStepsRunNoStatementOnTheRunsConnection) {
  // One later stage, and the chain of one thread for each group.
  for (const int stages : {1, LaterStageGroups()}) {
    SCOPED_TRACE(std::to_string(stages) + " later stages");
    RunFixture f;
    // Half an hour of lines of a few clients, the seconds handed to the complete log's early
    // writer once a minute old: the writer starts in the later stage.
    f.HandSecondsEarly();
    auto set = f.NewSet();
    ASSERT_NE(set, nullptr);
    const auto* complete = set->Get<TfrmComplete>(AggId::kComplete);
    ASSERT_NE(complete, nullptr);
    ASSERT_TRUE(set->BeginLines().ok());
    set->SetLaterStage(stages);
    ASSERT_EQ(set->later_stages(), stages);
    std::set<std::thread::id> later_threads;
    {
      StatementTrace trace(*f.db);
      std::vector<merge::TMyInfo> lines(50);
      for (int part = 0; part < 6; ++part) {
        for (int i = 0; i < 50; ++i) {
          const int t = (part * 50 + i) * 6;
          LineSpec s;
          s.ip = "10.0.0." + std::to_string(i % 7);
          s.minute = t / 60;
          s.second = t % 60;
          s.url = "/page" + std::to_string(i % 5) + ".htm";
          FillLine(s, lines[i]);
          ASSERT_TRUE(set->AddLine(lines[i], nullptr).ok());
        }
        // Each stage of the chain on a thread of its own, after the one before it.
        for (int stage = 0; stage < stages; ++stage) {
          std::thread later([&set, &lines, stage] {
            for (merge::TMyInfo& line : lines) EXPECT_TRUE(set->FinishLine(stage, line).ok());
          });
          later_threads.insert(later.get_id());
          later.join();
        }
      }
      for (int i = 0; i < 200 && complete->records_written_early() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_GT(complete->records_written_early(), 0) << "the early writer never started";
      EXPECT_EQ(trace.From(later_threads), std::vector<std::string>());
    }
    EXPECT_TRUE(set->EndLines().ok());
    EXPECT_TRUE(set->Save(nullptr).ok());
    EXPECT_EQ(f.Q("SELECT count(*) FROM IP WHERE HITS > 0"), (Rows{{"7"}}));
    // The visitor ring counted in the later stage: the seven clients' visits.
    EXPECT_EQ(f.Q("SELECT count(*) FROM VisLast200"), (Rows{{"7"}}));
  }
}

// Lines of `users` on `day`, an hour apart (each opens a visit), with three agents in turn.
std::vector<merge::TMyInfo> UserLines(int day, const std::vector<std::string>& users) {
  const char* agents[] = {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) Firefox/120.0",
                          "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15) Safari/605.1",
                          "Mozilla/5.0 (X11; Linux x86_64) Firefox/115.0"};
  std::vector<merge::TMyInfo> lines(users.size());
  for (std::size_t i = 0; i < users.size(); ++i) {
    LineSpec s;
    s.day = day;
    s.hour = static_cast<int>(i);
    s.ip = "10.0.0." + std::to_string(i % 3);
    s.url = "/p" + std::to_string(i % 4) + ".htm";
    s.agent = agents[(i + static_cast<std::size_t>(day)) % 3];
    FillLine(s, lines[i]);
    lines[i].AuthUser.assign(users[i]);
  }
  return lines;
}

// The browsers, platforms and users count in the later stage; the stored keys of a day they need
// are read at their steps' places on the engine's thread, so a merge into stored days stores what
// one stage stores and the later stage runs no statement. The browser of a line is found where the
// line is prepared (on a thread of its own, before the line is counted) or, for a line not
// prepared, at the detection step: the same tables either way.
TEST(LaterStage, TheStoredKeysOfEveryDayAreReadOnTheEnginesThread) {
  std::string one_stage;
  // One stage; the later stage on one thread; a chain of a thread for each of its groups; each
  // with the lines prepared on a thread of their own first, and without.
  struct Shape {
    int stages;
    bool prepared;
  };
  for (const Shape shape : {Shape{0, false}, Shape{0, true}, Shape{1, false}, Shape{1, true},
                            Shape{LaterStageGroups(), false}, Shape{LaterStageGroups(), true}}) {
    const int stages = shape.stages;
    SCOPED_TRACE(std::to_string(stages) + " later-stage threads" +
                 (shape.prepared ? ", lines prepared" : ""));
    const bool later = stages > 0 || shape.prepared;
    RunFixture f;
    {
      auto set = f.NewSet();
      ASSERT_NE(set, nullptr);
      for (const int day : {3, 4})
        for (merge::TMyInfo& line : UserLines(day, {"carol", "alice", "bob"}))
          ORV_ASSERT_OK(set->AddLine(line, nullptr));
      ORV_ASSERT_OK(set->Save(nullptr));
    }
    auto set = f.NewSet();
    ASSERT_NE(set, nullptr);
    ORV_ASSERT_OK(set->BeginLines());
    set->SetLaterStage(stages);
    std::set<std::thread::id> later_threads;
    {
      StatementTrace trace(*f.db);
      // The older stored day, the newest, a new one.
      for (const int day : {3, 4, 5}) {
        std::vector<merge::TMyInfo> lines = UserLines(day, {"dan", "alice", "Dan", "eve", "bob"});
        if (shape.prepared) {
          std::thread preparer([&set, &lines] {
            for (merge::TMyInfo& line : lines) set->PrepareLine(line, true);
          });
          preparer.join();
        }
        for (merge::TMyInfo& line : lines) ORV_ASSERT_OK(set->AddLine(line, nullptr));
        for (int stage = 0; stage < stages; ++stage) {
          std::thread finisher([&set, &lines, stage] {
            for (merge::TMyInfo& line : lines) EXPECT_TRUE(set->FinishLine(stage, line).ok());
          });
          later_threads.insert(finisher.get_id());
          finisher.join();
        }
      }
      EXPECT_EQ(trace.From(later_threads), std::vector<std::string>());
    }
    ORV_ASSERT_OK(set->EndLines());
    ORV_ASSERT_OK(set->Save(nullptr));
    EXPECT_EQ(f.Q("SELECT count(*) FROM AuthUser"), (Rows{{"14"}}));
    EXPECT_EQ(f.Q("SELECT count(DISTINCT PLATFORM) FROM Platform"), (Rows{{"3"}}));
    EXPECT_EQ(f.Q("SELECT count(DISTINCT BROWSER) FROM Browser"), (Rows{{"3"}}));
    if (!later) {
      one_stage = Snapshot(*f.db);
    } else {
      EXPECT_EQ(Snapshot(*f.db), one_stage);
    }
  }
}

// The engine's side of a line (TfrmBreakdown::CountCheckedLine): the breakdown's traffic source
// and phrase of the line, then the line counted (an error line: AddErrorLine).
Status CountAsTheEngineDoes(AggregatorSet& set, BreakdownState& state, merge::TMyInfo& line) {
  state.TakeLine(line);
  return line.StatusCode >= 400 ? set.AddErrorLine(line) : set.AddLine(line, nullptr);
}

// Lines of a few clients and files on `day`: search phrases in their queries (one whose blanks
// the search phrases' step makes fewer again: five in a row), failed requests among them.
std::vector<merge::TMyInfo> CatalogueLines(int day) {
  const char* queries[] = {"", "q=blue+shoes", "q=blue+++++suede+shoes", "", "q=Red+Hats", "id=7"};
  std::vector<merge::TMyInfo> lines(48);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    LineSpec s;
    s.day = day;
    s.hour = static_cast<int>(i / 6);
    s.minute = static_cast<int>(i % 6) * 7;
    s.ip = "10.0.0." + std::to_string(i % 5);
    s.url = "/d" + std::to_string(day % 2) + "/p" + std::to_string(i % 9) + ".htm";
    s.status = i % 11 == 4 ? 404 : 200;
    FillLine(s, lines[i]);
    lines[i].QueryParams = queries[i % std::size(queries)];
  }
  return lines;
}

TEST(LaterStage, TheFileCatalogueApartStoresWhatOneStageStores) {
  enum class Stored : std::uint8_t { kFew, kSoughtKeyByKey, kTableGone };
  struct CatalogueCase {
    const char* name;
    Stored stored;
    bool apart_asked;  // the lines prepared and catalogued on threads of their own
    bool later_stage;
    bool apart;  // the catalogue is apart
  };
  const CatalogueCase cases[] = {
      {"one stage", Stored::kFew, false, false, false},
      {"apart", Stored::kFew, true, false, true},
      {"apart, with the later stage", Stored::kFew, true, true, true},
      {"one stage, the stored files sought key by key", Stored::kSoughtKeyByKey, false, false,
       false},
      {"apart asked, the stored files sought key by key", Stored::kSoughtKeyByKey, true, true,
       false},
      {"one stage, the catalogue's table gone", Stored::kTableGone, false, false, false},
      {"apart, the catalogue's table gone", Stored::kTableGone, true, false, true},
      {"apart with the later stage, the catalogue's table gone", Stored::kTableGone, true, true,
       true}};
  std::string one_stage;
  int failing_line_one_stage = -1;
  std::string failure_one_stage;
  for (const CatalogueCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture f;
    {
      auto set = f.NewSet();
      ASSERT_NE(set, nullptr);
      ORV_ASSERT_OK(set->BeginLines());
      for (merge::TMyInfo& line : CatalogueLines(3))
        ORV_ASSERT_OK(CountAsTheEngineDoes(*set, f.state, line));
      ORV_ASSERT_OK(set->Save(nullptr));
    }
    // A stored record far behind: the table counts as large, its keys sought one by one.
    if (c.stored == Stored::kSoughtKeyByKey)
      ORV_ASSERT_OK(f.db->ExecuteNoValues(
          "INSERT INTO FilNames (rowid, FILENAME, MYINDEX) VALUES (70000, '/old.htm', '99')"));
    auto set = f.NewSet();
    ASSERT_NE(set, nullptr);
    if (c.stored == Stored::kTableGone)
      ORV_ASSERT_OK(f.db->ExecuteNoValues("DROP TABLE \"FilNames\""));
    ORV_ASSERT_OK(set->BeginLines());
    set->SetLaterStage(c.later_stage ? 1 : 0);
    set->SetCatalogueApart(c.apart_asked);
    EXPECT_EQ(set->catalogue_apart(), c.apart);
    int failing_line = -1;
    Status failure;
    std::set<std::thread::id> apart_threads;
    {
      StatementTrace trace(*f.db);
      // The stored day, a new one.
      for (const int day : {3, 4}) {
        std::vector<merge::TMyInfo> lines = CatalogueLines(day);
        if (c.apart_asked) {
          std::thread preparer([&set, &lines] {
            for (merge::TMyInfo& line : lines) set->PrepareLine(line, line.StatusCode < 400);
          });
          apart_threads.insert(preparer.get_id());
          preparer.join();
          std::thread cataloguer([&set, &lines] {
            for (merge::TMyInfo& line : lines) set->CatalogueLine(line, line.StatusCode < 400);
          });
          apart_threads.insert(cataloguer.get_id());
          cataloguer.join();
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
          const Status s = CountAsTheEngineDoes(*set, f.state, lines[i]);
          if (!s.ok() && failing_line < 0) {
            failing_line = day * 100 + static_cast<int>(i);
            failure = s;
          }
        }
        if (c.later_stage) {
          std::thread finisher([&set, &lines] {
            for (merge::TMyInfo& line : lines) set->FinishLine(0, line).IgnoreOnPurpose();
          });
          apart_threads.insert(finisher.get_id());
          finisher.join();
        }
      }
      EXPECT_EQ(trace.From(apart_threads), std::vector<std::string>());
    }
    const Status ended = set->EndLines();
    EXPECT_FALSE(set->catalogue_apart());
    if (c.stored == Stored::kTableGone) {
      // The same line fails with the same failure; nothing is saved.
      ASSERT_GE(failing_line, 0) << "no line failed";
      EXPECT_TRUE(ended.ok()) << ended.ToString();  // the line took it up
      // Without the statistics file's own name, which is another in each case.
      const std::string message = failure.message().substr(failure.message().find(": "));
      if (!c.apart_asked) {
        failing_line_one_stage = failing_line;
        failure_one_stage = message;
      } else {
        EXPECT_EQ(failing_line, failing_line_one_stage);
        EXPECT_EQ(message, failure_one_stage);
      }
      EXPECT_EQ(set->Save(nullptr).message(), failure.message());
      continue;
    }
    EXPECT_EQ(failing_line, -1) << failure.ToString();
    ORV_ASSERT_OK(ended);
    ORV_ASSERT_OK(set->Save(nullptr));
    EXPECT_EQ(f.Q("SELECT count(*) FROM srcphrases"), (Rows{{"5"}}));
    if (!c.apart_asked) {
      one_stage = Snapshot(*f.db);
    } else {
      EXPECT_EQ(Snapshot(*f.db), one_stage);
    }
  }
}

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
    f.HandSecondsEarly();
    auto set = f.NewSet();
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(f.db->ExecuteNoValues("DROP TABLE \"Complete\"").ok());
    ASSERT_TRUE(set->BeginLines().ok());
    set->SetLaterStage(c.later_stage ? 1 : 0);
    merge::TMyInfo line;
    int failing_line = -1;
    Status failure;
    for (int i = 0; i < 60 && failing_line < 0; ++i) {
      LineSpec s;
      s.minute = i / 6;
      s.second = i % 6 * 10;
      FillLine(s, line);
      failure = set->AddLine(line, nullptr);
      if (failure.ok() && c.later_stage) failure = set->FinishLine(0, line);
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
