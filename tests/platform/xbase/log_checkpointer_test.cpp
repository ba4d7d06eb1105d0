// A database opened with a log checkpointer: the log of a long commit is copied into the file on
// the checkpointer's thread (a reader sees every committed row all along), short commits leave
// the log to the close, and the close handed over removes the log before the checkpointer is
// gone.
#include "platform/xbase/log_checkpointer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/xbase/test_tables.h"

namespace orv::xbase {
namespace {

using testing::CountRows;
using testing::TempFolder;
using testing::TestCatalogue;

// Rows of 64 KiB in one commit each: 192 of them make a log of some 3,000 pages of 4 KiB.
Status Commit(Database& db, int rows, int commits) {
  for (int c = 0; c < commits; ++c) {
    ORV_RETURN_IF_ERROR(db.Begin());
    ORV_RETURN_IF_ERROR(db.ExecuteNoValues(
        "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " +
        std::to_string(rows) + ") INSERT INTO big SELECT n, randomblob(65536) FROM k"));
    ORV_RETURN_IF_ERROR(db.Commit());
  }
  return Status::Ok();
}

std::uintmax_t FileSize(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  return ec ? 0 : size;
}

struct Case {
  const char* name;
  int rows_per_commit;
  int commits;
  bool copied_before_the_close;  // the log reached SQLite's length for a copy
};

class LogCheckpointerTest : public ::testing::TestWithParam<Case> {};

TEST_P(LogCheckpointerTest, CopiesALongLogAfterItsCommitAndRemovesTheLogAtTheClose) {
  const Case& c = GetParam();
  TempFolder folder("orv-checkpointer");
  const std::filesystem::path file = folder.path() / "t.db";
  const int rows = c.rows_per_commit * c.commits;
  const std::uintmax_t row_bytes = static_cast<std::uintmax_t>(rows) * 65536;
  std::optional<LogCheckpointer> checkpoints(std::in_place);
  DatabaseOptions options;
  options.checkpointer = &*checkpoints;
  auto db = Database::Open(folder.path(), "t.db", TestCatalogue(), options);
  ORV_ASSERT_OK(db.status());
  ORV_ASSERT_OK((*db)->ExecuteNoValues("CREATE TABLE big (n INTEGER, data BLOB)"));
  // A reader of its own, as the report server is while a merge writes.
  DatabaseOptions read_options;
  read_options.read_only = true;
  auto reader = Database::Open(folder.path(), "t.db", TestCatalogue(), read_options);
  ORV_ASSERT_OK(reader.status());

  const int copies_before = LogCheckpointer::CheckpointsRun();
  ORV_ASSERT_OK(Commit(**db, c.rows_per_commit, c.commits));
  EXPECT_EQ(CountRows((*reader)->handle()), rows);
  checkpoints->Wait();
  EXPECT_EQ(LogCheckpointer::CheckpointsRun() > copies_before, c.copied_before_the_close);
  // The file itself holds the rows once copied; before, only the log does.
  EXPECT_EQ(FileSize(file) >= row_bytes, c.copied_before_the_close) << FileSize(file);
  EXPECT_EQ(CountRows((*reader)->handle()), rows);

  // The close goes to the checkpointer's thread; the checkpointer's end waits for it.
  reader->reset();
  checkpoints->Close(std::move(*db));
  checkpoints.reset();
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "t.db-wal"));
  EXPECT_GE(FileSize(file), row_bytes);
  auto again = Database::Open(folder.path(), "t.db", TestCatalogue(), read_options);
  ORV_ASSERT_OK(again.status());
  EXPECT_EQ(CountRows((*again)->handle()), rows);
}

INSTANTIATE_TEST_SUITE_P(Commits, LogCheckpointerTest,
                         ::testing::Values(Case{"one_long_commit", 192, 1, true},
                                           Case{"short_commits", 1, 12, false},
                                           Case{"long_commits_one_after_another", 64, 6, true}),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace orv::xbase
