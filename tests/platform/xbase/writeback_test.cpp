// The file layer that starts the disk's write-out while a database and its log are written: a
// database opened through it reads and writes as through SQLite's own layer (a second connection
// sees the old rows until the commit, every row after it, a failed write still fails), and it
// starts write-outs only where it knows the file's descriptor for sure.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/xbase/test_tables.h"
#include "platform/xbase/writeback_vfs.h"
#include "support/fault_vfs.h"

namespace orv::xbase {
namespace {

using orv::testing::FaultOp;
using orv::testing::FaultVfs;
using testing::CountRows;
using testing::TempFolder;
using testing::TestCatalogue;

struct Case {
  const char* name;
  bool fault_layer_inside;  // the layer over the tests' fault layer (whose files are not unix's)
  bool early_write_out;
  bool starts_write_outs;
};

class WritebackTest : public ::testing::TestWithParam<Case> {};

TEST_P(WritebackTest, ReadsAndWritesAsSqliteOwnLayerDoes) {
  const Case& c = GetParam();
  TempFolder folder("orv-writeback");
  DatabaseOptions options;
  if (c.fault_layer_inside) options.vfs_name = FaultVfs::Register();
  options.early_write_out = c.early_write_out;
  auto db = Database::Open(folder.path(), "t.db", TestCatalogue(), options);
  ORV_ASSERT_OK(db.status());
  ORV_ASSERT_OK((*db)->ExecuteNoValues("CREATE TABLE big (n INTEGER, data BLOB)"));

  // A reader of its own, as the report server is while a merge writes.
  DatabaseOptions read_options;
  read_options.read_only = true;
  auto reader = Database::Open(folder.path(), "t.db", TestCatalogue(), read_options);
  ORV_ASSERT_OK(reader.status());

  const std::uint64_t started_before = WriteOutsStarted();
  ORV_ASSERT_OK((*db)->Begin());
  // 12 MiB in one transaction: more than the page cache holds, so pages go to the log before
  // the commit too.
  ORV_ASSERT_OK((*db)->ExecuteNoValues("PRAGMA cache_size = -2048"));
  ORV_ASSERT_OK((*db)->ExecuteNoValues(
      "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 192) "
      "INSERT INTO big SELECT n, randomblob(65536) FROM k"));
  EXPECT_EQ(CountRows((*reader)->handle()), 0) << "the reader sees a row before the commit";
  ORV_ASSERT_OK((*db)->Commit());
  EXPECT_EQ(CountRows((*reader)->handle()), 192);
  EXPECT_EQ(WriteOutsStarted() > started_before, c.starts_write_outs);

  // A failed write still fails the statement and leaves the rows as they were.
  if (c.fault_layer_inside) {
    ORV_ASSERT_OK((*db)->Begin());
    orv::testing::FaultVfs::Arm({FaultOp::kWrite, 1, true});
    const Status failed = (*db)->ExecuteNoValues(
        "INSERT INTO big SELECT n + 1000, randomblob(65536) FROM big; PRAGMA wal_checkpoint");
    orv::testing::FaultVfs::HitsAndDisarm();
    EXPECT_FALSE(failed.ok());
    (*db)->Rollback().IgnoreOnPurpose();
    EXPECT_EQ(CountRows((*reader)->handle()), 192);
  }
  reader->reset();
  db->reset();

  // Everything is in the file after the close, the log folded back into it.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "t.db-wal"));
  auto again = Database::Open(folder.path(), "t.db", TestCatalogue(), read_options);
  ORV_ASSERT_OK(again.status());
  EXPECT_EQ(CountRows((*again)->handle()), 192);
}

INSTANTIATE_TEST_SUITE_P(Layers, WritebackTest,
                         ::testing::Values(Case{"over_sqlite_own_layer", false, true, true},
                                           Case{"switched_off", false, false, false},
                                           Case{"over_a_layer_of_other_files", true, true, false}),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace orv::xbase
