/*
 * Runs directory listing lines in Unix and DOS format through ParseListLine and compares the name
 * and folder flag it gets from each.
 */
#include <gtest/gtest.h>

#include "mergemonitor/fetch/tfrmdownld.h"

namespace orv::merge {
namespace {

// In the first long case the name has 43 characters, so its first 13, "a_really_long", are lost.
// In the second, the last 30 of 35 characters are " part and_then_a_long_tail.log", and the cut at
// the last blank then drops " part ". The shorter "my log file.log" keeps its blanks.
TEST(ParseListLineTest, UnixAndDosLinesAsTheHandBrowserReadsThem) {
  struct {
    const char* line;
    const char* name;
    bool folder;
  } cases[] = {
      {"drwxr-xr-x   2 web  staff  4096 Jan 15 10:30 W3SVC1", "W3SVC1", true},
      {"-rw-r--r--   1 web  staff  1234 Jan 15 10:30 ex240115.log", "ex240115.log", false},
      {"01-15-24  10:30AM       <DIR>          W3SVC1", "W3SVC1", true},
      {"01-15-24  10:30AM              1234 ex240115.log", "ex240115.log", false},
      {"01-15-24  10:30AM              1234 my log file.log", "my log file.log", false},
      // A name longer than 30 characters keeps its last 30, and of those the part after the
      // last blank.
      {"-rw-r--r-- 1 web staff 12 Jan 15 10:30 a_really_long_log_file_name_of_the_site.log",
       "_log_file_name_of_the_site.log", false},
      {"-rw-r--r-- 1 web staff 12 Jan 15 10:30 first part and_then_a_long_tail.log",
       "and_then_a_long_tail.log", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ListLine l = TfrmDownLd::ParseListLine(c.line);
    EXPECT_EQ(l.name, c.name);
    EXPECT_EQ(l.is_folder, c.folder);
  }
}

}  // namespace
}  // namespace orv::merge
