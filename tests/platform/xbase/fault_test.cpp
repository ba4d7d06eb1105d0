// A write, sync or truncate that fails inside a transaction leaves the table exactly as it was
// before the transaction; a reported success always comes with the whole change.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <memory>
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
  // The open names no VFS, so this check runs through SQLite's default one and no injected fault
  // can reach it. On a failed open the failure is recorded and an empty list comes back.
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
  // Reading the table with plain SQL, not through a Table, keeps rows marked deleted in the list.
  // The order by rowid lets two snapshots be compared position by position.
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
  // Opening the table comes before Begin, so a failed open can return at once with no transaction
  // to undo.
  auto t = Table::Open(db, "Days");
  if (!t.ok()) return t.status();
  Table& days = **t;
  ORV_RETURN_IF_ERROR(db.Begin());
  // The lambda gathers each early return into one Status. ORV_RETURN_IF_ERROR leaves the lambda,
  // not Change, so the single check below decides between rollback and commit.
  Status s = [&]() -> Status {
    ORV_RETURN_IF_ERROR(days.SelectTag("DDATE"));
    // Against the ten rows the test prepares, i = 0 to 9 finds /page0 to /page9, and i = 200 to
    // 209 finds them again, so their HITS go from 5 to 7. The other pages are appended with
    // padding, and as long as the field keeps some of it, a later Seek for the bare name misses
    // them and appends again. The padding also makes the transaction larger, which gives more
    // places for a fault.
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
    // The row deleted is the first in DDATE tag order, not the one the loop touched last.
    ORV_RETURN_IF_ERROR(days.First());
    return days.Delete();
  }();
  if (!s.ok()) {
    db.Rollback().IgnoreOnPurpose();  // the first failure is the one to report
    return s;
  }
  s = db.Commit();
  // Close runs whether or not the commit worked, but its status is taken only if the commit
  // succeeded, so a commit error is not overwritten.
  if (Status c = days.Close(); s.ok()) s = c;
  return s;
}

// The pair holds the operation to fail and whether the fault is persistent.
class FaultTest : public ::testing::TestWithParam<std::pair<FaultOp, bool>> {};

// Two reference snapshots are built first, one without the change and one with it. Then the change
// is repeated on a fresh copy with the fault one operation later each time, and the file must
// equal one of the two references, the one the returned status promises.
TEST_P(FaultTest, InterruptedTransactionLeavesTablesAsBefore) {
  const auto [op, persistent] = GetParam();
  const char* vfs = FaultVfs::Register();
  TempFolder dir;
  {  // the state before: a few rows
    // The block closes table and database before the snapshot and the copy. The last connection to
    // close moves the log into the file, so t.db alone then holds all ten rows.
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
    // The connection has to be gone before the folder is read back, so that the snapshot sees the
    // finished file.
    db->reset();
    after = Snapshot(clean.path());
  }
  // If the two references were equal, the comparisons below could not tell a kept change from a
  // lost one.
  ASSERT_NE(before, after);

  int faults_seen = 0;
  for (int nth = 1; nth < 500; ++nth) {
    SCOPED_TRACE("fault at operation " + std::to_string(nth));
    // A log left by the round before belongs to another state of the file and must not meet the
    // fresh copy. t.db has to go as well, because copy_file without options fails on an existing
    // target; remove accepts a missing file.
    for (const char* f : {"t.db", "t.db-wal", "t.db-shm"}) std::filesystem::remove(dir.path() / f);
    std::filesystem::copy_file(pristine / "t.db", dir.path() / "t.db");
    Status result;
    int hits = 0;
    {
      DatabaseOptions o;
      o.vfs_name = vfs;
      auto db = Database::Open(dir.path(), "t.db", TestCatalogue(), o);
      ASSERT_TRUE(db.ok()) << db.status().ToString();
      // Arming after the open keeps the fault out of the opening work. Disarming before the block
      // ends lets the close run undisturbed.
      FaultVfs::Arm(FaultPlan{.op = op, .nth = nth, .persistent = persistent});
      result = Change(**db);
      hits = FaultVfs::HitsAndDisarm();
    }
    const std::vector<std::string> got = Snapshot(dir.path());
    EXPECT_TRUE(got == before || got == after) << "a mixed state";
    // Success is allowed even when a fault was hit, provided that the whole change is there; the
    // status must match the file in both directions.
    if (result.ok()) {
      EXPECT_EQ(got, after) << "success reported, change missing";
    } else {
      EXPECT_EQ(got, before) << "failure reported, change kept: " << result.ToString();
    }
    // No hit means nth lies beyond the last such operation, so the run was undisturbed and must
    // succeed. If Change made 12 syncs, rounds 1 to 12 would each hit one and round 13 would end
    // the loop.
    if (hits == 0) {
      EXPECT_TRUE(result.ok()) << result.ToString();
      break;
    }
    ++faults_seen;
  }
  RecordProperty("faults_injected", faults_seen);
  // Without this, a fault layer that counts nothing would end the loop in round 1 and the test
  // would pass.
  EXPECT_GT(faults_seen, 0) << "the fault layer never saw the operation";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(std::pair{FaultOp::kWrite, false}, std::pair{FaultOp::kWrite, true},
                      std::pair{FaultOp::kSync, false}, std::pair{FaultOp::kSync, true}),
    [](const ::testing::TestParamInfo<std::pair<FaultOp, bool>>& param_info) {
      // These become part of the test names, such as WriteTransient or SyncPersistent, and must be
      // unique and free of punctuation.
      return std::string(param_info.param.first == FaultOp::kWrite ? "Write" : "Sync") +
             (param_info.param.second ? "Persistent" : "Transient");
    });

// A catalogue of `n` tables T1..Tn, each with a field and an index tag.
const Catalogue& CatalogueOf(int n) {
  // The map lives until the program ends, so the returned reference outlives the databases opened
  // with it. A repeated n gets the catalogue already built.
  static std::map<int, std::unique_ptr<Catalogue>> made;
  std::unique_ptr<Catalogue>& c = made[n];
  if (!c) {
    c = std::make_unique<Catalogue>();
    std::vector<TableDef> defs;
    for (int i = 1; i <= n; ++i)
      defs.push_back(TableDef("T" + std::to_string(i), {CharField("K", 8)}, {Tag("K", "K")}));
    if (Status s = c->Add(std::move(defs)); !s.ok()) ADD_FAILURE() << s.ToString();
  }
  return *c;
}

// The names of the tables the file holds, sorted.
std::vector<std::string> StoredTables(const std::filesystem::path& file) {
  std::vector<std::string> names;
  sqlite3* db = nullptr;
  // A plain read-only connection looks at the file, so the table layer cannot make a table while
  // it is being checked.
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // The order is that of text: with twelve tables T10 comes before T2. That suits the exact
  // comparison for T1 to T5; for twelve just the number is compared.
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type='table' ORDER BY 1",
                               -1, &st, nullptr),
            SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW)
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return names;
}

// A new file's tables are made in one commit: as many syncs for twelve tables as for one.
TEST(EnsureAllTables, MakesANewFilesTablesInOneCommit) {
  const char* vfs = FaultVfs::Register();
  const auto syncs_for = [&](int tables) {
    TempFolder dir;
    DatabaseOptions o;
    o.vfs_name = vfs;
    auto db = Database::Open(dir.path(), "t.db", CatalogueOf(tables), o);
    EXPECT_TRUE(db.ok()) << db.status().ToString();
    // A fatal assertion cannot be used in a lambda that returns a value, so a failed open gives
    // -1, which the check for more than zero then catches.
    if (!db.ok()) return -1;
    // Count is a running total. Taking the difference around the call leaves out the syncs of the
    // open, and reading it before the reset leaves out those of the close.
    const int before = FaultVfs::Count(FaultOp::kSync);
    EXPECT_TRUE(testing::IsOk((*db)->EnsureAllTables()));
    const int syncs = FaultVfs::Count(FaultOp::kSync) - before;
    db->reset();
    EXPECT_EQ(StoredTables(dir.path() / "t.db").size(), static_cast<std::size_t>(tables));
    return syncs;
  };
  const int one = syncs_for(1);
  // Zero syncs for both sizes would also be equal, so the first count must be positive.
  EXPECT_GT(one, 0);
  EXPECT_EQ(syncs_for(12), one);
}

// A write or sync that fails while the tables are made leaves none of them; the same connection
// then makes them all (no table counts as made that the failure took back).
TEST(EnsureAllTables, AFailureLeavesNoTableAndTheNextCallMakesThemAll) {
  const char* vfs = FaultVfs::Register();
  const Catalogue& cat = CatalogueOf(5);
  const std::vector<std::string> all = {"T1", "T2", "T3", "T4", "T5"};
  for (const FaultOp op : {FaultOp::kWrite, FaultOp::kSync}) {
    int faults_seen = 0;
    for (int nth = 1; nth < 100; ++nth) {
      SCOPED_TRACE(std::string(op == FaultOp::kWrite ? "write" : "sync") + " fault at " +
                   std::to_string(nth));
      TempFolder dir;
      DatabaseOptions o;
      o.vfs_name = vfs;
      auto db = Database::Open(dir.path(), "t.db", cat, o);
      ASSERT_TRUE(db.ok()) << db.status().ToString();
      // The fault is armed after the open, so it can strike only while EnsureAllTables runs or
      // later, and it is disarmed right after that call.
      FaultVfs::Arm(FaultPlan{.op = op, .nth = nth});
      const Status made = (*db)->EnsureAllTables();
      const int hits = FaultVfs::HitsAndDisarm();
      if (hits == 0) {
        ORV_EXPECT_OK(made);
        break;
      }
      ++faults_seen;
      if (made.ok()) continue;  // a failed sync SQLite could retry or did not need
      // The file is read through a second connection while the first stays open, since the retry
      // below has to use that same connection.
      EXPECT_EQ(StoredTables(dir.path() / "t.db"), std::vector<std::string>{});
      ORV_EXPECT_OK((*db)->EnsureAllTables());
      // Writing a record to T5, the last of the five, shows that the retry left a usable table and
      // not just a name remembered as made.
      auto table = Table::Open(**db, "T5");
      ORV_ASSERT_OK(table.status());
      ORV_EXPECT_OK((*table)->Append());
      ORV_EXPECT_OK((*table)->SetString("K", "x"));
      ORV_EXPECT_OK((*table)->Post());
      ORV_EXPECT_OK((*table)->Close());
      db->reset();
      EXPECT_EQ(StoredTables(dir.path() / "t.db"), all);
    }
    EXPECT_GT(faults_seen, 0);
  }
}

}  // namespace
}  // namespace orv::xbase
