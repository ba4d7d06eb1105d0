/*
 * Checks the helpers that turn settings text into values for a merge: scan interval labels against
 * stored seconds, the limits for lines and threads, and the functions for folder lists and source
 * paths. The tests feed literal text straight to the functions and compare the result, without a
 * fixture, so a new case is one more line or table row.
 */
#include "mergemonitor/run/scan_interval.h"

#include <gtest/gtest.h>

#include "mergemonitor/run/log_folders.h"

namespace orv::merge {
namespace {

TEST(ScanInterval, LabelsAndStoredSeconds) {
  EXPECT_EQ(ScanIntervalLabelOf("21600"), "6 hours");
  EXPECT_EQ(ScanIntervalLabelOf("300"), "5 minutes");
  EXPECT_EQ(ScanIntervalLabelOf("1234"), "5 minutes");
  EXPECT_EQ(ScanIntervalLabelOf("0300"), "5 minutes");  // compared as text
  // Seconds that are not in the table read as "5 minutes", while an unknown label below gives
  // empty text.
  EXPECT_EQ(ScanIntervalLabelOf(""), "5 minutes");
  EXPECT_EQ(ScanIntervalSecondsOf("1 month"), "2520000");
  EXPECT_EQ(ScanIntervalSecondsOf("2 seconds"), "2");
  EXPECT_EQ(ScanIntervalSecondsOf(""), "");
  EXPECT_EQ(ScanIntervalSecondsOf("3 weeks"), "");
  for (const ScanIntervalItem& item : kScanIntervals) {
    // An empty label cannot make the round trip: its seconds are "", which reads back as "5
    // minutes".
    if (item.label[0] == '\0') continue;
    SCOPED_TRACE(item.label);
    EXPECT_EQ(ScanIntervalLabelOf(ScanIntervalSecondsOf(item.label)), item.label);
  }
}

// Numbers below 10000 are raised to it, even -5. Text that is not wholly a number gives 200000, so
// "12x" is not read as 12.
TEST(ScanInterval, MaxLinesPerProfileIsNormalised) {
  struct Case {
    const char* text;
    long long value;
  } cases[] = {{"5000", 10000},    {"10000", 10000}, {"abc", 200000}, {"", 200000},
               {"250000", 250000}, {"12x", 200000},  {"-5", 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NormaliseMaxLinesPerProfile(c.text), c.value);
  }
}

// Text that is no number takes the machine's count, and the result is held to 1 to 64: "" on 500
// gives 64, on 0 it gives 1. A number ignores the machine, so "8" on 2 stays 8, and one too long
// for an integer ends at 64, not at the machine's 4.
TEST(ScanInterval, MergeThreadsIsNormalised) {
  struct Case {
    const char* text;
    unsigned machine;
    int value;
  } cases[] = {{"", 12, 12},
               {"", 0, 1},
               {"", 500, 64},
               {"abc", 6, 6},
               {"1", 12, 1},
               {"8", 2, 8},
               {"0", 12, 1},
               {"-3", 12, 1},
               {"99", 4, 64},
               {"4x", 16, 16},
               {"99999999999999999999", 4, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " on " + std::to_string(c.machine));
    EXPECT_EQ(NormaliseMergeThreads(c.text, c.machine), c.value);
  }
}

TEST(LogFolders, JoinSplitAndResolve) {
  EXPECT_EQ(JoinLogFolders("a\r\nb\nc\rd"), "a;b;c;d");
  // The folder part keeps its last separator, so folder and mask joined give the entry again.
  EXPECT_EQ(ExtractFolderPart("/srv/logs/ex*.log"), "/srv/logs/");
  EXPECT_EQ(ExtractFolderPart("logs\\ex*.log"), "logs\\");
  EXPECT_EQ(ExtractFolderPart("ex*.log"), "");
  EXPECT_TRUE(IsFtpMethod(" autoresumeftp "));
  EXPECT_FALSE(IsFtpMethod("File"));
  EXPECT_EQ(ResolveSourcePath(".\\logs\\", "/root/"), "/root/logs/");
  EXPECT_EQ(ResolveSourcePath("logs/a", "/root/"), "/root/logs/a");
  EXPECT_EQ(ResolveSourcePath("/abs/a", "/root/"), "/abs/a");
  EXPECT_EQ(ResolveSourcePath("", "/root/"), "");
}

}  // namespace
}  // namespace orv::merge
