// brakkon over logs whose counting went wrong on real data: an FTP service's log, a log that
// begins with a comment line, a file of which no line counts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "mergemonitor/brakkon/brakkon_harness.h"

namespace orv::merge::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(BrakkonAccuracy, AnFtpServiceLogIsSkippedAndNothingOfItStored) {
  BrakkonRoot r("ftplog");
  const fs::path folder = r.LogFolder("site");
  Write(folder / "u_ex120305.log",
        "#Software: Microsoft Internet Information Services 7.5\n"
        "#Version: 1.0\n"
        "#Date: 2012-03-05 10:00:01\n"
        "#Fields: date time c-ip cs-username s-ip s-port cs-method cs-uri-stem sc-status "
        "sc-win32-status sc-substatus x-session x-fullpath\n"
        "2012-03-05 10:00:01 10.0.0.5 - 10.0.0.1 21 ControlChannelOpened - - 0 0 5f1e -\n"
        "2012-03-05 10:00:02 10.0.0.5 - 10.0.0.1 21 USER alice 331 0 0 5f1e -\n"
        "2012-03-05 10:00:03 10.0.0.5 alice 10.0.0.1 21 PASS S3cretPw 230 0 0 5f1e /\n"
        "2012-03-05 10:00:04 10.0.0.5 alice 10.0.0.1 21 RETR report.pdf 226 0 0 5f1e "
        "/report.pdf\n"
        "2012-03-05 10:00:05 10.0.0.5 alice 10.0.0.1 21 QUIT - 221 0 0 5f1e -\n");
  Write(folder / "msftp.log",
        "#Software: Microsoft FTP Service\n#Version: 1.0\n#Date: 2003-11-18 10:00:00\n"
        "#Fields: time c-ip cs-method cs-uri-stem sc-status\n"
        "10:00:01 10.0.0.6 [1]USER bob 331\n10:00:02 10.0.0.6 [1]PASS Hunter2pw 230\n");
  r.AddProfile("Ftp", {{"LOGINDIR", (folder / "*.log").string()}});

  for (int run = 0; run < 2; ++run) {  // skipped again, and said again, on the next run
    SCOPED_TRACE(run);
    // The profile's error fails the run (status 1) and goes to standard error too.
    const RunResult result = r.Run();
    ASSERT_EQ(result.exit_code, 1) << result.err;
    EXPECT_THAT(result.err, HasSubstr("brakkon: Ftp: "));
    EXPECT_THAT(r.ProfileField("Ftp", "LASTERROR"),
                HasSubstr("is the log of an FTP service, not of web traffic: the file is skipped"));
    EXPECT_EQ(r.Hits("Ftp"), 0);
    EXPECT_EQ(r.QueryInt("Ftp", "SELECT COUNT(*) FROM FilesErr"), 0);
  }
  const std::string day_log = DayLogs(r.root());
  for (const char* name : {"u_ex120305.log", "msftp.log"})
    EXPECT_THAT(day_log, HasSubstr(std::string(name) + " is the log of an FTP service")) << name;
  // The passwords are nowhere in the statistics.
  for (const auto& entry : fs::recursive_directory_iterator(r.root())) {
    if (!entry.is_regular_file() || entry.path().parent_path() == folder) continue;
    const std::string text = FileText(entry.path());
    EXPECT_EQ(text.find("S3cretPw"), std::string::npos) << entry.path();
    EXPECT_EQ(text.find("Hunter2pw"), std::string::npos) << entry.path();
  }
}

TEST(BrakkonAccuracy, ACommentLineFirstAndAFileWithoutCountedLines) {
  BrakkonRoot r("nolines");
  const fs::path folder = r.LogFolder("site");
  Write(folder / "commented.log",
        "# This is a sample log of the shop\n"
        "10.0.0.1 - - [01/Mar/2024:10:00:00 +0000] \"GET /a.html HTTP/1.1\" 200 100 \"-\" "
        "\"Mozilla/5.0\"\n"
        "10.0.0.2 - - [01/Mar/2024:10:00:01 +0000] \"GET /b.html HTTP/1.1\" 200 200 \"-\" "
        "\"Mozilla/5.0\"\n");
  r.AddProfile("Commented", {{"LOGINDIR", (folder / "commented.log").string()}});
  Write(folder / "bad.log",
        "10.0.0.1 - - [no date] \"GET /a.html HTTP/1.1\" 200 100 \"-\" \"Mozilla/5.0\"\n"
        "10.0.0.2 - - [01/Foo/2024:10:00:01 +0000] \"GET /b.html HTTP/1.1\" 200 200 \"-\" "
        "\"M\"\n");
  r.AddProfile("Bad", {{"LOGINDIR", (folder / "bad.log").string()}});

  const RunResult result = r.Run();
  ASSERT_EQ(result.exit_code, 1) << "Bad fails the run: " << result.err;
  EXPECT_EQ(r.Hits("Commented"), 2);
  EXPECT_EQ(r.QueryInt("Commented", "SELECT SUM(NKB) FROM Complete"), 300);
  EXPECT_EQ(r.ProfileField("Commented", "LASTERROR"), "");

  EXPECT_EQ(r.Hits("Bad"), 0);
  const std::string said = "No line of bad.log was counted: 2 of 2 lines dropped";
  EXPECT_THAT(r.ProfileField("Bad", "LASTERROR"), HasSubstr(said));
  EXPECT_THAT(DayLogs(r.root()), HasSubstr("Bad: " + said));
  EXPECT_THAT(result.err, HasSubstr("brakkon: Bad: "));
  EXPECT_THAT(result.err, HasSubstr(said));
  EXPECT_THAT(result.err, Not(HasSubstr("Commented")));
}

// A line that the statistics cannot count (its status is "-") is counted among the file's dropped
// lines and reported with them, not lost without a word.
TEST(BrakkonAccuracy, ALineWithoutAStatusIsReportedAsDropped) {
  BrakkonRoot r("nostatus");
  const fs::path folder = r.LogFolder("site");
  Write(folder / "ex240301.log",
        "#Software: Microsoft Internet Information Services 7.5\n"
        "#Fields: date time c-ip cs-method cs-uri-stem sc-status sc-bytes cs(User-Agent)\n"
        "2024-03-01 10:00:00 10.0.0.1 GET /a.htm 200 100 Mozilla/5.0\n"
        "2024-03-01 10:00:01 10.0.0.2 GET /b.htm - 100 Mozilla/5.0\n"
        "2024-03-01 10:00:02 10.0.0.3 GET /c.htm 200 100 Mozilla/5.0\n");
  r.AddProfile("Shop", {{"LOGINDIR", (folder / "*.log").string()}});
  const RunResult result = r.Run();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(r.Hits("Shop"), 2);
  const std::string said =
      "Shop: ex240301.log: 1 of 5 lines dropped (1 without a status or date that the statistics "
      "count)";
  EXPECT_TRUE(result.HasLine("  " + said)) << result.out;
  EXPECT_THAT(DayLogs(r.root()), HasSubstr(said));
  // The profile's report names them as what they are, not as lines its rules dropped.
  EXPECT_TRUE(
      result.HasLine("  Shop: 1 file, 5 lines read, 2 counted, 0 dropped by the profile's "
                     "rules, 1 without a status or date that the statistics count, 0 not "
                     "recognised"))
      << result.out;
}

// Files of which no line counted although nothing is wrong with them fail nothing: every line left
// out by the profile's filters, or a log of header lines whose one data line waits for its line
// end. A file of unreadable lines beside them still does.
TEST(BrakkonAccuracy, AFileWithoutCountedLinesFailsOnlyWhenItsLinesCannotBeRead) {
  BrakkonRoot r("notfailed");
  const fs::path folder = r.LogFolder("site");
  const std::string line =
      " - - [01/Mar/2024:10:00:00 +0000] \"GET /a.html HTTP/1.1\" 200 100 \"-\" \"Mozilla/5.0\"\n";
  Write(folder / "kept.log", "10.0.0.1" + line + "10.0.0.1" + line);
  Write(folder / "other.log", "10.0.0.9" + line + "10.0.0.8" + line);
  r.AddProfile("Filtered", {{"LOGINDIR", (folder / "*.log").string()}, {"INCLIP", "10.0.0.1"}});
  const fs::path waiting = r.LogFolder("waiting");
  Write(waiting / "ex240301.log",
        "#Software: Microsoft Internet Information Services 7.5\n"
        "#Fields: date time c-ip cs-method cs-uri-stem sc-status sc-bytes\n"
        "2024-03-01 10:00:00 10.0.0.1 GET /a.htm 200 100");
  r.AddProfile("Waiting", {{"LOGINDIR", (waiting / "*.log").string()}});

  const RunResult result = r.Run();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_THAT(result.out, Not(HasSubstr("No line of")));
  EXPECT_EQ(r.Hits("Filtered"), 2);
  EXPECT_TRUE(
      result.HasLine("  Filtered: 2 files, 4 lines read, 2 counted, 2 dropped by the "
                     "profile's rules, 0 not recognised"))
      << result.out;
  for (const char* profile : {"Filtered", "Waiting"})
    EXPECT_EQ(r.ProfileField(profile, "LASTERROR"), "") << profile;
  EXPECT_EQ(r.Hits("Waiting"), 0);

  // The same log of unreadable lines beside them fails its profile as before.
  Write(folder / "bad.log", "10.0.0.1 - - [no date] \"GET /a.html HTTP/1.1\" 200 100\n");
  const RunResult second = r.Run();
  EXPECT_EQ(second.exit_code, 1) << second.err;
  EXPECT_THAT(second.err, HasSubstr("No line of bad.log was counted: 1 of 1 lines dropped"));
  EXPECT_THAT(second.err, Not(HasSubstr("Waiting")));
}

// A range list loaded by orvinit gives clients of known ranges their country, IPv4 and IPv6, in
// the client records the country reports read; a client outside every range stays "Unknown".
TEST(BrakkonAccuracy, ClientsOfKnownRangesGetTheirCountry) {
  BrakkonRoot r("countries");
  const fs::path list = r.root() / "ranges.csv";
  Write(list,
        "8.8.8.0,8.8.8.255,US\n81.2.69.0,81.2.69.255,GB\n193.0.0.0,193.0.7.255,NL\n"
        "2001:67c:2e8::,2001:67c:2e8:ffff:ffff:ffff:ffff:ffff,NL\n"
        "2a00:1450::,2a00:1450:ffff:ffff:ffff:ffff:ffff:ffff,IE\n");
  const std::string orvinit = std::string(ORV_BIN_DIR) + "/orvinit";
  ASSERT_EQ(std::system((orvinit + " --ip-countries " + list.string() + " " + r.root().string() +
                         " > " + (r.root() / "orvinit.txt").string())
                            .c_str()),
            0);
  EXPECT_THAT(FileText(r.root() / "orvinit.txt"),
              HasSubstr("Country ranges: 5 loaded into IPCountry"));

  const fs::path folder = r.LogFolder("site");
  std::string log;
  int second = 0;
  for (const char* client : {"8.8.8.8", "81.2.69.160", "193.0.6.139", "2001:67c:2e8:22::c100:68b",
                             "2a00:1450:4001::1", "10.1.2.3", "9.9.9.9"}) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s - - [01/Mar/2024:10:00:%02d +0000] \"GET /a.html HTTP/1.1\" 200 100 \"-\" "
                  "\"Mozilla/5.0\"\n",
                  client, second++);
    log += line;
  }
  log +=
      "193.0.0.1 - - [01/Mar/2024:10:01:00 +0000] \"GET /gone.html HTTP/1.1\" 404 10 \"-\" "
      "\"Mozilla/5.0\"\n";
  Write(folder / "access.log", log);
  r.AddProfile("Shop", {{"LOGINDIR", (folder / "access.log").string()}});
  const RunResult result = r.Run();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(r.Hits("Shop"), 7);

  struct Case {
    const char* client;
    const char* country;
  };
  const Case cases[] = {
      {"8.8.8.8", "us"},           {"81.2.69.160", "gb"},
      {"193.0.6.139", "nl"},       {"2001:67c:2e8:22::c100:68b", "nl"},
      {"2a00:1450:4001::1", "ie"}, {"10.1.2.3", "Unknown"},
      {"9.9.9.9", "Unknown"},      {"193.0.0.1", "nl"},  // its first request failed
  };
  for (const Case& c : cases) {
    const std::string sql = "SELECT COUNT(*) FROM IPMain WHERE IP = '" + std::string(c.client) +
                            "' AND LOWER(COUNTRYCOD) = LOWER('" + c.country + "')";
    EXPECT_EQ(r.QueryInt("Shop", sql.c_str()), 1) << c.client;
  }
}

}  // namespace
}  // namespace orv::merge::testing
