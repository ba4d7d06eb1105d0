// A failure anywhere in the save step (every write and every sync of the database file in turn,
// once or from then on) leaves every statistics table and resume row exactly as before the save,
// or, when the save reports success, exactly as after it.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/agg_test_support.h"
#include "support/fault_vfs.h"

namespace orv::agg::testing {
namespace {

using orv::testing::FaultOp;
using orv::testing::FaultPlan;
using orv::testing::FaultVfs;

std::vector<LineSpec> FirstFile() {
  std::vector<LineSpec> lines;
  for (int i = 0; i < 6; ++i) {
    LineSpec s;
    s.ip = "1.2.3." + std::to_string(i % 3);
    s.minute = i * 7;
    lines.push_back(s);
  }
  return lines;
}

std::vector<LineSpec> SecondFile() {
  std::vector<LineSpec> lines;
  for (int i = 0; i < 8; ++i) {
    LineSpec s;
    s.ip = "1.2." + std::to_string(i % 4) + ".9";
    s.hour = 12;
    s.minute = i * 9;
    s.day = 4 + i % 2;
    lines.push_back(s);
  }
  return lines;
}

AggregatorSet::ResumeWriter Resume(std::int64_t bytes) {
  return [bytes](xbase::Database& db) {
    return db.ExecuteNoValues("INSERT INTO FilesRead (FILENAME, BYTESREAD) VALUES ('ex1.log', " +
                              std::to_string(bytes) + ")");
  };
}

// The tables after the first file only, and after both files, from a run without faults.
void CleanSnapshots(std::string* before, std::string* after) {
  RunFixture f;
  auto set = f.NewSet();
  ASSERT_TRUE(f.Add(*set, FirstFile()).ok());
  ASSERT_TRUE(set->Save(Resume(100)).ok());
  *before = Snapshot(*f.db);
  ASSERT_TRUE(f.Add(*set, SecondFile()).ok());
  ASSERT_TRUE(set->Save(Resume(200)).ok());
  *after = Snapshot(*f.db);
}

// What is on disk after a save, read through a fresh connection without faults (the file must
// pass its integrity check).
std::string SnapshotOnDisk(const std::filesystem::path& folder) {
  auto db = xbase::Database::Open(folder, std::string(shared::kStatisticsFile),
                                  shared::StatisticsCatalogue());
  if (!db.ok()) {
    ADD_FAILURE() << db.status().ToString();
    return {};
  }
  EXPECT_EQ(Query(**db, "PRAGMA integrity_check"), (Rows{{"ok"}}));
  return Snapshot(**db);
}

// A save that failed left the tables as before it, one that reported success as after it.
void ExpectBeforeOrAfter(const std::string& got, const std::string& before,
                         const std::string& after, const Status& saved) {
  EXPECT_TRUE(got == before || got == after) << "mixed state";
  if (saved.ok()) {
    EXPECT_EQ(got, after) << "success reported, save missing";
  }
}

class SaveFaultTest : public ::testing::TestWithParam<std::pair<FaultOp, bool>> {};

TEST_P(SaveFaultTest, TablesAreBeforeOrAfterNeverMixed) {
  std::string before, after;
  CleanSnapshots(&before, &after);
  ASSERT_NE(before, after);
  xbase::DatabaseOptions options;
  options.vfs_name = FaultVfs::Register();
  int faults_seen = 0;
  for (int nth = 1; nth <= 400; ++nth) {
    SCOPED_TRACE("fault at operation " + std::to_string(nth));
    std::string got;
    Status saved;
    int hits = 0;
    std::filesystem::path folder;
    {
      RunFixture f(HashMode::kFolded, options);
      ASSERT_NE(f.db, nullptr);
      auto set = f.NewSet();
      ASSERT_NE(set, nullptr);
      ASSERT_TRUE(f.Add(*set, FirstFile()).ok());
      ASSERT_TRUE(set->Save(Resume(100)).ok());
      ASSERT_TRUE(f.Add(*set, SecondFile()).ok());
      FaultVfs::Arm(FaultPlan{.op = GetParam().first, .nth = nth, .persistent = GetParam().second});
      saved = set->Save(Resume(200));
      hits = FaultVfs::HitsAndDisarm();
      set.reset();
      f.db.reset();
      got = SnapshotOnDisk(f.folder.path());
    }
    ExpectBeforeOrAfter(got, before, after, saved);
    if (hits == 0) {
      EXPECT_TRUE(saved.ok()) << saved.ToString();
      break;
    }
    ++faults_seen;
  }
  EXPECT_GT(faults_seen, 0) << "the save never reached the file layer";
}

// The second file's lines on one day in time order: the complete log's writer thread writes
// them as they come (SecondFile's days alternate, so its early records are taken back).
std::vector<LineSpec> SecondFileInOrder() {
  std::vector<LineSpec> lines;
  for (int i = 0; i < 8; ++i) {
    LineSpec s;
    s.ip = "1.2." + std::to_string(i % 4) + ".9";
    s.hour = 12;
    s.minute = i * 9;
    lines.push_back(s);
  }
  return lines;
}

// The same with the complete log written while the second file's lines are read, the fault
// armed before them: a fault of the writer's appends, of the engine's statements or of the save
// fails the run and leaves the tables as they were.
TEST_P(SaveFaultTest, WithTheCompleteLogWrittenWhileTheLinesAreRead) {
  for (const bool in_order : {false, true}) {
    SCOPED_TRACE(in_order ? "seconds in time order" : "days taking turns");
    const std::vector<LineSpec> second = in_order ? SecondFileInOrder() : SecondFile();
    std::string before, after;
    {
      RunFixture f;
      auto set = f.NewSet();
      ASSERT_TRUE(f.Add(*set, FirstFile()).ok());
      ASSERT_TRUE(set->Save(Resume(100)).ok());
      before = Snapshot(*f.db);
      ASSERT_TRUE(f.Add(*set, second).ok());
      ASSERT_TRUE(set->Save(Resume(200)).ok());
      after = Snapshot(*f.db);
    }
    xbase::DatabaseOptions options;
    options.vfs_name = FaultVfs::Register();
    for (int nth = 1; nth <= 400; ++nth) {
      SCOPED_TRACE("fault at operation " + std::to_string(nth));
      std::string got;
      Status saved;
      int hits = 0;
      {
        RunFixture f(HashMode::kFolded, options);
        ASSERT_NE(f.db, nullptr);
        f.settings.complete_hold_minutes = 0;
        f.settings.complete_handoff_seconds = 1;
        auto set = f.NewSet();
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(f.Add(*set, FirstFile()).ok());
        {
          Status first_save = set->Save(Resume(100));
          ASSERT_TRUE(first_save.ok()) << first_save.ToString();
        }
        FaultVfs::Arm(
            FaultPlan{.op = GetParam().first, .nth = nth, .persistent = GetParam().second});
        saved = f.Add(*set, second);
        if (saved.ok()) saved = set->Save(Resume(200));
        hits = FaultVfs::HitsAndDisarm();
        set.reset();
        f.db.reset();
        got = SnapshotOnDisk(f.folder.path());
      }
      ExpectBeforeOrAfter(got, before, after, saved);
      if (hits == 0) {
        EXPECT_TRUE(saved.ok()) << saved.ToString();
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultTest,
                         ::testing::Values(std::pair{FaultOp::kWrite, false},
                                           std::pair{FaultOp::kWrite, true},
                                           std::pair{FaultOp::kSync, false},
                                           std::pair{FaultOp::kSync, true}),
                         [](const ::testing::TestParamInfo<std::pair<FaultOp, bool>>& p) {
                           return std::string(p.param.first == FaultOp::kWrite ? "write" : "sync") +
                                  (p.param.second ? "_persistent" : "_once");
                         });

}  // namespace
}  // namespace orv::agg::testing
