#include "shared/file_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/datetime/datetime.h"
#include "shared/temp_root.h"

namespace orv::shared {
namespace {

using testing::ReadFile;
using testing::TempRoot;
using testing::Touch;

std::set<std::string> FilesLeft(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) out.insert(e.path().filename().string());
  return out;
}

TEST(FileHelpersTest, CleanUpFamilyDeletesOnlyItsFiles) {
  const std::set<std::string> all = {"a.htm",       "B.HTM",        "c.png",     "d.Doc",
                                     "swatch1.txt", "Campaign.dbf", "za123.dbf", "ZB1.DBF",
                                     "zc1.dbf",     "x.txt"};
  const auto minus = [&](std::set<std::string> gone) {
    std::set<std::string> left;
    for (const auto& f : all)
      if (gone.count(f) == 0) left.insert(f);
    return left;
  };
  const auto now = std::chrono::system_clock::now();
  struct Case {
    const char* name;
    std::function<int(const fs::path&)> run;
    std::set<std::string> left;
  };
  const Case cases[] = {
      {"all", [](const fs::path& f) { return DeleteFolderFiles(f); }, {}},
      {"keep settings",
       [](const fs::path& f) { return DeleteFolderFilesKeepSettings(f); },
       {"swatch1.txt", "Campaign.dbf"}},
      {"htm", [](const fs::path& f) { return DeleteHtmFiles(f); }, minus({"a.htm", "B.HTM"})},
      {"png", [](const fs::path& f) { return DeletePngFiles(f); }, minus({"c.png"})},
      {"doc", [](const fs::path& f) { return DeleteDocFiles(f); }, minus({"d.Doc"})},
      {"containing", [](const fs::path& f) { return DeleteFilesContaining(f, "12"); },
       minus({"za123.dbf"})},
      // only the old ZA/ZB tables: ZB1.DBF was written just now
      {"command server tables", [&](const fs::path& f) { return DeleteFilteredFiles(f, now); },
       minus({"za123.dbf"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    for (const auto& f : all) Touch(root.path() / f);
    Touch(root.path() / "sub" / "s.htm");
    fs::last_write_time(root.path() / "za123.dbf",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::last_write_time(root.path() / "zc1.dbf",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    const int deleted = c.run(root.path());
    EXPECT_EQ(FilesLeft(root.path()), c.left);
    EXPECT_EQ(deleted, static_cast<int>(all.size() - c.left.size()));
    EXPECT_TRUE(fs::exists(root.path() / "sub" / "s.htm")) << "subfolders are never touched";
  }
  EXPECT_EQ(DeleteFolderFiles(""), 0);
  EXPECT_EQ(DeleteFolderFiles("/nonexistent/orvanta"), 0);
}

TEST(FileHelpersTest, DeleteFolderTreeStaysUnderTheBase) {
  TempRoot root, outside;
  Touch(root.path() / "Sites" / "Shop" / "Data" / "t.db");
  Touch(outside.path() / "keep.txt");
  fs::create_directory_symlink(outside.path(), root.path() / "Sites" / "Shop" / "link");
  EXPECT_EQ(DeleteFolderTree(root.path(), "").code(), Code::kRefused);
  EXPECT_EQ(DeleteFolderTree(root.path(), "Sites\\..").code(), Code::kRefused);
  EXPECT_EQ(DeleteFolderTree(root.path(), "..\\other").code(), Code::kRefused);
  EXPECT_TRUE(DeleteFolderTree(root.path(), "sites\\SHOP").ok()) << "found without case";
  EXPECT_FALSE(fs::exists(root.path() / "Sites" / "Shop"));
  EXPECT_TRUE(fs::exists(outside.path() / "keep.txt")) << "links are removed, never followed";
  EXPECT_TRUE(DeleteFolderTree(root.path(), "Sites\\Shop").ok()) << "a missing folder is no error";
}

TEST(FileHelpersTest, ListingsAndMasks) {
  TempRoot root;
  for (const char* f : {"b.log", "A.LOG", "c.txt"}) Touch(root.path() / f);
  fs::create_directory(root.path() / "Zdir");
  EXPECT_EQ(ListFolderSorted(root.path()),
            (std::vector<std::string>{"A.LOG", "b.log", "c.txt", "Zdir"}));
  auto logs = ListFilesToListBox(root.path(), "*.log");
  std::sort(logs.begin(), logs.end());
  EXPECT_EQ(logs, (std::vector<std::string>{"A.LOG", "b.log"}));
  EXPECT_TRUE(ListFilesToListBox(root.path(), "Z*").empty()) << "folders are not listed";
  const std::tuple<const char*, const char*, bool> masks[] = {
      {"ex240101.log", "ex??????.log", true},
      {"ex24010.log", "ex??????.log", false},
      {"a.b.c", "*.c", true},
      {"abc", "*", true},
      {"abc", "a*c*", true},
      {"abc", "*d", false},
  };
  for (const auto& [name, mask, match] : masks)
    EXPECT_EQ(MatchesMask(name, mask), match) << name << " " << mask;
}

TEST(FileHelpersTest, CopiesAndSizes) {
  TempRoot root;
  Touch(root.path() / "src" / "one.txt", "12345");
  Touch(root.path() / "dst" / "one.txt", "old");
  ASSERT_TRUE(CopyFolderFiles(root.path() / "src", root.path() / "dst", true).ok());
  EXPECT_EQ(ReadFile(root.path() / "dst" / "one.txt"), "old");
  ASSERT_TRUE(CopyFolderFiles(root.path() / "src", root.path() / "dst", false).ok());
  EXPECT_EQ(ReadFile(root.path() / "dst" / "one.txt"), "12345");
  EXPECT_TRUE(CopyFolderFiles(root.path() / "none", root.path() / "dst", false).ok());
  EXPECT_EQ(
      CopyOneFile(root.path() / "src" / "one.txt", root.path() / "dst" / "one.txt", true).code(),
      Code::kRefused);
  EXPECT_TRUE(
      CopyOneFile(root.path() / "src" / "one.txt", root.path() / "dst" / "two.txt", true).ok());
  EXPECT_EQ(*FileSizeOf(root.path() / "dst" / "two.txt"), 5);
  EXPECT_EQ(FileSizeOf(root.path() / "nope").status().code(), Code::kIo);
  EXPECT_TRUE(EnsureDirectory(root.path() / "x" / "y" / "z").ok());
  EXPECT_TRUE(fs::is_directory(root.path() / "x" / "y" / "z"));
}

TEST(FileHelpersTest, WritersOfOneFileAtOnceNeverMixOrFail) {
  TempRoot root;
  const fs::path file = root.path() / "page.htm";
  std::vector<std::string> texts;
  for (char c = 'a'; c < 'i'; ++c) texts.push_back(std::string(200000, c));
  std::vector<Status> got(texts.size(), Status::Ok());
  std::vector<std::thread> writers;
  for (std::size_t i = 0; i < texts.size(); ++i)
    writers.emplace_back([&, i] {
      for (int round = 0; round < 5 && got[i].ok(); ++round)
        got[i] = WriteFileReplacing(file, texts[i]);
    });
  for (std::thread& t : writers) t.join();
  for (const Status& s : got) EXPECT_TRUE(s.ok()) << s.ToString();
  const std::string text = ReadFile(file);
  EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end())
      << "the file is one writer's whole text";
  EXPECT_EQ(FilesLeft(root.path()), std::set<std::string>{"page.htm"}) << "no partial file left";

  const Status failed = WriteFileReplacing(root.path() / "missing" / "page.htm", "x");
  EXPECT_EQ(failed.code(), Code::kIo);
  EXPECT_FALSE(fs::exists(root.path() / "missing"));
}

TEST(FileHelpersTest, DailyLogLine) {
  TempRoot root;
  dt::FixedClock clock(dt::EncodeDateTime(2024, 3, 4, 21, 5, 3));
  ASSERT_TRUE(WriteDailyLog(root.path(), "first", clock).ok());
  ASSERT_TRUE(WriteDailyLog(root.path(), "second", clock).ok());
  EXPECT_EQ(ReadFile(root.path() / "Logs" / "2024_03_04.log"),
            "09:05:03PM: first\n09:05:03PM: second\n");
}

}  // namespace
}  // namespace orv::shared
