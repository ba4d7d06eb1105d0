/*
 * Checks the small conversions the log engine builds on: text to numbers and dates, probes of a
 * file's size and line ends, the text form of a column map, the date order and the second
 * splitting of a line. Bad input mostly comes back as an ordinary value such as 0 or an empty
 * string, so those results are tested beside the good ones. The column map is tested as a round
 * trip, since its stored text has to restore the same columns when a file is resumed.
 */
#include "mergemonitor/parser/engine_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "mergemonitor/parser/column_map.h"
#include "mergemonitor/parser/parse_file.h"
#include "platform/datetime/datetime.h"

namespace orv::merge {
namespace {

TEST(EngineHelpers, NumberField) {
  // Digits count only when a blank or the end follows them: "12 bytes" gives 12 but "12abc" gives
  // 0. A sign is not accepted, and a value above INT64_MAX gives 0 instead of wrapping or being
  // clamped.
  const struct {
    const char* text;
    std::int64_t value;
  } rows[] = {{"2326", 2326},
              {" 17 ", 17},
              {"12 bytes", 12},
              {"-", 0},
              {"", 0},
              {"abc", 0},
              {"12abc", 0},
              {"-5", 0},
              {"9223372036854775807", INT64_MAX},
              {"99999999999999999999", 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(NumberField(r.text), r.value);
  }
}

TEST(EngineHelpers, SmallRoutines) {
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(12), "12");
  // Empty text passes, so a caller that needs at least one digit must check for that separately.
  EXPECT_TRUE(AllDigits(""));
  EXPECT_TRUE(AllDigits("0123"));
  EXPECT_FALSE(AllDigits("12a"));
  EXPECT_EQ(ReplaceWord("/logs/access_log", "access", "referer"), "/logs/referer_log");
  EXPECT_EQ(ReplaceWord("/logs/x", "access", "agent"), "");
  EXPECT_EQ(SplitWords("  a  bb   ccc "), (std::vector<std::string>{"a", "bb", "ccc"}));
  // The arguments run year, month, minute, second, hour, day: "10" and "20" become 00:10:20, not
  // ten o'clock.
  EXPECT_EQ(EncodeLineDate("2004", "03", "10", "20", "0", "01"),
            dt::EncodeDateTime(2004, 3, 1, 0, 10, 20));
  // A date that does not exist, such as 30 February or month 0, gives 0.
  EXPECT_EQ(EncodeLineDate("2004", "02", "0", "0", "0", "30"), 0);
  EXPECT_EQ(EncodeLineDate("2004", "0", "0", "0", "0", "1"), 0);
}

TEST(EngineHelpers, FilesMeasureAndLineEnds) {
  const std::string small = testing::WriteTemp("hundred.log", std::string(100, 'x'));
  EXPECT_EQ(MeasureFile(small), 1);
  const std::string big = testing::WriteTemp("big.log", std::string(4000, 'x'));
  EXPECT_EQ(MeasureFile(big), 20);
  // Only a lone CR gives 1; 2 covers CRLF, LF and a file that cannot be opened.
  EXPECT_EQ(LineEndOf(testing::WriteTemp("cr.log", "a\rb\r")), 1);
  EXPECT_EQ(LineEndOf(testing::WriteTemp("crlf.log", "a\r\nb\r\n")), 2);
  EXPECT_EQ(LineEndOf(testing::WriteTemp("lf.log", "a\nb\n")), 2);
  EXPECT_EQ(LineEndOf(::testing::TempDir() + "/no-such-file"), 2);
}

TEST(EngineHelpers, ColumnMapText) {
  ColumnMap map;
  ResetColumnMap(map);
  map.LogFormat = 0;
  // In the text each number takes two digits, after a pair for the format, and 30 marks an absent
  // column. Format 0 and the first columns 3, 3, 0 thus begin "00030300".
  map.SetMain({3, 3, 0, 2, 4, 4, 30, 5, 6, 8, 30, 7});
  map[kColPackets] = 30;
  const std::string text = ColumnMapText(map);
  EXPECT_EQ(text, "00030300020404300506083007303030303030");
  ColumnMap back;
  SetColumnMap(back, text);
  EXPECT_EQ(back.col, map.col);
  EXPECT_EQ(back.LogFormat, 0);

  // A client column moved left of the first field (a common log whose first field is "-") reads
  // as empty: it is stored as absent, so the pairs after it stay in place.
  ColumnMap left = map;
  left[kColClient] = -1;
  EXPECT_EQ(ColumnMapText(left), "00030330020404300506083007303030303030");

  ColumnMap five;
  SetColumnMap(five, "05" + std::string(36, ' '));
  EXPECT_EQ(five.LogFormat, 5);
  for (Col c : kMainColumns) EXPECT_FALSE(five.Present(c));

  ColumnMap kept = map;
  SetColumnMap(kept, "   ");  // an empty text changes nothing
  EXPECT_EQ(kept.col, map.col);

  ColumnMap garbage;
  SetColumnMap(garbage, "01x3");
  EXPECT_EQ(garbage.LogFormat, 1);
  EXPECT_FALSE(garbage.Present(kColTime));
}

TEST(EngineHelpers, DateOrder) {
  // One map serves all rows, so each order must replace all three positions left by the row
  // before.
  ColumnMap map;
  const struct {
    const char* format;
    int y, m, d;
  } rows[] = {{"YMD", 0, 1, 2}, {"YDM", 0, 2, 1}, {"DMY", 2, 1, 0}, {"MDY", 2, 0, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.format);
    SetDateOrder(map, r.format);
    EXPECT_EQ(map.YearPart, r.y);
    EXPECT_EQ(map.MonthPart, r.m);
    EXPECT_EQ(map.DayPart, r.d);
    SetDateOrder(map, "Auto-detect");  // unchanged
    EXPECT_EQ(map.MonthPart, r.m);
  }
}

TEST(EngineHelpers, ResplitLine) {
  ResplitScratch scratch;
  LogLine out;
  // Splitting at blanks also drops the commas around fields, while empty quotes become "-", so the
  // fields after them keep their positions.
  EXPECT_EQ(ResplitLine(R"(a, "b c",, "" d-)", " ", false, 0, 30, scratch, out), 4);
  EXPECT_EQ(out.Field(0), "a");
  EXPECT_EQ(out.Field(1), "b c");
  EXPECT_EQ(out.Field(2), "-");
  EXPECT_EQ(out.Field(3), "d-");
  EXPECT_EQ(ResplitLine("x-, y,z", ",", true, 0, 30, scratch, out), 3);
  EXPECT_EQ(out.Field(0), "x");  // a trailing "-" of the first field goes
  EXPECT_EQ(out.Field(1), "y");
  std::string many;
  for (int i = 0; i < 40; ++i) many += "f ";
  EXPECT_EQ(ResplitLine(many, " ", false, 0, 30, scratch, out), 25);  // capacity less 5
}

}  // namespace
}  // namespace orv::merge
