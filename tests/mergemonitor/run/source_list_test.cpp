/*
 * Checks how a list of log sources is taken apart and matched: file masks, the walk over entries
 * separated by semicolons, the backup folders added behind them, and the listing of a folder. All
 * but the last test work on text alone; that one creates files in a temp folder named after the
 * process and removes them at the end.
 */
#include "mergemonitor/run/source_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orv::merge {
namespace {

// A star may stand for nothing, and "*.*" also takes a name without a dot, as in DOS.
TEST(FileMask, DosMasksWithoutCase) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"ex*.log", "EX240301.LOG", true},
      {"ex*.log", "in240301.log", false},
      {"*.*", "access_log", true},
      {"access?log", "access_log", true},
      {"*", "", true},
      {"*ex*.log", "u_ex1.log", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"", "x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " / " + c.name);
    FileMaskMatcher m;
    m.SetPattern(c.mask);
    EXPECT_EQ(m.Matches(c.name), c.match);
  }
}

TEST(SourceList, SplitsEntriesIntoFolderAndMask) {
  // The callback sees an entry before it is split, so folder and mask come from the text it
  // returns.
  SourceList list("/srv/logs/ex*.log;logs\\in*.log;/a.log;;never", [](std::string_view e) {
    std::string s(e);
    if (s == "logs\\in*.log") return std::string("logs\\in2024*.log");  // a macro expanded
    return s;
  });
  ASSERT_TRUE(list.Next());
  EXPECT_EQ(list.folder(), "/srv/logs");
  EXPECT_EQ(list.mask(), "ex*.log");
  ASSERT_TRUE(list.Next());
  EXPECT_EQ(list.folder(), "logs\\");
  EXPECT_EQ(list.mask(), "in2024*.log");
  ASSERT_TRUE(list.Next());
  // The separator is dropped from "/srv/logs/", but here it is the whole folder and has to stay.
  EXPECT_EQ(list.folder(), "/");
  EXPECT_EQ(list.mask(), "a.log");
  EXPECT_FALSE(list.Next());  // an empty entry ends the walk
}

TEST(SourceList, BackupFoldersFollowEachEntry) {
  // Entries are trimmed and blank ones dropped; a backup folder takes the separator its entry
  // uses.
  EXPECT_EQ(AddBackupFolders(" logs\\ex*.log ; ;/srv/l/a*"),
            "logs\\ex*.log;logs\\backup\\*.*;/srv/l/a*;/srv/l/backup/*.*");
  EXPECT_EQ(AddTrailingSeparator(" /srv/logs "), "/srv/logs/");
  EXPECT_EQ(AddTrailingSeparator("logs\\x"), "logs\\x\\");
  EXPECT_EQ(AddTrailingSeparator(""), "");
}

TEST(SourceList, ListsMatchingRegularFilesSorted) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("orv_source_list_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // A folder whose name fits the mask, to show that only regular files are listed.
  fs::create_directories(dir / "ex_sub.log");
  for (const char* n : {"ex2.log", "EX1.log", "other.txt"}) std::ofstream(dir / n) << "x";
  FileMaskMatcher m;
  m.SetPattern("ex*.log");
  const std::string folder = dir.string() + "/";
  EXPECT_EQ(ListSourceFiles(folder, "ex*.log", m),
            std::vector<std::string>({folder + "EX1.log", folder + "ex2.log"}));
  // An http folder is not searched: the name is appended as given, although "a.log" does not fit
  // the matcher's mask.
  EXPECT_EQ(ListSourceFiles("http://h/logs/", "a.log", m),
            std::vector<std::string>({"http://h/logs/a.log"}));
  EXPECT_TRUE(ListSourceFiles(folder + "missing/", "*", m).empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orv::merge
