// A write, sync or truncate that fails inside a transaction leaves the table exactly as it was
// before the transaction; a reported success always comes with the whole change.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/xbase/table.h"
#include "platform/xbase/test_tables.h"
#include "support/fault_vfs.h"

namespace orv::xbase {
namespace {

using orv::testing::FaultOp;
using orv::testing::FaultPlan;
using orv::testing::FaultVfs;
using testing::TempFolder;
using testing::TestCatalogue;

// Every visible and deleted row of Days as text, in record order.
std::vector<std::string> Snapshot(const std::filesystem::path& folder) {
  std::vector<std::string> rows;
  auto db = Database::Open(folder, "t.db", TestCatalogue());
  EXPECT_TRUE(db.ok()) << db.status().ToString();
  if (!db.ok()) return rows;
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2((*db)->handle(), "PRAGMA integrity_check", -1, &st, nullptr),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  EXPECT_EQ(sqlite3_prepare_v2(
                (*db)->handle(),
                "SELECT rowid || '|' || DDATE || '|' || PAGE || '|' || HITS || '|' || _DELETED "
                "FROM Days ORDER BY rowid",
                -1, &st, nullptr),
            SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW)
    rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return rows;
}

// The change under test: adds to some rows, appends new ones, deletes one, in one transaction.
Status Change(Database& db) {
  auto t = Table::Open(db, "Days");
  if (!t.ok()) return t.status();
  Table& days = **t;
  ORV_RETURN_IF_ERROR(db.Begin());
  Status s = [&]() -> Status {
    ORV_RETURN_IF_ERROR(days.SelectTag("DDATE"));
    for (int i = 0; i < 300; ++i) {
      const std::string page = "/page" + std::to_string(i % 200);
      auto found = days.Seek({"45000", page});
      if (!found.ok()) return found.status();
      if (*found) {
        ORV_RETURN_IF_ERROR(days.Edit());
        ORV_RETURN_IF_ERROR(days.SetDouble("HITS", days.GetDouble("HITS") + 1));
      } else {
        ORV_RETURN_IF_ERROR(days.Append());
        ORV_RETURN_IF_ERROR(days.SetString("DDATE", "45000"));
        ORV_RETURN_IF_ERROR(days.SetString("PAGE", page + std::string(200, 'x')));
        ORV_RETURN_IF_ERROR(days.SetDouble("HITS", 1));
      }
      ORV_RETURN_IF_ERROR(days.Post());
    }
    ORV_RETURN_IF_ERROR(days.First());
    return days.Delete();
  }();
  if (!s.ok()) {
    db.Rollback().IgnoreOnPurpose();  // the first failure is the one to report
    return s;
  }
  s = db.Commit();
  if (Status c = days.Close(); s.ok()) s = c;
  return s;
}

class FaultTest : public ::testing::TestWithParam<std::pair<FaultOp, bool>> {};

TEST_P(FaultTest, InterruptedTransactionLeavesTablesAsBefore) {
  const auto [op, persistent] = GetParam();
  const char* vfs = FaultVfs::Register();
  TempFolder dir;
  {  // the state before: a few rows
    auto db = Database::Open(dir.path(), "t.db", TestCatalogue());
    ASSERT_TRUE(db.ok());
    auto t = Table::Open(**db, "Days");
    ASSERT_TRUE(t.ok());
    for (int i = 0; i < 10; ++i) {
      ORV_ASSERT_OK((*t)->Append());
      ORV_ASSERT_OK((*t)->SetString("DDATE", "45000"));
      ORV_ASSERT_OK((*t)->SetString("PAGE", "/page" + std::to_string(i)));
      ORV_ASSERT_OK((*t)->SetDouble("HITS", 5));
      ORV_ASSERT_OK((*t)->Post());
    }
  }
  const std::vector<std::string> before = Snapshot(dir.path());
  const std::filesystem::path pristine = dir.path() / "pristine";
  std::filesystem::create_directory(pristine);
  std::filesystem::copy_file(dir.path() / "t.db", pristine / "t.db");
  std::vector<std::string> after;
  {  // the state after, from an undisturbed run on a copy
    TempFolder clean;
    std::filesystem::copy_file(pristine / "t.db", clean.path() / "t.db");
    auto db = Database::Open(clean.path(), "t.db", TestCatalogue());
    ASSERT_TRUE(db.ok());
    ORV_ASSERT_OK(Change(**db));
    db->reset();
    after = Snapshot(clean.path());
  }
  ASSERT_NE(before, after);

  int faults_seen = 0;
  for (int nth = 1; nth < 500; ++nth) {
    SCOPED_TRACE("fault at operation " + std::to_string(nth));
    for (const char* f : {"t.db", "t.db-wal", "t.db-shm"}) std::filesystem::remove(dir.path() / f);
    std::filesystem::copy_file(pristine / "t.db", dir.path() / "t.db");
    Status result;
    int hits = 0;
    {
      DatabaseOptions o;
      o.vfs_name = vfs;
      auto db = Database::Open(dir.path(), "t.db", TestCatalogue(), o);
      ASSERT_TRUE(db.ok()) << db.status().ToString();
      FaultVfs::Arm(FaultPlan{.op = op, .nth = nth, .persistent = persistent});
      result = Change(**db);
      hits = FaultVfs::HitsAndDisarm();
    }
    const std::vector<std::string> got = Snapshot(dir.path());
    EXPECT_TRUE(got == before || got == after) << "a mixed state";
    if (result.ok()) {
      EXPECT_EQ(got, after) << "success reported, change missing";
    } else {
      EXPECT_EQ(got, before) << "failure reported, change kept: " << result.ToString();
    }
    if (hits == 0) {
      EXPECT_TRUE(result.ok()) << result.ToString();
      break;
    }
    ++faults_seen;
  }
  RecordProperty("faults_injected", faults_seen);
  EXPECT_GT(faults_seen, 0) << "the fault layer never saw the operation";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(std::pair{FaultOp::kWrite, false}, std::pair{FaultOp::kWrite, true},
                      std::pair{FaultOp::kSync, false}, std::pair{FaultOp::kSync, true}),
    [](const ::testing::TestParamInfo<std::pair<FaultOp, bool>>& param_info) {
      return std::string(param_info.param.first == FaultOp::kWrite ? "Write" : "Sync") +
             (param_info.param.second ? "Persistent" : "Transient");
    });

}  // namespace
}  // namespace orv::xbase
