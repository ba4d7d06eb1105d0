// One small sample per log format and the format code the detection must give it.

#include <gtest/gtest.h>

#include "mergemonitor/parser/column_map.h"
#include "mergemonitor/parser/parse_file.h"

namespace orv::merge {
namespace {

using testing::Fixture;
using testing::ParseFile;
using testing::ParseOptions;

struct DetectCase {
  const char* file;
  int code;        // LogFormat after the file
  int lines;       // records the file gives
  char separator;  // separator of the file's data lines
};

TEST(FormatDetection, OneSamplePerFormat) {
  const DetectCase cases[] = {
      {"iis_w3c.log", 1, 3, ' '},                 // "#Software: Microsoft ..." then "#Fields:"
      {"w3c_lowercase_software.log", 2, 1, ' '},  // a "#" line naming microsoft
      {"iis_native.log", 4, 3, ','},              // IIS native comma log (W3SVC)
      {"ncsa_common.log", 0, 2, ' '},
      {"ncsa_combined.log", 0, 3, ' '},
      {"ncsa_vhost.log", 0, 2, ' '},   // common log with a prefix field
      {"netscape.log", 0, 1, ' '},     // "format=" header, then common lines
      {"isa_native.log", 19, 2, ','},  // proxy native comma log
      {"quoted_csv.log", 10, 1, ','},
      {"wms.log", 40, 1, ' '},
      {"squid.log", 24, 2, ' '},          // proxy cache log, Unix seconds with fraction
      {"squid_seconds.log", 25, 1, ' '},  // the same without the fraction
      {"log_format.log", 21, 1, '\t'},    // "!!LOG_FORMAT" header
      {"netcache.log", 27, 1, ' '},
      {"angle.log", 26, 1, ' '},           // "<" lines; only "accessed url" lines count
      {"tab.log", 6, 1, '\t'},             // tab-separated, no header
      {"datetime_first.log", 11, 1, ' '},  // date and time in the first two fields
      {"capture.log", 1, 1, ' '},          // a capture-page line in a W3C log
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.file);
    const auto parsed = ParseFile(Fixture(c.file));
    ASSERT_TRUE(parsed.opened);
    EXPECT_EQ(parsed.log_format, c.code);
    EXPECT_EQ(static_cast<int>(parsed.lines.size()), c.lines);
    EXPECT_EQ(parsed.separator, c.separator);
    EXPECT_EQ(parsed.failed, 0);
  }
}

TEST(FormatDetection, ProfileColumnOrderGivesCode1WithItsColumns) {
  // time, date, client, user, method, stem, query, status, bytes, agent, cookie, referer
  const std::string path =
      testing::WriteTemp("custom.log", "x 10.1.2.3 2004-05-06 10:11:12 /custom/page.htm 200 777\n");
  ParseOptions opt;
  opt.settings.log_fil_flds = "030201303004300506303030";
  opt.settings.date_format = "YMD";
  const auto parsed = ParseFile(path, opt);
  ASSERT_EQ(parsed.lines.size(), 1u);
  EXPECT_EQ(parsed.log_format, 1);
  const TMyInfo& l = parsed.lines[0];
  EXPECT_EQ(l.IP, "10.1.2.3 ");
  EXPECT_EQ(l.URL, "/custom/page.htm");
  EXPECT_EQ(l.StatusCode, 200);
  EXPECT_EQ(l.Bytes, 777);
  EXPECT_EQ(l.DDateHour, "2004050610");
}

TEST(FormatDetection, CommonLogPrefixGivesShiftThatTheStoredMapKeeps) {
  const auto first = ParseFile(Fixture("ncsa_vhost.log"));
  ASSERT_EQ(first.lines.size(), 2u);
  EXPECT_EQ(first.lines[0].IP, "1.2.3.4 ");
  EXPECT_EQ(first.lines[0].URL, "/a/b.html");
  EXPECT_EQ(first.lines[0].ServerIP, "www.example.com ");
  EXPECT_EQ(first.lines[0].StatusCode, 301);
  // The stored map folds the shift into the columns: a resumed read gives the same values.
  ColumnMap map;
  SetColumnMap(map, first.map_text);
  EXPECT_EQ(map.ColumnShift, 0);
  EXPECT_EQ(map[kColClient], 1);
  EXPECT_EQ(map[kColStem], 5);
  EXPECT_EQ(map[kColServerIP], 0);

  ParseOptions resumed;
  resumed.q_values = first.map_text;
  resumed.resume_offset = static_cast<std::int64_t>(
      std::string("www.example.com 1.2.3.4 - theuser [10/Feb/2012:16:42:07 -0500] \"GET /a/b.html "
                  "HTTP/1.0\" 301 368 \"-\" \"Mozilla/5.0 (X11; Linux x86_64)\"\n")
          .size());
  const auto second = ParseFile(Fixture("ncsa_vhost.log"), resumed);
  ASSERT_EQ(second.lines.size(), 1u);
  EXPECT_EQ(second.lines[0].IP, "1.2.3.5 ");
  EXPECT_EQ(second.lines[0].URL, "/c.css");
  EXPECT_EQ(second.lines[0].Referer, "http://www.example.com/a/b.html");
  EXPECT_EQ(second.lines[0].DDateHour, "2012021016");  // the date order of the format, too
  EXPECT_EQ(second.lines[0].DTime, "16:42:08");
}

class CountingPrompt final : public UnknownDatePrompt {
 public:
  int ShowUnknownFormat(const UnknownFormatQuestion&) override {
    ++asked;
    return kAnswerIgnore;
  }
  int asked = 0;
};

TEST(FormatDetection, LinesOfNoFormatBeforeTheLogLeaveTheFormatToTheNextLine) {
  const std::string combined =
      "10.0.0.1 - - [01/Mar/2016:02:00:00 +0100] \"GET /a.html HTTP/1.1\" 200 512 \"-\" "
      "\"Mozilla/5.0\"\n"
      "10.0.0.2 - - [01/Mar/2016:02:00:05 +0100] \"GET /b.html HTTP/1.1\" 404 0 "
      "\"http://www.example.com/\" \"Mozilla/5.0\"\n"
      "this line is not a log line\n"
      "10.0.0.1 - - [01/Mar/2016:02:01:00 +0100] \"GET /c.png HTTP/1.1\" 200 90 \"-\" \"-\"\n";
  struct JunkCase {
    const char* name;
    std::string junk;  // what stands before the log's own lines
    int bad_dates;     // lines dropped without a readable date (the junk, and the one in mid-file)
  };
  const JunkCase cases[] = {
      {"words", "hello world\n", 2},
      {"control bytes", "\x01\x02PK\x03 \x7f\n", 2},
      // The reader takes the comma for the separator from it; the log's lines read at blanks.
      {"a comma", "exported, by hand\n", 2},
      {"a tab", "exported\tby hand\n", 2},
      {"a bracket", "[ not a date ]\n", 2},
      {"two lines", "garbage\n=== more garbage ===\n", 3},
      {"none", "", 1},
  };
  for (const JunkCase& c : cases) {
    SCOPED_TRACE(c.name);
    CountingPrompt prompt;
    ParseOptions opt;
    opt.prompt = &prompt;
    const auto parsed = ParseFile(testing::WriteTemp("junk.log", c.junk + combined), opt);
    EXPECT_EQ(parsed.log_format, kFormatCommon);
    ASSERT_EQ(parsed.lines.size(), 3u);
    EXPECT_EQ(parsed.lines[0].URL, "/a.html");
    EXPECT_EQ(parsed.lines[1].Referer, "http://www.example.com/");
    EXPECT_EQ(parsed.lines[2].DTime, "02:01:00");
    EXPECT_EQ(parsed.bad_dates, c.bad_dates);
    EXPECT_EQ(parsed.failed, 0);
    EXPECT_EQ(parsed.separator, ' ');
    // A line that only tried a format asks nothing; the one in mid-file is the log's own case.
    EXPECT_EQ(prompt.asked, 1);
  }
}

}  // namespace
}  // namespace orv::merge
