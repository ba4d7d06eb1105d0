// The report rows as a user reads them, over small hand-made results.
#include "tools/orvreport/readable_csv.h"

#include <gtest/gtest.h>

#include "tools/orvreport/report_command.h"

namespace orv::tools {
namespace {

using report::CellValue;
using report::ResultRows;

// The table name is fixed and no row ids are given; each inner vector must list its cells in the
// order of `columns`.
ResultRows Rows(std::vector<std::string> columns, std::vector<std::vector<CellValue>> rows) {
  return ResultRows{.table = "ZR1", .columns = std::move(columns), .row_ids = {}, .rows = rows};
}

// A day may arrive as a serial number or as yyyymmdd text, and both must print as the same ISO
// form. The second row also covers a null cell and empty text, which both print as an empty field.
TEST(ReadableCsv, ValuesAsAUserReadsThem) {
  // 45352 is the day number of 2024-03-01; 45352.5 noon of that day.
  const ResultRows rows = Rows(
      {"DDATE", "FILENAME", "MYINDEX", "NKB", "_DELETED", "DDATETIME", "DYEARMONTH", "DWEEKNO"},
      {{std::int64_t{45352}, std::string("/a, \"b\".html   "), std::string("        24"),
        std::int64_t{1024}, std::int64_t{0}, 45352.5, std::string("202403"), std::string("202409")},
       {std::string("20240302"), std::string("/c.html"), std::string("  3"), 2.0, std::int64_t{0},
        std::monostate{}, std::string(""), std::string("")}});
  // NKB is printed under the heading BYTES with its value unscaled (1024 stays 1024), _DELETED is
  // dropped, and the double 2.0 prints without a fraction. Padding goes from either end, and the
  // quotes inside the file name are doubled.
  EXPECT_EQ(ReadableCsv(rows),
            "DDATE,FILENAME,MYINDEX,BYTES,DDATETIME,DYEARMONTH,DWEEKNO\n"
            "2024-03-01,\"/a, \"\"b\"\".html\",24,1024,2024-03-01 12:00:00,2024-03,2024-W09\n"
            "2024-03-02,/c.html,3,2,,,\n");
}

TEST(ReadableCsv, TheTimeStampsOfClickPathsAndVisitorsAreDates) {
  // The fraction is the part of the day gone by: .75 of 24 hours is 18:00.
  const ResultRows rows =
      Rows({"IP", "MYDATETIME", "LASTSEEN"}, {{std::string("10.0.0.1"), 45352.75, 45352.5}});
  EXPECT_EQ(ReadableCsv(rows),
            "IP,MYDATETIME,LASTSEEN\n10.0.0.1,2024-03-01 18:00:00,2024-03-01 12:00:00\n");
}

TEST(ReadableCsv, ATheColumnIsLeftOutOnlyWhereItRepeatsAnother) {
  // THEFILENAME repeats FILENAME; THECLIENTS counts something CLIENTS does not.
  const ResultRows rows =
      Rows({"FILENAME", "CLIENTS", "THEFILENAME", "THECLIENTS"},
           {{std::string("/a"), std::int64_t{3}, std::string("/a  "), std::int64_t{5}},
            {std::string("/b"), std::int64_t{1}, std::string("/b"), std::int64_t{1}}});
  // Trailing padding does not count as a difference, so "/a  " still repeats "/a". One differing
  // row is enough to keep a column: 5 against 3 keeps THECLIENTS although the second row has 1 in
  // both.
  EXPECT_EQ(ReadableCsv(rows), "FILENAME,CLIENTS,THECLIENTS\n/a,3,5\n/b,1,1\n");
  // Without rows the names decide.
  EXPECT_EQ(ReadableCsv(Rows({"IP", "THEIP", "THECLIENTS"}, {})), "IP,THECLIENTS\n");
}

TEST(PlainErrorText, MarkupLeftOutLineBreaksKept) {
  // A break between two texts becomes "; ", while the one at the end leaves no separator behind.
  // Both <BR> and <br> are recognised.
  EXPECT_EQ(PlainErrorText("Error: the report query<BR>no such table: <b>Complete</b><br>"),
            "Error: the report query; no such table: Complete");
  // A lone "<" that opens no tag must survive as text.
  EXPECT_EQ(PlainErrorText("a < b"), "a < b");
}

}  // namespace
}  // namespace orv::tools
