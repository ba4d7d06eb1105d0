/*
 * Checks how a log file becomes a run of lines with resume positions, mostly on small files
 * written by the test itself. A reader is opened at an offset, which also settles the separator,
 * and then NextLine is called until it reports the end; the current line and the position are read
 * from the reader after each call. Choices such as the split limit or holding back an unended line
 * are made after OpenLog, because opening clears them. The position matters most: it is where a
 * later run would go on, so the tests compare it byte by byte. CheckNulTail is tested apart, as it
 * works on a path without a reader.
 */
#include "mergemonitor/parser/log_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mergemonitor/parser/parse_file.h"

namespace orv::merge {
namespace {

using testing::TestReaderOptions;
using testing::WriteTemp;

// One NextLine call: its result, with the line's text and the resume position as they stood right
// after it.
struct ReadLine {
  NextLineResult result;
  std::string text;
  std::int64_t position;
};

// The result that ends the loop is recorded too, so the size is one more than the lines read and
// skipped. A file with two lines gives three entries.
std::vector<ReadLine> ReadAll(LogReader& reader) {
  std::vector<ReadLine> out;
  for (;;) {
    const NextLineResult r = reader.NextLine();
    // The text is copied into a string of its own, since the reader's current line changes with
    // the next call.
    out.push_back({r, std::string(reader.line().text), reader.LinePosition()});
    // A read error has to stop the loop as well, or a failing file might keep it running without
    // end.
    if (r == NextLineResult::kEnd || r == NextLineResult::kReadError) break;
  }
  return out;
}

// file_size is unsigned and positions are signed; the cast avoids comparing the two kinds.
std::int64_t FileSize(const std::string& path) {
  return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

// After a failed open the reader stays usable: NextLine reports the end, so a reading loop
// finishes at once.
TEST(LogReader, MissingFileIsAnError) {
  LogReader reader(TestReaderOptions());
  const Status s = reader.OpenLog(::testing::TempDir() + "/no-such-log", 0);
  EXPECT_EQ(s.code(), Code::kIo);
  EXPECT_FALSE(reader.is_open());
  EXPECT_EQ(reader.NextLine(), NextLineResult::kEnd);
}

// The same text with three kinds of line end. With LF, the first line ends at 11, the blank one at
// 15 and the third at 33; with CRLF the third ends at 36. Spaces at both ends of a line are
// trimmed, but they still count in the position.
TEST(LogReader, LinesPositionsAndBlankLines) {
  for (const std::string eol : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : eol == "\r" ? "CR" : "CRLF");
    const std::string a = "first line";
    const std::string b = "  second   line  ";
    const std::string text = a + eol + "   " + eol + b + eol + "last without end";
    const std::string path = WriteTemp("lines.log", text);
    LogReader reader(TestReaderOptions());
    ASSERT_TRUE(reader.OpenLog(path, 0).ok());
    const auto lines = ReadAll(reader);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].result, NextLineResult::kLine);
    EXPECT_EQ(lines[0].text, a);
    EXPECT_EQ(lines[0].position, static_cast<std::int64_t>(a.size() + eol.size()));
    EXPECT_EQ(lines[1].result, NextLineResult::kSkipped);  // blank: the position stays
    // A blank line doesn't move the position by itself; its bytes are added when the next real
    // line is read, as the sum for lines[2] shows.
    EXPECT_EQ(lines[1].position, lines[0].position);
    EXPECT_EQ(lines[2].text, "second   line");
    EXPECT_EQ(lines[2].position,
              static_cast<std::int64_t>(a.size() + 3 + b.size() + 3 * eol.size()));
    EXPECT_EQ(lines[3].text, "last without end");
    EXPECT_EQ(lines[3].position, FileSize(path));
    EXPECT_EQ(lines[4].result, NextLineResult::kEnd);
  }
}

// "one 1" and its line end take 6 bytes, so offset 6 begins exactly at "two 2", and the position
// after that line is 12.
TEST(LogReader, ResumeOffsetStartsAtTheNextLine) {
  const std::string path = WriteTemp("resume.log", "one 1\ntwo 2\nthree 3\n");
  LogReader reader(TestReaderOptions());
  ASSERT_TRUE(reader.OpenLog(path, 6).ok());
  const auto lines = ReadAll(reader);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "two 2");
  EXPECT_EQ(lines[0].position, 12);
  // ReadAll ran on to the end, and there the reader holds no fields of the last line any more.
  EXPECT_EQ(reader.line().field_count, 0);
  EXPECT_EQ(lines[1].text, "three 3");

  // A resume offset at the end reads nothing and leaves the position at 0 (nothing reached).
  ASSERT_TRUE(reader.OpenLog(path, FileSize(path)).ok());
  EXPECT_EQ(reader.NextLine(), NextLineResult::kEnd);
  EXPECT_EQ(reader.LinePosition(), 0);
}

// OpenLog looks ahead in the file to choose the separator, so it is known before the first
// NextLine.
TEST(LogReader, SeparatorChoice) {
  struct Row {
    const char* text;
    char separator;
  };
  // In the second row the comma stands at offset 7 and counts; in the fourth it stands at offset
  // 41 and is passed over. The last row has both a comma and a tab and still gets a space.
  const Row rows[] = {
      {"a b c\nd e f\n", ' '},
      {"1.2.3.4, -, 03/20/01, x\n", ','},
      {"a\tb\tc\n", '\t'},
      {"a b c d e f g h i j k l m n o p q r s t u,v\n", ' '},  // comma too far right
      {"1.2.3.4, -\na\tb\n", '\t'},                            // a later line overrides
      {"#Software: x,y\na\tb\n", ' '},                         // "#Software" ends the look
      {"format=a,b\t c\n", ' '},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const std::string path = WriteTemp("sep.log", r.text);
    LogReader reader(TestReaderOptions());
    ASSERT_TRUE(reader.OpenLog(path, 0).ok());
    EXPECT_EQ(reader.separator(), r.separator);
  }
}

// Stray characters before "#Software" are removed, so the header is still recognized as one.
TEST(LogReader, LineCleanUp) {
  const std::string path =
      WriteTemp("clean.log", "xy#Software: Microsoft IIS\n\"GET /\" \"\" [a b] end\n");
  LogReader reader(TestReaderOptions());
  ASSERT_TRUE(reader.OpenLog(path, 0).ok());
  ASSERT_EQ(reader.NextLine(), NextLineResult::kLine);
  EXPECT_EQ(reader.line().text, "#Software: Microsoft IIS");
  ASSERT_EQ(reader.NextLine(), NextLineResult::kLine);
  const LogLine& l = reader.line();
  // Quotes and brackets both hold a field together across spaces, but quotes are taken off while
  // brackets stay. The empty pair becomes "-", which keeps the later fields at their places.
  ASSERT_EQ(l.field_count, 4);
  EXPECT_EQ(l.Field(0), "GET /");
  EXPECT_EQ(l.Field(1), "-");  // "" became "- "
  EXPECT_EQ(l.Field(2), "[a b]");
  EXPECT_EQ(l.Field(3), "end");
}

// A reader that splits only the first fields: the line split whole on demand is the line as
// NextLine splits it without a limit; a new file splits whole again.
TEST(LogReader, ASplitLimitGivesTheFirstFieldsAndTheWholeLineOnDemand) {
  // The first line has 7 fields, more than the limit of 3; the second has 2, fewer than the limit,
  // so the limit must not invent any.
  const std::string path = WriteTemp(
      "limit.log", "1.2.3.4 - - [01/Mar/2024:10:00:00 +0000] \"GET / HTTP/1.0\" 200 5\na b\n");
  LogReader whole(TestReaderOptions());
  LogReader limited(TestReaderOptions());
  ASSERT_TRUE(whole.OpenLog(path, 0).ok());
  ASSERT_TRUE(limited.OpenLog(path, 0).ok());
  // Set after OpenLog, since opening a file removes the limit; the last check of this test relies
  // on that.
  limited.set_split_limit(3);
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(whole.NextLine(), NextLineResult::kLine);
    ASSERT_EQ(limited.NextLine(), NextLineResult::kLine);
    const LogLine& w = whole.line();
    // A reference to the reader's own line, so after SplitWhole it shows the full set of fields
    // without being fetched again.
    const LogLine& l = limited.line();
    ASSERT_EQ(l.field_count, std::min(3, w.field_count));
    for (int i = 0; i < l.field_count; ++i) EXPECT_EQ(l.Field(i), w.Field(i));
    limited.SplitWhole();
    ASSERT_EQ(l.field_count, w.field_count);
    EXPECT_EQ(l.fields_seen, w.fields_seen);
    for (int i = 0; i < w.field_count; ++i) EXPECT_EQ(l.Field(i), w.Field(i));
  }
  ASSERT_TRUE(limited.OpenLog(path, 0).ok());
  ASSERT_EQ(limited.NextLine(), NextLineResult::kLine);
  EXPECT_EQ(limited.line().field_count, 7);
}

TEST(LogReader, LinesLongerThanTheBlock) {
  LogReaderOptions small;
  small.block_bytes = 16;
  std::string text;
  std::vector<std::string> want;
  for (int i = 0; i < 20; ++i) {
    want.push_back("line-" + std::to_string(i) + " x" +
                   std::string(static_cast<std::size_t>(i * 7), 'x'));
    text += want.back() + "\n";
  }
  const std::string path = WriteTemp("long.log", text);
  LogReader reader(small);
  ASSERT_TRUE(reader.OpenLog(path, 0).ok());
  std::vector<std::string> got;
  while (reader.NextLine() == NextLineResult::kLine) got.emplace_back(reader.line().text);
  EXPECT_EQ(got, want);
  EXPECT_EQ(reader.LinePosition(), FileSize(path));
}

// The first line ends at 4, the NUL line takes 5 bytes to 9, and "b 2" ends at 13. The 40 NUL
// bytes after it are space not yet written, so passing them would lose lines written there later.
TEST(LogReader, NulTailEndsTheFileAndNulLinesInsideAreSkipped) {
  std::string text = "a 1\n";
  text += std::string(3, '\0') + "x\n";  // a line beginning with NUL inside the file
  text += "b 2\n";
  text += std::string(40, '\0');  // the NUL tail of a preallocated log
  const std::string path = WriteTemp("nul.log", text);
  LogReader reader(TestReaderOptions());
  ASSERT_TRUE(reader.OpenLog(path, 0).ok());
  EXPECT_TRUE(reader.HasNul());
  const auto lines = ReadAll(reader);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "a 1");
  EXPECT_EQ(lines[1].result, NextLineResult::kSkipped);
  EXPECT_EQ(lines[1].position, 9);  // moved past the NUL line
  EXPECT_EQ(lines[2].text, "b 2");
  EXPECT_EQ(lines[3].result, NextLineResult::kEnd);
  EXPECT_EQ(lines[3].position, 13);  // the resume position stays before the NUL tail
}

// A last line without a line end may still be growing. Held back, it leaves the position at 8, so
// the 8 bytes of "c 3 half" are read whole next time; otherwise the position goes to 16, the end
// of the file.
TEST(LogReader, AnUnendedLastLineIsHeldBackOnlyWhenAsked) {
  const std::string path = WriteTemp("unended.log", "a 1\nb 2\nc 3 half");
  for (const bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "held" : "read");
    LogReader reader(TestReaderOptions());
    ASSERT_TRUE(reader.OpenLog(path, 0).ok());
    // Has to follow OpenLog, which resets the choice to reading the line.
    reader.HoldUnendedLastLine(hold);
    const auto lines = ReadAll(reader);
    ASSERT_EQ(lines.size(), hold ? 3u : 4u);
    EXPECT_EQ(lines[1].text, "b 2");
    EXPECT_EQ(lines.back().result, NextLineResult::kEnd);
    EXPECT_EQ(lines.back().position, hold ? 8 : FileSize(path));
    EXPECT_EQ(reader.HeldBytes(), hold ? 8 : 0);  // "c 3 half"
    // Opening again forgets the choice.
    ASSERT_TRUE(reader.OpenLog(path, 8).ok());
    EXPECT_EQ(reader.NextLine(), NextLineResult::kLine);
    EXPECT_EQ(reader.line().text, "c 3 half");
  }
  // A NUL tail is no line being written: it ends the file either way.
  const std::string nul = WriteTemp("unended-nul.log", "a 1\n" + std::string(8, '\0'));
  LogReader reader(TestReaderOptions());
  ASSERT_TRUE(reader.OpenLog(nul, 0).ok());
  reader.HoldUnendedLastLine(true);
  const auto lines = ReadAll(reader);
  EXPECT_EQ(lines.back().position, 4);
  EXPECT_EQ(reader.HeldBytes(), 0);
}

// Decides whether anything was written beyond a known offset or just NUL bytes follow, and cuts
// the file there when asked to and no data follows.
TEST(LogReader, CheckNulTail) {
  const std::string head = "a 1\nb 2\n";
  const auto offset = static_cast<std::int64_t>(head.size());
  {
    SCOPED_TRACE("all NUL after the offset: no data; cut with truncate");
    const std::string path = WriteTemp("tail1.log", head + std::string(100, '\0'));
    const NulTailCheck keep = CheckNulTail(path, false, offset);
    EXPECT_FALSE(keep.data_follows);
    // The low digit goes with data_follows. The 0x100 goes with the truncate argument, not with an
    // actual cut: the case with data below gives 0x101 although truncated is false.
    EXPECT_EQ(keep.Code(), 0x000);
    EXPECT_EQ(FileSize(path), offset + 100);
    const NulTailCheck cut = CheckNulTail(path, true, offset);
    EXPECT_FALSE(cut.data_follows);
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.Code(), 0x100);
    EXPECT_EQ(FileSize(path), offset);
  }
  {
    SCOPED_TRACE("data after NULs: reported, never cut");
    const std::string path = WriteTemp("tail2.log", head + std::string(5000, '\0') + "c 3\n");
    const NulTailCheck check = CheckNulTail(path, true, offset);
    EXPECT_TRUE(check.data_follows);
    EXPECT_FALSE(check.truncated);
    // The first byte that isn't NUL is at 8 + 5000 = 5008, and the file keeps its full 5012 bytes.
    EXPECT_EQ(check.first_data_offset, offset + 5000);
    EXPECT_EQ(check.Code(), 0x101);
    EXPECT_EQ(FileSize(path), offset + 5004);
  }
  {
    SCOPED_TRACE("a short new line is data");
    const std::string path = WriteTemp("tail3.log", head + "c\n");
    EXPECT_TRUE(CheckNulTail(path, true, offset).data_follows);
  }
  {
    SCOPED_TRACE("nothing after the offset, offset 0, missing file");
    const std::string path = WriteTemp("tail4.log", head);
    EXPECT_FALSE(CheckNulTail(path, true, offset).data_follows);
    const std::string zeros = WriteTemp("tail5.log", std::string(64, '\0'));
    // Offset 0 is an exception: the file is all NUL and truncation is asked for, yet its 64 bytes
    // stay.
    const NulTailCheck at0 = CheckNulTail(zeros, true, 0);
    EXPECT_FALSE(at0.data_follows);
    EXPECT_FALSE(at0.truncated);  // never cut to nothing
    EXPECT_EQ(FileSize(zeros), 64);
    // A file that can't be found is reported as having data, not as an empty tail.
    EXPECT_TRUE(CheckNulTail(::testing::TempDir() + "/no-such-log", true, 0).data_follows);
  }
}

TEST(LogReader, CloseWritesTheAccessDataOfAnAccessLog) {
  const std::filesystem::path site = std::filesystem::path(testing::TestDir()) / "site-ad";
  // Files left by an earlier run are removed first, because an AccessData.txt that already exists
  // would not be written again.
  std::filesystem::remove_all(site);
  std::filesystem::create_directories(site / "Data");
  const std::string text(300, 'a');
  // The name matters here: closing "access_log" writes the file, closing "ex0101.log" doesn't. The
  // 300 letters are more than the 256 that get stored.
  const std::string path = WriteTemp("access_log", text + "\n");
  LogReader reader(TestReaderOptions());
  ASSERT_TRUE(reader.OpenLog(path, 0).ok());
  EXPECT_TRUE(reader.CloseLog(site / "Data").ok());
  std::ifstream in(site / "Data" / "AccessData.txt", std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, text.substr(0, 256));

  // An existing file is kept; other logs write nothing.
  const std::string other = WriteTemp("ex0101.log", "b\n");
  ASSERT_TRUE(reader.OpenLog(other, 0).ok());
  EXPECT_TRUE(reader.CloseLog(site / "Data").ok());
  // The file is removed so that its absence after the second close shows that this log wrote none.
  std::filesystem::remove(site / "Data" / "AccessData.txt");
  ASSERT_TRUE(reader.OpenLog(other, 0).ok());
  EXPECT_TRUE(reader.CloseLog(site / "Data").ok());
  EXPECT_FALSE(std::filesystem::exists(site / "Data" / "AccessData.txt"));
}

}  // namespace
}  // namespace orv::merge
