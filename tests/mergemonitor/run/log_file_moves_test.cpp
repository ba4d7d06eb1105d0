// The file room of the merge run: each step does its job, and each failure comes back with the
// system's reason instead of being dropped.

#include "mergemonitor/run/log_file_moves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace orv::merge {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class LogFileMovesTest : public ::testing::Test {
 protected:
  fs::path Dir(const std::string& name) {
    const fs::path p = tmp_.path() / name;
    fs::create_directories(p);
    return p;
  }
  Names Files(const fs::path& folder) { return SortedFileNames(folder).value_or(Names{"<error>"}); }

  test::TempFolder tmp_{"orvmoves"};
};

TEST_F(LogFileMovesTest, StepsMoveCopyAndDeleteAsNamed) {
  const fs::path from = Dir("from");
  const fs::path to = Dir("to");
  test::WriteFile(from / "b.log", "new");
  test::WriteFile(from / "a.log", "a");
  test::WriteFile(to / "b.log", "old");
  fs::create_directories(from / "sub");

  EXPECT_EQ(Files(from), (Names{"a.log", "b.log"}));  // sorted, files only
  ASSERT_TRUE(CopyLogFile(from / "b.log", to, /*overwrite=*/false).ok());
  EXPECT_EQ(test::ReadFile(to / "b.log"), "old");
  ASSERT_TRUE(CopyLogFile(from / "b.log", to, /*overwrite=*/true).ok());
  EXPECT_EQ(test::ReadFile(to / "b.log"), "new");
  ASSERT_TRUE(MoveLogFile(from / "a.log", to).ok());
  EXPECT_EQ(Files(from), (Names{"b.log"}));
  EXPECT_EQ(Files(to), (Names{"a.log", "b.log"}));
  EXPECT_TRUE(RemoveLogFile(from / "gone.log").ok());

  // The settings files and the named database with its companions stay.
  const fs::path data = Dir("data");
  for (const char* name :
       {"statistics.db", "statistics.db-wal", "Swatch.txt", "Content.dat", "old.htm", "Cookie.txt"})
    test::WriteFile(data / name, "x");
  ASSERT_TRUE(DeleteFolderFilesKeepSettings(data, {"statistics.db"}).ok());
  EXPECT_EQ(Files(data),
            (Names{"Content.dat", "Swatch.txt", "statistics.db", "statistics.db-wal"}));
  ASSERT_TRUE(DeleteFolderFiles(data).ok());
  EXPECT_EQ(Files(data), Names{});

  // The kept logs become the folder of downloaded files; the log folder is made again, empty.
  const fs::path kept = Dir("kept");
  const fs::path downloaded = Dir("downloaded");
  test::WriteFile(kept / "k.log", "k");
  test::WriteFile(downloaded / "stale.log", "s");
  ASSERT_TRUE(ReplaceFolder(downloaded, kept).ok());
  EXPECT_EQ(Files(downloaded), (Names{"k.log"}));
  EXPECT_TRUE(fs::is_directory(kept));
  EXPECT_EQ(Files(kept), Names{});
}

TEST_F(LogFileMovesTest, AMissingFolderHoldsNoFilesAndFailuresAreReturned) {
  EXPECT_EQ(Files(tmp_.path() / "nowhere"), Names{});
  EXPECT_EQ(Files(""), Names{});
  EXPECT_TRUE(DeleteFolderFiles(tmp_.path() / "nowhere").ok());

  const fs::path from = Dir("from");
  test::WriteFile(from / "a.log", "a");
  const fs::path missing = tmp_.path() / "missing";
  struct Case {
    const char* what;
    Status status;
    std::string starts;
  };
  const Case cases[] = {
      {"copy into a missing folder", CopyLogFile(from / "a.log", missing, true),
       "Could not copy " + (from / "a.log").string() + " to " + missing.string() + ": "},
      {"copy of a missing file", CopyLogFile(from / "x.log", from, true), "Could not copy "},
      {"move into a missing folder", MoveLogFile(from / "a.log", missing),
       "Could not move " + (from / "a.log").string() + " to " + missing.string() + ": "},
      {"delete of a folder that is not empty", RemoveLogFile(tmp_.path()), "Could not delete "},
      {"a folder made where a file is", MakeFolder(from / "a.log" / "sub"),
       "Could not create the folder "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status.code(), Code::kIo) << c.what;
    EXPECT_EQ(c.status.message().rfind(c.starts, 0), 0u) << c.what << ": " << c.status.message();
  }
  EXPECT_TRUE(fs::exists(from / "a.log"));  // a failed move leaves the file where it was
}

}  // namespace
}  // namespace orv::merge
