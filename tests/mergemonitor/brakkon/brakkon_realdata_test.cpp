// brakkon over the real logs of ORV_REALDATA_DIR (skipped when the folder is absent): one profile
// per folder, as a user would set them up. The totals were counted in the files by hand (awk):
//
//   doc-examples   the ISA Server line (200, 406 bytes, 1 Jan 2001 00:00:16); the Windows Media
//                  summary is prose around one line without a header and gives nothing (said
//                  in LastError).
//   iis-samples    the two lines of the native comma log (200; 3,223 and 1,967 bytes sent); the
//                  W3C file logs no status and the firewall log is no web traffic: not counted
//                  (said in LastError).
//   matomo-...     19 requests below 400 (one in each file but 3 in logs_to_tests, 2 in
//                  iis_custom, 4 in static_ignores and none of the status-less second Incapsula
//                  line), the 403 of logs_to_tests and the 404 of iis_custom as errors; the
//                  comment line and the blank line of logs_to_tests count for nothing.
//   ncsa-split     2,264 access lines: 177 are 400s of connections that sent no request (errors
//                  only), 2,087 requests (610 on 1 March, 1,477 on 2 March, 57,902,316 bytes,
//                  214 of them "/" and so page views); one client in three visits (gaps of more
//                  than 30 minutes before lines 861 and 1402), of which the second came from
//                  http://localhost/ by the referrer log; every agent line names Chrome 48.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "mergemonitor/brakkon/brakkon_harness.h"
#include "platform/datetime/datetime.h"

namespace orv::merge::testing {
namespace {

fs::path RealDataDir() {
  if (const char* dir = std::getenv("ORV_REALDATA_DIR")) return dir;
  return ORV_REALDATA_DIR;
}

double FirstDateTime(BrakkonRoot& r, const std::string& profile) {
  const std::int64_t micro = r.QueryInt(
      profile, "SELECT CAST(ROUND(MIN(DDATETIME) * 86400000000) AS INTEGER) FROM Complete");
  return static_cast<double>(micro) / 86400000000.0;
}

TEST(BrakkonRealData, EveryFolderMergedAsItsLogsHoldIt) {
  const fs::path real = RealDataDir();
  if (!fs::exists(real / "ncsa-split-xeryko" / "access_log")) GTEST_SKIP() << "no " << real;
  BrakkonRoot r("realdata");
  r.AddProfile("Docs", {{"LOGINDIR", (real / "doc-examples" / "*").string()}});
  r.AddProfile("Iis", {{"LOGINDIR", (real / "iis-samples" / "*.log").string()}});
  r.AddProfile("Matomo", {{"LOGINDIR", (real / "matomo-log-analytics-tests" / "*.log").string()}});
  r.AddProfile("Split",
               {{"LOGINDIR", (real / "ncsa-split-xeryko" / "*_log").string()}, {"MULTILOGS", "T"}});

  for (int run = 0; run < 2; ++run) {  // the second run finds nothing new to count
    SCOPED_TRACE(run == 0 ? "first run" : "second run");
    const RunResult result = r.Run();
    // A file that yields nothing is said so, and the run ends with the status of a failed
    // profile; the second run reads no line of it again and ends clean.
    ASSERT_EQ(result.exit_code, run == 0 ? 1 : 0) << result.err;
    if (run == 0) {
      EXPECT_THAT(
          r.ProfileField("Docs", "LASTERROR"),
          ::testing::HasSubstr(
              "No line of wms-ms-wmlog-3.3-summary.txt was counted: 13 of 13 lines dropped"));
      EXPECT_THAT(r.ProfileField("Iis", "LASTERROR"),
                  ::testing::HasSubstr("No line of pf040903.log was counted"));
    } else {
      for (const char* p : {"Docs", "Iis"}) EXPECT_EQ(r.ProfileField(p, "LASTERROR"), "") << p;
    }
    for (const char* p : {"Matomo", "Split"}) EXPECT_EQ(r.ProfileField(p, "LASTERROR"), "") << p;

    EXPECT_EQ(r.Hits("Docs"), 1);
    EXPECT_EQ(r.QueryInt("Docs", "SELECT SUM(NKB) FROM Complete"), 406);
    EXPECT_NEAR(FirstDateTime(r, "Docs"), dt::EncodeDateTime(2001, 1, 1, 0, 0, 16), 1e-7);

    EXPECT_EQ(r.Hits("Iis"), 2);
    EXPECT_EQ(r.QueryInt("Iis", "SELECT SUM(NKB) FROM Complete"), 3223 + 1967);
    EXPECT_EQ(r.QueryInt("Iis", "SELECT COUNT(*) FROM FilesErr"), 0);

    EXPECT_EQ(r.Hits("Matomo"), 19);
    EXPECT_EQ(r.QueryInt("Matomo", "SELECT SUM(HITS) FROM FilesErr WHERE STATUSCODE = 403"), 1);
    EXPECT_EQ(r.QueryInt("Matomo", "SELECT SUM(HITS) FROM FilesErr WHERE STATUSCODE = 404"), 1);
    EXPECT_EQ(r.QueryInt("Matomo", "SELECT SUM(HITS) FROM FilesErr"), 2);

    EXPECT_EQ(r.Hits("Split"), 2087);
    EXPECT_EQ(r.QueryInt("Split", "SELECT SUM(HITS) FROM Complete WHERE DDATE = '20160301'"), 610);
    EXPECT_EQ(r.QueryInt("Split", "SELECT SUM(HITS) FROM Complete WHERE DDATE = '20160302'"), 1477);
    EXPECT_EQ(r.QueryInt("Split", "SELECT SUM(NKB) FROM Complete"), 57902316);
    EXPECT_EQ(r.QueryInt("Split", "SELECT SUM(PAGEVIEWS) FROM Complete"), 214);
    EXPECT_EQ(r.QueryInt("Split", "SELECT SUM(HITS) FROM FilesErr WHERE STATUSCODE = 400"), 177);
    EXPECT_EQ(r.QueryInt("Split", "SELECT SUM(HITS) FROM FilesErr"), 177);
    // The visits and what the referrer and agent logs say of them.
    EXPECT_EQ(r.QueryInt("Split", "SELECT SUM(CLIENTS) FROM IP"), 3);
    EXPECT_EQ(
        r.QueryInt("Split", "SELECT SUM(HITS) FROM Referer WHERE REFERER = 'http://localhost'"), 1);
    EXPECT_EQ(r.QueryInt("Split", "SELECT SUM(HITS) FROM Referer WHERE REFERER = 'Unknown'"), 2);
    EXPECT_EQ(r.QueryInt("Split", "SELECT SUM(HITS) FROM Browser WHERE BROWSER = 'Chrome 48'"), 3);
    EXPECT_EQ(r.QueryInt("Split", "SELECT COUNT(*) FROM Browser WHERE BROWSER <> 'Chrome 48'"), 0);
    for (const char* name : {"access_log", "agent_log", "referer_log"}) {
      const fs::path file = real / "ncsa-split-xeryko" / name;
      EXPECT_EQ(r.BytesRead("Split", file), static_cast<std::int64_t>(fs::file_size(file))) << name;
    }
  }
}

}  // namespace
}  // namespace orv::merge::testing
