// The values a parsed line carries, per format.

#include "mergemonitor/parser/line_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mergemonitor/parser/parse_file.h"
#include "platform/datetime/datetime.h"

namespace orv::merge {
namespace {

using testing::Fixture;
using testing::ParseFile;
using testing::ParseOptions;
using testing::WriteTemp;

// Expected moments are day numbers held in a double: the whole part counts days and the fraction
// is the time of day, so std::floor gives the bare date. One second is about 1.16e-5 of a day, and
// the 1e-7 that ExpectMoment allows is 8.64 milliseconds, so a value that is off by one second
// fails.
double At(int y, int mo, int d, int h, int mi, int s) {
  return dt::EncodeDateTime(y, mo, d, h, mi, s);
}
// Date-times built from text parts agree to well below a second.
void ExpectMoment(double got, double want) { EXPECT_NEAR(got, want, 1e-7); }

// Follows one line of the common format through the fields derived from it, then a second line for
// the cases the first can't show: a default page, a month name and a size of "-".
TEST(LineParserNcsa, CommonLogValues) {
  ParseOptions opt;
  opt.settings.def_page = "index.html";
  const auto parsed = ParseFile(Fixture("ncsa_common.log"), opt);
  // ASSERT and not EXPECT, because the test goes on to index lines[0] and lines[1]; with fewer
  // lines those accesses would run past the end of the vector.
  ASSERT_EQ(parsed.lines.size(), 2u);
  const TMyInfo& a = parsed.lines[0];
  ExpectMoment(a.DDateTime, At(2000, 10, 10, 13, 55, 36));  // the line's -0700 is not applied
  // Year, month, day and hour run together, each at a fixed width: 2000, 10, 10 and 13 give
  // 2000101013.
  EXPECT_EQ(a.DDateHour, "2000101013");
  EXPECT_EQ(a.DYear, "2000");
  EXPECT_EQ(a.DMonth, "10");
  EXPECT_EQ(a.DTime, "13:55:36");
  // The trailing space belongs to the stored value of addresses and user names; a comparison
  // without it would fail.
  EXPECT_EQ(a.IP, "127.0.0.1 ");
  EXPECT_EQ(a.AuthUser, "frank ");
  EXPECT_EQ(a.URL, "/apache_pb.gif");
  EXPECT_EQ(a.FileType, ".gif");
  EXPECT_TRUE(a.IsImage);
  EXPECT_EQ(a.StatusCode, 200);
  EXPECT_EQ(a.Bytes, 2326);
  // The common format carries neither browser nor referrer, and a missing one reads as "Unknown",
  // not as an empty string.
  EXPECT_EQ(a.Agent, "Unknown");
  EXPECT_EQ(a.Referer, "Unknown");
  // Status 200 goes with "Reloaded" here; the 304 in the combined log gives "Cache".
  EXPECT_EQ(a.Cached, "Reloaded");
  EXPECT_EQ(a.ClientLabel, "Unknown");
  EXPECT_EQ(a.KeysIndex, "1         ");
  EXPECT_EQ(a.Hits, 1);
  // Exact equality is fine here, since a whole day number has no fraction to round.
  EXPECT_EQ(a.DDateOnly, std::floor(a.DDateTime));

  const TMyInfo& b = parsed.lines[1];
  EXPECT_EQ(b.URL, "/docs/index.html");  // default page after a final "/"
  // The type comes from the URL with its default page already added: "/docs/" alone has no
  // extension, yet ".html" is expected.
  EXPECT_EQ(b.FileType, ".html");
  EXPECT_EQ(b.DMonth, "02");  // "Feb"
  EXPECT_EQ(b.Bytes, 0);      // "-"
  // "Foo" is no month: the third line is dropped and counted.
  EXPECT_EQ(parsed.bad_dates, 1);
}

// The shift has to happen before the text parts are made, or the day, month and hour strings would
// disagree with DDateTime. Both directions cross the end of February: back into the 29th of leap
// year 2016, and forward from the 28th straight to 1 March in 2001.
TEST(LineParserNcsa, TimeZoneMovesEveryDatePart) {
  ParseOptions opt;
  opt.settings.time_zone_hours = -5;
  const auto parsed = ParseFile(Fixture("ncsa_combined.log"), opt);
  ASSERT_EQ(parsed.lines.size(), 3u);
  const TMyInfo& a = parsed.lines[0];  // 01/Mar/2016 02:00:00 - 5 hours
  ExpectMoment(a.DDateTime, At(2016, 2, 29, 21, 0, 0));
  ExpectMoment(a.DDateTimeShifted, At(2016, 2, 29, 21, 0, 0));
  EXPECT_EQ(a.DDay, "29");
  EXPECT_EQ(a.DMonth, "02");
  EXPECT_EQ(a.DHour, "21");
  EXPECT_EQ(a.DTime, "21:00:00");
  EXPECT_EQ(a.DDateHour, "2016022921");

  // The same options are used again with the opposite sign; 23:59:59 plus 5 hours is 04:59:59 on
  // the next day, so the hour key ends in 04.
  opt.settings.time_zone_hours = 5;
  const auto common = ParseFile(Fixture("ncsa_common.log"), opt);
  ASSERT_EQ(common.lines.size(), 2u);  // 28/Feb/2001 23:59:59 + 5 hours
  ExpectMoment(common.lines[1].DDateTime, At(2001, 3, 1, 4, 59, 59));
  EXPECT_EQ(common.lines[1].DDateHour, "2001030104");
}

// The order of two steps matters: quotes are taken out first, then the agent is cut to 100
// characters. Cutting first would count the opening quote among the 100 and leave 99 after it was
// removed.
TEST(LineParserW3c, LongAgentLosesItsQuotesWholeAndCut) {
  // The run of 120 letters pushes the closing quote beyond the cut, so one quote lies inside the
  // first 100 characters and one outside. The "+" signs stand where spaces would split the field.
  const std::string agent = "Mozilla/5.0+(\"" + std::string(120, 'a') + "\";+Bot/1.0)";
  const std::string bare = "Mozilla/5.0+(" + std::string(120, 'a') + ";+Bot/1.0)";
  const std::string path =
      WriteTemp("agent.log",
                "#Fields: date time c-ip cs-uri-stem sc-status cs(User-Agent)\n"
                "2004-05-06 10:11:12 1.1.1.1 /a.htm 200 " +
                    agent + "\n");
  const auto parsed = ParseFile(path);
  ASSERT_EQ(parsed.lines.size(), 1u);
  EXPECT_EQ(parsed.lines[0].WholeAgent(), bare);
  // The opening part "Mozilla/5.0+(" is 13 characters long, so the short agent is those 13
  // followed by 87 letters.
  EXPECT_EQ(parsed.lines[0].Agent.view(), bare.substr(0, 100));
}

// Three lines of the combined format: one with a query and a search referrer, one from a named
// host with a 304, and one with an empty request.
TEST(LineParserNcsa, CombinedLogValues) {
  const auto parsed = ParseFile(Fixture("ncsa_combined.log"));
  ASSERT_EQ(parsed.lines.size(), 3u);
  const TMyInfo& a = parsed.lines[0];
  // QueryParams joins two sources: "id=7&lang=en" is from the request, and "&q=orvanta+stats" is
  // from the query of the referrer below.
  EXPECT_EQ(a.URL, "/index.php");  // the query is cut from the URL ...
  EXPECT_EQ(a.QueryParams,
            "id=7&lang=en&q=orvanta+stats");  // ... and kept here, with the referrer's
  EXPECT_EQ(a.Referer, "http://www.google.com/search?q=orvanta+stats");
  const std::string agent =
      "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/48.0.2564.116 Safari/537.36";
  EXPECT_EQ(a.Agent.view(), agent.substr(0, 100));  // cut at its capacity, not rejected
  EXPECT_EQ(a.WholeAgent(), agent);                 // the whole agent is kept beside it
  EXPECT_EQ(a.FileType, ".php");

  const TMyInfo& b = parsed.lines[1];
  EXPECT_EQ(b.IP, "host-7.example.net ");
  // The suffix is what follows the last dot of a host name.
  EXPECT_EQ(b.DomainSuffix, "net");
  EXPECT_EQ(b.AuthUser, "alice ");
  // No def_page is set in this test, and the bare "/" still gets a page, "default.asp".
  EXPECT_EQ(b.URL, "/default.asp");  // "/"
  EXPECT_EQ(b.StatusCode, 304);
  EXPECT_EQ(b.Cached, "Cache");
  EXPECT_EQ(b.Agent, "Unknown");

  const TMyInfo& c = parsed.lines[2];  // an empty request "" reads as "-"
  EXPECT_EQ(c.URL, "Unknown");
  EXPECT_EQ(c.StatusCode, 400);
}

// The entry is written in capitals and without a folder, and still matches "/index.php". The URL
// then keeps the request's own query, while the referrer's q=orvanta+stats stays out of it.
TEST(LineParserNcsa, KeepQueryPagesKeepTheirQuery) {
  ParseOptions opt;
  opt.settings.keep_query_pages = {"INDEX.PHP"};
  const auto parsed = ParseFile(Fixture("ncsa_combined.log"), opt);
  ASSERT_FALSE(parsed.lines.empty());
  EXPECT_TRUE(parsed.lines[0].KeepQuery);
  EXPECT_EQ(parsed.lines[0].URL, "/index.php?id=7&lang=en");
  EXPECT_FALSE(parsed.lines[1].KeepQuery);
}

// A W3C log names its columns in a "#Fields:" line, and that line may come again in the middle of
// the file. The third data line is right only if the column positions are set anew from the second
// header.
TEST(LineParserW3c, HeadersSetTheColumnsAndAChangedHeaderIsFollowed) {
  ParseOptions opt;
  opt.settings.def_page = "default.asp";
  // The extensions form one string with a dot on both sides of each, the last one included.
  opt.settings.download_extensions = ".exe.zip.";
  const auto parsed = ParseFile(Fixture("iis_w3c.log"), opt);
  ASSERT_EQ(parsed.lines.size(), 3u);
  const TMyInfo& a = parsed.lines[0];
  ExpectMoment(a.DDateTime, At(2004, 3, 1, 2, 0, 0));
  EXPECT_EQ(a.IP, "192.168.1.5 ");
  EXPECT_EQ(a.ServerIP, "10.0.0.1 ");
  EXPECT_EQ(a.ServerPort, "80");
  // A user column holding "-" is stored as "- ", unlike the missing column below, which leaves
  // just the space.
  EXPECT_EQ(a.AuthUser, "- ");
  EXPECT_EQ(a.URL, "/shop/default.asp");
  EXPECT_EQ(a.FileType, ".asp");
  EXPECT_EQ(a.Referer, "http://www.example.com/search?q=shoes");
  // The q=shoes of the referrer's search lands here too, with a leading "&".
  EXPECT_EQ(a.QueryParams, "&q=shoes");
  EXPECT_EQ(a.Agent, "Mozilla/4.0+(compatible;+MSIE+6.0;+Windows+NT+5.1)");
  EXPECT_EQ(a.StatusCode, 200);
  EXPECT_EQ(a.Bytes, 5120);

  const TMyInfo& b = parsed.lines[1];
  EXPECT_EQ(b.AuthUser, "JSmith ");
  // The URL keeps the case it was logged in; the file type taken from it does not.
  EXPECT_EQ(b.URL, "/images/logo.GIF");
  EXPECT_EQ(b.FileType, ".gif");  // lower case
  EXPECT_TRUE(b.IsImage);
  EXPECT_EQ(b.Cached, "Cache");

  // After the second "#Fields:" the columns are read by the new names and order.
  const TMyInfo& c = parsed.lines[2];
  // Time, address, page, status and size are all checked again, so a column still read at its old
  // place would show up in at least one of them.
  ExpectMoment(c.DDateTime, At(2004, 3, 1, 3, 10, 0));
  EXPECT_EQ(c.IP, "192.168.1.9 ");
  EXPECT_EQ(c.URL, "/default.htm");
  EXPECT_EQ(c.StatusCode, 200);
  EXPECT_EQ(c.Bytes, 300);
  EXPECT_EQ(c.QueryParams, "&a=1&b=2");
  EXPECT_EQ(c.ServerIP, " ");  // no server column any more
  EXPECT_EQ(c.AuthUser, " ");
}

// 02:00 on 1 March 2004 less 5 hours is 21:00 on 29 February, a leap day. A shift applied to the
// hour alone would leave the wrong day and month in the hour key.
TEST(LineParserW3c, TimeZoneAcrossTheMonthEnd) {
  ParseOptions opt;
  opt.settings.time_zone_hours = -5;
  const auto parsed = ParseFile(Fixture("iis_w3c.log"), opt);
  ASSERT_EQ(parsed.lines.size(), 3u);
  ExpectMoment(parsed.lines[0].DDateTime, At(2004, 2, 29, 21, 0, 0));
  EXPECT_EQ(parsed.lines[0].DDateHour, "2004022921");
}

// Covers the three ways a stem yields its type: an extension in capitals, no extension at all, and
// an image extension of four letters.
TEST(LineParserW3c, FileTypesAndDownloads) {
  // The second stem has its one dot in the folder name "dir.v2", so a search for the last dot in
  // the whole path would wrongly give ".v2/readme".
  const std::string path = WriteTemp("types.log",
                                     "#Fields: date time c-ip cs-uri-stem sc-status\n"
                                     "2004-05-06 10:11:12 1.1.1.1 /files/setup.EXE 200\n"
                                     "2004-05-06 10:11:13 1.1.1.1 /dir.v2/readme 200\n"
                                     "2004-05-06 10:11:14 1.1.1.1 /pics/a.jpeg 200\n");
  ParseOptions opt;
  opt.settings.download_extensions = ".exe.zip.";
  const auto parsed = ParseFile(path, opt);
  ASSERT_EQ(parsed.lines.size(), 3u);
  EXPECT_EQ(parsed.lines[0].FileType, ".exe");
  // "setup.EXE" matches the ".exe." entry of the list even though the cases differ.
  EXPECT_TRUE(parsed.lines[0].IsDownload);
  EXPECT_FALSE(parsed.lines[0].IsImage);
  // A name without an extension counts as a page and gets ".htm", not an empty type.
  EXPECT_EQ(parsed.lines[1].FileType, ".htm");  // a dot in a folder is no extension
  EXPECT_EQ(parsed.lines[2].FileType, ".jpeg");
  EXPECT_TRUE(parsed.lines[2].IsImage);
}

// The date column alone would put the request at midnight. The time of day 00:28:33 is taken from
// the "#Date:" line above the columns, so that line has to be remembered until data lines are
// read.
TEST(LineParserW3c, FileWithoutTimeColumnTakesTheHeaderTime) {
  const std::string path = WriteTemp("notime.log",
                                     "#Software: Microsoft Internet Information Services 5.0\r\n"
                                     "#Date: 2003-11-18 00:28:33\r\n"
                                     "#Fields: date c-ip cs-uri-stem\r\n"
                                     "2003-11-18 192.168.1.101 /Default.htm\r\n");
  const auto parsed = ParseFile(path);
  ASSERT_EQ(parsed.lines.size(), 1u);
  ExpectMoment(parsed.lines[0].DDateTime, At(2003, 11, 18, 0, 28, 33));
}

// Also covers a header whose names are set apart by more than one space.
TEST(LineParserW3c, AdvancedLoggingLocalTimesAndCommasInTheStem) {
  // IIS Advanced Logging names its date and time columns date-local and time-local; a stem of a
  // file whose header names the columns is a whole path, commas and all.
  const std::string path =
      WriteTemp("advanced.log",
                "#Software: IIS Advanced Logging Module\n"
                "#Fields:   date-local time-local   s-ip   cs-method cs-uri-stem sc-status\n"
                "2012-08-15 17:00:00.363 1.2.3.4 GET /hello/world/6,681965 404\n"
                "2012-08-15 17:00:01.660 1.2.3.4 GET /a,b.html 200\n");
  const auto parsed = ParseFile(path);
  ASSERT_EQ(parsed.lines.size(), 2u);
  // The line says 17:00:00.363, and 0.363 s is about 4.2e-6 of a day, some 42 times the tolerance;
  // the test passes because the milliseconds are left out.
  EXPECT_NEAR(parsed.lines[0].DDateTime, dt::EncodeDateTime(2012, 8, 15, 17, 0, 0), 1e-7);
  EXPECT_EQ(parsed.lines[0].URL, "/hello/world/6,681965");
  EXPECT_EQ(parsed.lines[0].StatusCode, 404);
  // Had the comma been taken as a separator, the stem would end at "/a" and the status would be
  // read from the wrong field.
  EXPECT_EQ(parsed.lines[1].URL, "/a,b.html");
  EXPECT_EQ(parsed.lines[1].FileType, ".html");
  EXPECT_EQ(parsed.lines[1].Agent, "Unknown");
}

// This format has no header that names its columns, so the fields are known by position, and the
// date is read with the month before the day.
TEST(LineParserIis, NativeCommaLogIsMonthFirst) {
  const auto parsed = ParseFile(Fixture("iis_native.log"));
  ASSERT_EQ(parsed.lines.size(), 3u);
  const TMyInfo& a = parsed.lines[0];
  ExpectMoment(a.DDateTime, At(2001, 3, 20, 7, 55, 20));
  EXPECT_EQ(a.IP, "192.168.114.201 ");
  EXPECT_EQ(a.ServerIP, "172.21.13.45 ");
  EXPECT_EQ(a.URL, "/DeptLogo.gif");
  EXPECT_EQ(a.Bytes, 3223);
  const TMyInfo& b = parsed.lines[1];
  EXPECT_EQ(b.AuthUser, "DOMAIN\\joe ");
  EXPECT_EQ(b.StatusCode, 404);
  EXPECT_EQ(b.DHour, "17");
  // The last field holds the request's parameters: its query, never a browser or a referrer.
  const TMyInfo& c = parsed.lines[2];
  EXPECT_EQ(c.URL, "/search.asp");
  // OwnQuery gives the request's own parameters, whereas QueryParams can also hold those of a
  // referrer.
  EXPECT_EQ(c.OwnQuery(), "&q=gizmo");
  EXPECT_EQ(a.OwnQuery(), "") << "a \"-\" is no query";
  for (const TMyInfo& line : parsed.lines) {
    // The URL is streamed into the message because the loop would otherwise not tell which line
    // failed.
    EXPECT_EQ(line.Agent, "Unknown") << line.URL;
    EXPECT_EQ(line.Referer, "Unknown") << line.URL;
  }
}

// Whether the proxy answered from its cache decides two things: the Cached text, and which column
// the size is read from.
TEST(LineParserProxy, NativeProxyLogCacheResults) {
  const auto parsed = ParseFile(Fixture("isa_native.log"));
  ASSERT_EQ(parsed.lines.size(), 2u);
  const TMyInfo& a = parsed.lines[0];
  ExpectMoment(a.DDateTime, At(2001, 1, 1, 0, 0, 16));
  EXPECT_EQ(a.IP, "62.161.78.73 ");
  EXPECT_EQ(a.AuthUser, "anonymous ");
  // A proxy serves many hosts, so scheme and host stay part of the URL here.
  EXPECT_EQ(a.URL, "http://192.168.141.101/index.asp");
  EXPECT_EQ(a.FileType, ".asp");
  EXPECT_EQ(a.Referer, "www.host.be");
  EXPECT_EQ(a.Cached, "Reloaded");  // "Inet"
  EXPECT_EQ(a.Bytes, 406);
  const TMyInfo& b = parsed.lines[1];
  EXPECT_EQ(b.Cached, "Cache");  // "VCache": the bytes come from the cache-bytes column
  EXPECT_EQ(b.Bytes, 2048);
  EXPECT_EQ(b.FileType, ".jpg");
}

// Times in this format are seconds since 1970. Dividing by 86400 gives days, and adding 25569, the
// day number of 1 January 1970, puts them on the same scale as the other formats.
TEST(LineParserProxy, CacheLogUnixTimesMethodsAndHits) {
  const auto parsed = ParseFile(Fixture("squid.log"));
  ASSERT_EQ(parsed.lines.size(), 2u);
  // 1066036250.844 s after 1970: 13 Oct 2003 09:10:50.844
  EXPECT_NEAR(parsed.lines[0].DDateTimeRaw, 1066036250.844 / 86400 + 25569, 1e-6);
  // 1066036250.844 s is 12,338 whole days and 33,050.844 s; that rest is 9 hours, 10 minutes and
  // 50.844 seconds.
  EXPECT_EQ(parsed.lines[0].DDateHour, "2003101309");
  // The fraction is cut, not rounded: .844 would otherwise make it 51 seconds. DDateTimeRaw keeps
  // the fraction.
  EXPECT_EQ(parsed.lines[0].DTime, "09:10:50");
  EXPECT_EQ(parsed.lines[0].StatusCode, 200);
  EXPECT_EQ(parsed.lines[0].Cached, "Reloaded");
  EXPECT_EQ(parsed.lines[0].FileType, ".html");
  EXPECT_EQ(parsed.lines[1].Cached, "Cache");
  // The line is counted as dropped, so it neither disappears from the totals nor shows up among
  // the parsed lines.
  EXPECT_EQ(parsed.dropped, 1);  // CONNECT is not counted

  const auto seconds = ParseFile(Fixture("squid_seconds.log"));
  ASSERT_EQ(seconds.lines.size(), 1u);
  EXPECT_EQ(seconds.lines[0].AuthUser, "joe ");
  EXPECT_EQ(seconds.lines[0].DDateHour, "2003101309");
}

// A media line stands for 412 hits, not the single hit of a web request, so sums over Hits can't
// be replaced by a count of lines.
TEST(LineParserMedia, WindowsMediaHitsArePackets) {
  const auto parsed = ParseFile(Fixture("wms.log"));
  ASSERT_EQ(parsed.lines.size(), 1u);
  const TMyInfo& a = parsed.lines[0];
  EXPECT_EQ(a.Hits, 412);
  EXPECT_EQ(a.URL, "/clips/intro.wmv");  // "mms://host" dropped
  EXPECT_EQ(a.FileType, ".wmv");
  EXPECT_EQ(a.Referer, "http://www.example.com/media.htm");
  EXPECT_EQ(a.Agent, "NSPlayer/9.0.0.2980");
  EXPECT_EQ(a.Bytes, 512000);
}

// Four smaller formats, each with its own fixture; the ASSERT on the number of lines guards the
// indexing that follows it.
TEST(LineParserOther, HeaderAndOddFormats) {
  const auto lf = ParseFile(Fixture("log_format.log"));
  ASSERT_EQ(lf.lines.size(), 1u);
  // Month first makes 05/06/04 the 6th of May, and the two-digit year becomes 2004. Read day
  // first, the key would begin with 20040605.
  EXPECT_EQ(lf.lines[0].DDateHour, "2004050610");  // 05/06/04 is month first
  EXPECT_EQ(lf.lines[0].URL, "/news/today.html");
  EXPECT_EQ(lf.lines[0].Referer, "http://www.example.net/");

  const auto angle = ParseFile(Fixture("angle.log"));
  ASSERT_EQ(angle.lines.size(), 1u);
  EXPECT_EQ(angle.lines[0].DDateHour, "2004011510");
  EXPECT_EQ(angle.lines[0].StatusCode, 200);
  EXPECT_EQ(angle.dropped, 1);  // the line without "accessed url"

  const auto csv = ParseFile(Fixture("quoted_csv.log"));
  ASSERT_EQ(csv.lines.size(), 1u);
  ExpectMoment(csv.lines[0].DDateTime, At(2004, 5, 6, 10, 11, 12));
  // The quotes around the field are gone, while the spaces and the semicolon inside it are kept.
  EXPECT_EQ(csv.lines[0].Agent, "Mozilla/4.0 (compatible; MSIE 5.5)");
  EXPECT_EQ(csv.lines[0].Bytes, 4096);

  const auto tab = ParseFile(Fixture("tab.log"));
  ASSERT_EQ(tab.lines.size(), 1u);
  EXPECT_EQ(tab.lines[0].URL, "/tabbed/page.htm");
  EXPECT_EQ(tab.lines[0].Bytes, 512);
  EXPECT_EQ(tab.lines[0].Referer, "http://www.example.com/");
}

// The stored page, address, browser and referrer are the visitor's, not those of the request to
// the capture page. In QueryParams, color=red belongs to the page and q=widget comes from the
// search referrer.
TEST(LineParserCapture, CapturePageLineBecomesTheVisitorsRequest) {
  const auto parsed = ParseFile(Fixture("capture.log"));
  ASSERT_EQ(parsed.lines.size(), 1u);
  const TMyInfo& a = parsed.lines[0];
  EXPECT_EQ(a.URL, "/products/widget.htm");
  EXPECT_EQ(a.IP, "172.16.0.9 ");
  EXPECT_EQ(a.Agent, "Mozilla/5.0");
  EXPECT_EQ(a.Referer, "http://www.bing.com/search?q=widget");
  EXPECT_EQ(a.QueryParams, "&color=red&q=widget");

  // The rewritten query survives the steps that follow it, a kept-query page among them.
  ParseOptions keep;
  // This entry gives the whole path, where the earlier keep-query test gave a bare file name. The
  // URL gains "?color=red" and QueryParams stays as it was without the setting.
  keep.settings.keep_query_pages = {"/PRODUCTS/WIDGET.HTM"};
  const auto kept = ParseFile(Fixture("capture.log"), keep);
  ASSERT_EQ(kept.lines.size(), 1u);
  EXPECT_EQ(kept.lines[0].URL, "/products/widget.htm?color=red");
  EXPECT_EQ(kept.lines[0].QueryParams, "&color=red&q=widget");
}

// Day 50,000 is 21 November 2036, so the second line lies just past it and must be kept. 10
// October 2300 is day 146,381 and is dropped.
TEST(LineParserRules, DroppedLinesAndTheDayKeyLimit) {
  const std::string path =
      WriteTemp("limits.log",
                "1.1.1.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /aaaaaaa HTTP/1.0\" 200 1\n"
                "1.1.1.1 - - [22/Nov/2036:13:55:36 -0700] \"GET /later HTTP/1.0\" 200 1\n"
                "1.1.1.1 - - [10/Oct/2300:13:55:36 -0700] \"GET /too-late HTTP/1.0\" 200 1\n");
  const auto parsed = ParseFile(path);
  ASSERT_EQ(parsed.lines.size(), 1u);  // a date past 50,000 days is kept ...
  EXPECT_EQ(parsed.lines[0].URL, "/later");
  EXPECT_EQ(parsed.dropped, 2);  // ... a run of seven "a" and a date past the day key are not
}

// Lines of the same second are set 1e-6 of a day apart, which is 0.0864 s, in the order they were
// read. A second is about 11.6 such steps, so three equal times stay well short of the next
// second.
TEST(LineParserRules, UniqueDateTimesForTheLineByLineCompleteLog) {
  const std::string path =
      WriteTemp("same.log",
                "1.1.1.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /a HTTP/1.0\" 200 1\n"
                "1.1.1.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /b HTTP/1.0\" 200 1\n"
                "1.1.1.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /c HTTP/1.0\" 200 1\n"
                "1.1.1.1 - - [10/Oct/2000:13:55:37 -0700] \"GET /d HTTP/1.0\" 200 1\n");
  ParseOptions opt;
  opt.settings.unique_date_times = true;
  const auto parsed = ParseFile(path, opt);
  ASSERT_EQ(parsed.lines.size(), 4u);
  const double t = At(2000, 10, 10, 13, 55, 36);
  ExpectMoment(parsed.lines[0].DDateTime, t);
  // The tolerance is a thousandth of the step, so a missing or doubled step can't pass.
  EXPECT_NEAR(parsed.lines[1].DDateTime, t + 1e-6, 1e-9);
  EXPECT_NEAR(parsed.lines[2].DDateTime, t + 2e-6, 1e-9);
  // A new second starts again without any offset.
  ExpectMoment(parsed.lines[3].DDateTime, At(2000, 10, 10, 13, 55, 37));
}

// Minutes and seconds are taken off DDateTime, and the full time remains in DDateTimeRaw; code
// that needs the exact moment must read the latter.
TEST(LineParserRules, CountByHourOnly) {
  ParseOptions opt;
  opt.settings.count_by_hour_only = true;
  const auto parsed = ParseFile(Fixture("ncsa_common.log"), opt);
  ASSERT_FALSE(parsed.lines.empty());
  ExpectMoment(parsed.lines[0].DDateTime, At(2000, 10, 10, 13, 0, 0));
  ExpectMoment(parsed.lines[0].DDateTimeRaw, At(2000, 10, 10, 13, 55, 36));
}

// Stands in for the person at the prompt: it gives one fixed answer and records how often it was
// asked and about which line, so the test can see when the parser stops asking.
class AnswerPrompt final : public UnknownDatePrompt {
 public:
  explicit AnswerPrompt(int answer) : answer_(answer) {}
  int ShowUnknownFormat(const UnknownFormatQuestion& q) override {
    ++asked;
    last_line = q.line_number;
    return answer_;
  }
  int asked = 0;
  std::int64_t last_line = 0;

 private:
  int answer_;
};

TEST(LineParserRules, UnknownDatePromptAnswers) {
  const std::string path = WriteTemp("nodate.log",
                                     "#Fields: date time c-ip cs-uri-stem sc-status\n"
                                     "2004-13-45 10:11:12 1.1.1.1 /a 200\n"
                                     "2004-13-46 10:11:12 1.1.1.1 /b 200\n"
                                     "2004-05-06 10:11:12 1.1.1.1 /c 200\n");
  // One answer and what it should lead to: lines kept, early ends of the file, bad dates counted
  // and questions asked.
  struct Row {
    int answer;
    std::size_t lines;
    std::size_t ends;
    std::int64_t bad;
    int asked;
  };
  const Row rows[] = {
      {kAnswerIgnore, 1, 0, 2, 2},  // each line counted, asked each time
      {kAnswerAll, 1, 0, 2, 1},     // asked once for the run
      {kAnswerAbort, 0, 1, 0, 1},   // "Orvix", the file ends
      {kAnswerOk, 0, 1, 0, 1},      // the file ends, the run is cut short
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answer);
    // A fresh prompt for each row, since its counters add up. It must outlive the ParseFile call,
    // which reaches it through a plain pointer.
    AnswerPrompt prompt(r.answer);
    ParseOptions opt;
    opt.prompt = &prompt;
    const auto parsed = ParseFile(path, opt);
    EXPECT_EQ(parsed.lines.size(), r.lines);
    EXPECT_EQ(parsed.ends.size(), r.ends);
    EXPECT_EQ(parsed.bad_dates, r.bad);
    EXPECT_EQ(prompt.asked, r.asked);
    EXPECT_EQ(prompt.last_line, r.answer == kAnswerIgnore ? 3 : 2);
    if (r.answer == kAnswerAbort) {
      EXPECT_EQ(parsed.ends[0], ParseResult::kEndFileOrvix);
    }
    if (r.answer == kAnswerOk) {
      EXPECT_EQ(parsed.ends[0], ParseResult::kEndFileCutShort);
    }
  }
  // Unattended (no prompt): dropped and counted.
  const auto unattended = ParseFile(path);
  // The same counts as with Ignore, but without anyone being asked.
  EXPECT_EQ(unattended.bad_dates, 2);
  EXPECT_EQ(unattended.lines.size(), 1u);
}

// Two visitors are told apart by the first letter of their cookie, A or Y. The address changes
// from line to line, as behind a changing proxy, and the visit keeps its first one until more than
// 30 minutes have passed since the last look-up.
TEST(LineParserCookies, SessionCookieKeepsTheVisitsFirstAddress) {
  const std::string path =
      WriteTemp("cookies.log",
                "#Fields: date time c-ip cs-uri-stem sc-status cs(Cookie)\n"
                "2004-05-06 10:00:00 1.1.1.1 /a 200 ASPSESSIONIDQQ=ABCDEFGHIJKLMNOPQRSTUVWX;+x=1\n"
                "2004-05-06 10:10:00 2.2.2.2 /b 200 ASPSESSIONIDQQ=YBCDEFGHIJKLMNOPQRSTUVWX\n"
                "2004-05-06 10:20:00 3.3.3.3 /c 200 ASPSESSIONIDQQ=ABCDEFGHIJKLMNOPQRSTUVWX\n"
                "2004-05-06 10:21:00 5.5.5.5 /c 200 ASPSESSIONIDQQ=ABCDEFGHIJKLMNOPQRSTUVWX\n"
                "2004-05-06 10:30:00 2.2.2.2 /e 200 ASPSESSIONIDQQ=YBCDEFGHIJKLMNOPQRSTUVWX\n"
                "2004-05-06 10:51:00 4.4.4.4 /d 200 ASPSESSIONIDQQ=ABCDEFGHIJKLMNOPQRSTUVWX\n");
  // Passed by pointer, so it has to live until ParseFile returns.
  TfrmCookie cookies;
  ParseOptions opt;
  opt.settings.uses_cookies = true;
  opt.cookies = &cookies;
  const auto parsed = ParseFile(path, opt);
  ASSERT_EQ(parsed.lines.size(), 6u);
  // The value ends at the ";", so the "+x=1" behind it is not part of the session.
  EXPECT_EQ(parsed.lines[0].SessionID, "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(parsed.lines[0].IP, "1.1.1.1 ");
  EXPECT_EQ(parsed.lines[1].IP, "2.2.2.2 ");  // another cookie
  EXPECT_EQ(parsed.lines[2].IP, "1.1.1.1 ");  // 20 minutes later: the visit's first address
  // This line repeats the cookie just before it, so no look-up is made and the time of the last
  // one stays at 10:20. Line [4] brings the other cookie in between, which forces a real look-up
  // for line [5].
  EXPECT_EQ(parsed.lines[3].IP, "1.1.1.1 ");  // the same cookie again: the address found last
  // 31 minutes after the cookie's last look-up (10:20): a new visit under its own address.
  EXPECT_EQ(parsed.lines[5].IP, "4.4.4.4 ");
}

// The query names zztype twice: "order" becomes the transaction type, and "ppc" appears as "PPC"
// in front of the cookie's source. The OrvDetails cookie sits between two others and must be cut
// out at its ";".
TEST(LineParserCookies, TrackingCookieGivesCampaignAndTransaction) {
  const std::string path =
      WriteTemp("tracking.log",
                "#Fields: date time c-ip cs-uri-stem cs-uri-query sc-status cs(Cookie)\n"
                "2004-05-06 10:00:00 1.1.1.1 /thanks.asp zztype=order&zztype=ppc 200 "
                "a=b;OrvDetails=source=Google&campaign=Spring+Sale&q=red%20shoes;c=d\n");
  const auto parsed = ParseFile(path);
  ASSERT_EQ(parsed.lines.size(), 1u);
  const TMyInfo& a = parsed.lines[0];
  EXPECT_EQ(a.TransType, "order");
  EXPECT_EQ(a.CampaignSource, "PPC Google");
  // Both ways of writing a space are decoded: "+" here and "%20" in the detail below.
  EXPECT_EQ(a.Campaign, "Spring Sale");
  EXPECT_EQ(a.CampaignDetail, "red shoes");
}

}  // namespace
}  // namespace orv::merge
