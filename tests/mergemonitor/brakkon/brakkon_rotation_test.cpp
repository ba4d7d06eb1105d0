// brakkon over a log folder that a log rotator keeps: the lines of a real access log played into
// it in steps (appended, renamed, compressed, copied and truncated, replaced under one name), with
// a run after each step. Every line is counted once: the totals equal one run over the whole log.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "mergemonitor/brakkon/brakkon_harness.h"

namespace orv::merge::testing {
namespace {

fs::path RealDataDir() {
  if (const char* dir = std::getenv("ORV_REALDATA_DIR")) return dir;
  return ORV_REALDATA_DIR;
}

std::vector<std::string> RealLines() {
  std::ifstream in(RealDataDir() / "ncsa-split-xeryko" / "access_log", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

class Rotation : public ::testing::Test {
 protected:
  void SetUp() override {
    lines_ = RealLines();
    if (lines_.size() < 2000) GTEST_SKIP() << "no real access log in " << RealDataDir();
    folder_ = r_.LogFolder("rotated");
    r_.AddProfile("Rotated", {{"LOGINDIR", (folder_ / "access.log*").string()}});
  }

  // Lines [from, to) of the real log added to the end of `name` (made when missing).
  void Append(const std::string& name, std::size_t from, std::size_t to) {
    std::ofstream out(folder_ / name, std::ios::app | std::ios::binary);
    for (std::size_t i = from; i < to && i < lines_.size(); ++i) out << lines_[i];
  }
  void Rename(const std::string& from, const std::string& to) {
    fs::rename(folder_ / from, folder_ / to);
  }
  // gzip as a rotator runs it: the compressed file replaces the plain one.
  void Compress(const std::string& name, const std::string& gz) {
    const std::string command =
        "gzip -n -c '" + (folder_ / name).string() + "' > '" + (folder_ / gz).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    fs::remove(folder_ / name);
  }
  // copytruncate: a copy under the new name, then the original emptied in place.
  void CopyTruncate(const std::string& name, const std::string& copy) {
    fs::copy_file(folder_ / name, folder_ / copy, fs::copy_options::overwrite_existing);
    fs::resize_file(folder_ / name, 0);
  }
  void RunOnce(const char* step) {
    const RunResult run = r_.Run();
    ASSERT_EQ(run.exit_code, 0) << step << "\n" << run.out << run.err;
  }

  std::vector<std::int64_t> Totals(const std::string& profile) {
    return {r_.QueryInt(profile, "SELECT COUNT(*) FROM Complete WHERE _DELETED = 0"),
            r_.Hits(profile),
            r_.QueryInt(profile, "SELECT CAST(ROUND(SUM(NKB) * 1000) AS INTEGER) FROM Complete"),
            r_.QueryInt(profile, "SELECT COALESCE(SUM(PAGEVIEWS), 0) FROM Complete"),
            r_.QueryInt(profile, "SELECT COALESCE(SUM(HITS), 0) FROM IP")};
  }
  // One run over the whole log (its first `count` lines), in a profile of its own.
  std::vector<std::int64_t> WholeLogTotals(std::size_t count = SIZE_MAX) {
    const fs::path whole = r_.LogFolder("whole");
    {
      std::ofstream out(whole / "access.log", std::ios::binary);
      for (std::size_t i = 0; i < count && i < lines_.size(); ++i) out << lines_[i];
    }
    r_.AddProfile("Whole", {{"LOGINDIR", (whole / "access.log").string()}});
    const RunResult run = r_.Run();
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    return Totals("Whole");
  }

  BrakkonRoot r_{"rotation"};
  std::vector<std::string> lines_;
  fs::path folder_;
};

TEST_F(Rotation, RenamedCompressedAndReplacedLogsAreCountedOnce) {
  Append("access.log", 0, 400);
  RunOnce("first lines");
  Append("access.log", 400, 700);
  RunOnce("appended");
  // Rotated: the server writes a few more lines into the renamed file before it reopens.
  Rename("access.log", "access.log.1");
  Append("access.log.1", 700, 800);
  Append("access.log", 800, 1000);
  RunOnce("renamed to .1, a new access.log");
  // Rotated again: the old .1, with lines written after the last run, compressed to .2.gz.
  Append("access.log.1", 1000, 1050);
  Compress("access.log.1", "access.log.2.gz");
  Append("access.log", 1050, 1100);
  Rename("access.log", "access.log.1");
  Append("access.log", 1100, 1200);
  RunOnce("compressed to .2.gz, renamed to .1, a new access.log");
  // A log replaced by a new one under the same name, longer than what was read of the old one.
  fs::remove(folder_ / "access.log");
  Append("access.log", 1200, 1800);
  RunOnce("replaced under one name");
  fs::remove(folder_ / "access.log");
  Append("access.log", 1800, lines_.size());
  RunOnce("replaced again, shorter");
  RunOnce("nothing new");

  const std::vector<std::int64_t> rotated = Totals("Rotated");
  EXPECT_EQ(rotated, WholeLogTotals());
  EXPECT_EQ(rotated[1], 2087) << "every request of the log";
}

TEST_F(Rotation, CopiedAndTruncatedLogsAreCountedOnce) {
  Append("access.log", 0, 500);
  RunOnce("first lines");
  Append("access.log", 500, 800);
  RunOnce("appended");
  // Lines written after the last run are in the copy only.
  Append("access.log", 800, 900);
  CopyTruncate("access.log", "access.log.1");
  Append("access.log", 900, 1200);
  RunOnce("copied to .1 and truncated");
  Append("access.log", 1200, 1300);
  Compress("access.log.1", "access.log.2.gz");
  CopyTruncate("access.log", "access.log.1");
  Append("access.log", 1300, 1700);
  RunOnce("compressed to .2.gz, copied to .1 and truncated");
  Append("access.log", 1700, lines_.size());
  RunOnce("appended");
  RunOnce("nothing new");

  EXPECT_EQ(Totals("Rotated"), WholeLogTotals());
}

// A row keeps the inode of its file after the file is gone, and the file system hands inodes out
// again: here the copy of a rotated log is made anew (as an archive is unpacked again on each
// run) and gets the inode of the first file, whose row stands behind the copy's own row.
TEST_F(Rotation, AnInodeGivenAgainToACopyDoesNotTakeTheOldRow) {
  Append("access.log", 0, 400);
  RunOnce("first lines");
  // Rotated by copying: the copy holds lines written after the last run, the original is gone.
  Rename("access.log", "access.log.old");
  fs::copy_file(folder_ / "access.log.old", folder_ / "access.log.1");
  fs::remove(folder_ / "access.log.old");
  Append("access.log.1", 400, 450);
  RunOnce("copied to .1");
  // The copy made again, in the inode the first file's row names.
  fs::copy_file(folder_ / "access.log.1", folder_ / "access.log.new");
  fs::rename(folder_ / "access.log.new", folder_ / "access.log.1");
  struct stat st {};
  ASSERT_EQ(::stat((folder_ / "access.log.1").c_str(), &st), 0);
  const std::string inode = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  {
    const auto folders = shared::ResolveSiteFolders(r_.root(), "Rotated");
    ASSERT_TRUE(folders.ok());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folders->statistics.c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE FilesRead SET FILEID = '" + inode + "' WHERE FILENAME = '" +
                            (folder_ / "access.log").string() + "'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
  }
  RunOnce("the copy made again");

  EXPECT_EQ(Totals("Rotated"), WholeLogTotals(450));
}

// A line still being written is read once it is complete; the last line of a file left alone
// (rotated, copied whole) is read though it has no line end.
TEST_F(Rotation, ALastLineWithoutItsLineEndIsReadOnceItIsComplete) {
  const fs::path log = folder_ / "access.log";
  const std::string& cut = lines_[300];
  const std::size_t half = cut.size() / 2;
  Append("access.log", 0, 300);
  std::ofstream(log, std::ios::app | std::ios::binary) << cut.substr(0, half);
  const RunResult first = r_.Run();
  ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
  EXPECT_EQ(r_.BytesRead("Rotated", log), static_cast<std::int64_t>(fs::file_size(log) - half));
  EXPECT_NE(first.out.find("access.log: the last line has no line end yet"), std::string::npos)
      << first.out;

  std::ofstream(log, std::ios::app | std::ios::binary) << cut.substr(half);
  Append("access.log", 301, 600);
  RunOnce("the cut line completed");
  EXPECT_EQ(r_.BytesRead("Rotated", log), static_cast<std::int64_t>(fs::file_size(log)));

  // A last line without a line end in a file not written for ten minutes is complete.
  const std::string& last = lines_[600];
  std::ofstream(log, std::ios::app | std::ios::binary) << last.substr(0, last.size() - 1);
  fs::last_write_time(log, fs::file_time_type::clock::now() - std::chrono::minutes(10));
  RunOnce("a file left alone");
  EXPECT_EQ(r_.BytesRead("Rotated", log), static_cast<std::int64_t>(fs::file_size(log)));
  RunOnce("nothing new");

  EXPECT_EQ(Totals("Rotated"), WholeLogTotals(601));
}

// Rows stored before names kept their case (lower-cased, without the file's identity) go on
// where they stood and take the file's name and identity at the next save.
TEST_F(Rotation, RowsStoredUnderLowerCasedNamesKeepTheirPosition) {
  const fs::path folder = r_.LogFolder("Cased");
  const fs::path log = folder / "Access.log";
  {
    std::ofstream out(log, std::ios::binary);
    for (std::size_t i = 0; i < 600; ++i) out << lines_[i];
  }
  r_.AddProfile("Cased", {{"LOGINDIR", (folder / "*.log").string()}});
  ASSERT_EQ(r_.Run().exit_code, 0);
  const std::int64_t first = r_.Hits("Cased");
  ASSERT_GT(first, 0);
  {  // the file as an older version of the program left it
    const auto folders = shared::ResolveSiteFolders(r_.root(), "Cased");
    ASSERT_TRUE(folders.ok());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folders->statistics.c_str(), &db), SQLITE_OK);
    for (const char* sql :
         {"UPDATE FilesRead SET FILENAME = lower(FILENAME)",
          "ALTER TABLE FilesRead DROP COLUMN FILEID", "ALTER TABLE FilesRead DROP COLUMN FPRINT",
          "ALTER TABLE FilesRead DROP COLUMN FPLEN"})
      EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
  {
    std::ofstream out(log, std::ios::app | std::ios::binary);
    for (std::size_t i = 600; i < lines_.size(); ++i) out << lines_[i];
  }
  const RunResult run = r_.Run();
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(r_.QueryInt("Cased", "SELECT COUNT(*) FROM FilesRead"), 1);
  EXPECT_EQ(r_.QueryInt("Cased",
                        "SELECT COUNT(*) FROM FilesRead WHERE FILEID <> '' AND "
                        "FILENAME GLOB '*/Cased/Access.log'"),
            1);
  EXPECT_EQ(r_.BytesRead("Cased", log), static_cast<std::int64_t>(fs::file_size(log)));

  const std::vector<std::int64_t> cased = Totals("Cased");
  EXPECT_EQ(cased, WholeLogTotals());
}

}  // namespace
}  // namespace orv::merge::testing
