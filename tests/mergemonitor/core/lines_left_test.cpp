// The lines a run leaves in a log file after a byte offset.

#include "mergemonitor/core/lines_left.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orv::merge {
namespace {

// Each offset is in bytes: offset 2 in "a\nb\nc\n" falls just after the first line feed, so two
// lines remain.
TEST(LinesLeft, CountsEveryKindOfLineEndAndAnUnfinishedLastLine) {
  struct Case {
    const char* name;
    std::string text;
    std::int64_t offset;
    std::int64_t lines;
  };
  const Case cases[] = {
      {"line feeds", "a\nb\nc\n", 0, 3},
      {"after the first line", "a\nb\nc\n", 2, 2},
      {"carriage return and line feed", "a\r\nb\r\n", 0, 2},
      {"carriage returns", "a\rb\rc", 0, 3},
      {"an unfinished last line", "a\nb\npartial", 0, 3},
      {"at the end", "a\nb\n", 4, 0},
      {"past the end", "a\n", 100, 0},
  };
  const std::string path = ::testing::TempDir() + "/lines_left_" + std::to_string(::getpid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is counted; binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    const auto counted = CountLinesAfter(path, c.offset);
    ASSERT_TRUE(counted.ok()) << counted.status().message();
    EXPECT_EQ(*counted, c.lines);
  }
  // With the file gone, the count must come back as an error, not as zero lines.
  std::filesystem::remove(path);
  EXPECT_FALSE(CountLinesAfter(path, 0).ok());
}

}  // namespace
}  // namespace orv::merge
