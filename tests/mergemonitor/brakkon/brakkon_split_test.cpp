// brakkon on NCSA split logs: an access log with its referrer and agent logs, merged as one.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "mergemonitor/brakkon/brakkon_harness.h"
#include "shared/funcs.h"
#include "shared/log_source_key.h"
#include "support/ftp/ftp_test_server.h"

namespace orv::merge::testing {
namespace {

const char* const kTriple[] = {"access_log", "agent_log", "referer_log"};

fs::path FixtureFile(const std::string& name) {
  return fs::path(ORV_FIXTURES_DIR) / "logs" / "split" / name;
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<std::string> FileLines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void AppendLines(const fs::path& p, const std::vector<std::string>& lines, std::size_t from,
                 std::size_t to) {
  std::ofstream out(p, std::ios::binary | std::ios::app);
  for (std::size_t i = from; i < to && i < lines.size(); ++i) out << lines[i] << '\n';
}

// Every row of a query over the profile's statistics, "|"-joined, one line a row.
std::string Rows(const BrakkonRoot& r, const std::string& profile, const std::string& sql) {
  const fs::path file = r.root() / "Sites" / profile / "Data" / "statistics.db";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "<no statistics>";
  }
  std::string out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    out = std::string("<") + sqlite3_errmsg(db) + ">";
  } else {
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        if (i > 0) out += '|';
        if (v != nullptr) out += v;
      }
      out += "\n";
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// What the referrer and agent logs give the statistics (the day keys and record indexes left out,
// so two installations can be compared).
std::string JoinedStatistics(const BrakkonRoot& r, const std::string& profile) {
  return Rows(
      r, profile,
      "SELECT 'ref', REFERER, REFTYPE, SUM(HITS), SUM(CLIENTS) FROM Referer GROUP BY 2, 3 "
      "UNION ALL SELECT 'browser', BROWSER, BRTYPE, SUM(HITS), SUM(CLIENTS) FROM Browser "
      "GROUP BY 2, 3 "
      "UNION ALL SELECT 'engine', SRCHENGINE, PAYTYPE, SUM(HITS), SUM(CLIENTS) FROM SearchEn "
      "GROUP BY 2, 3 "
      "UNION ALL SELECT 'platform', PLATFORM, '', SUM(HITS), SUM(CLIENTS) FROM Platform "
      "GROUP BY 2 ORDER BY 1, 2, 3");
}

// Without MULTILOGS the referrer and agent logs are read as logs of their own, of which no line
// counts: the failure says which field pairs them with their access log.
TEST(BrakkonSplitLogs, WithoutMultiLogsTheCompanionsSayWhatPairsThem) {
  BrakkonRoot r("split_unpaired");
  const fs::path folder = r.LogFolder("split");
  for (const char* name : kTriple) fs::copy_file(FixtureFile(name), folder / name);
  r.AddProfile("Split", {{"LOGINDIR", (folder / "*_log").string()}});
  const RunResult run = r.Run();
  EXPECT_EQ(run.exit_code, 1);
  const std::string hint =
      " (it looks like the agent or referer log of NCSA split logs, which is read with its "
      "access log when the profile's MULTILOGS is true)";
  const std::string day_log = DayLogs(r.root());
  for (const char* name : {"agent_log", "referer_log"})
    EXPECT_NE(day_log.find("No line of " + std::string(name) + " was counted: "), std::string::npos)
        << day_log;
  EXPECT_EQ(Occurrences(day_log, hint), 2) << day_log;
  EXPECT_NE(run.err.find(hint), std::string::npos) << run.err;
  EXPECT_EQ(r.Hits("Split"), 8) << "the access log itself counts";
}

TEST(BrakkonSplitLogs, AccessLinesGetTheirReferrersAndAgents) {
  BrakkonRoot r("split");
  const fs::path folder = r.LogFolder("split");
  for (const char* name : kTriple) fs::copy_file(FixtureFile(name), folder / name);
  r.AddProfile("Split", {{"LOGINDIR", (folder / "*_log").string()}, {"MULTILOGS", "T"}});
  // A second profile whose access log has a referrer log beside it but no agent log.
  const fs::path half = r.LogFolder("half");
  for (const char* name : {"access_log", "referer_log"})
    fs::copy_file(FixtureFile(name), half / name);
  r.AddProfile("Half", {{"LOGINDIR", (half / "*_log").string()}, {"MULTILOGS", "T"}});
  const RunResult run = r.Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(r.ProfileField("Split", "LASTERROR"), "");
  EXPECT_EQ(r.ProfileField("Half", "LASTERROR"), "");
  EXPECT_EQ(r.Hits("Half"), 8);
  const std::string half_stats = JoinedStatistics(r, "Half");
  EXPECT_NE(half_stats.find("ref|http://www.google.com|SEngine|1|1"), std::string::npos)
      << half_stats;
  EXPECT_NE(half_stats.find("browser|Unknown|"), std::string::npos) << half_stats;
  EXPECT_EQ(r.QueryInt("Half", "SELECT COUNT(*) FROM FilesRead"), 2);  // no row for a missing file

  // Ten requests: a 400 without a request and a 404 go to the errors; the referrer and agent
  // logs are not read as logs of their own.
  EXPECT_EQ(r.Hits("Split"), 8);
  EXPECT_EQ(r.QueryInt("Split", "SELECT SUM(HITS) FROM FilesErr"), 2);
  const std::string stats = JoinedStatistics(r, "Split");
  for (const char* want :
       {"ref|http://www.google.com|SEngine|1|1", "ref|http://www.bing.com|SEngine|1|1",
        "browser|Chrome 122|", "browser|Firefox 123|", "browser|Googlebot 2.1|",
        "engine|Google|Organic|1|1", "platform|Linux||1|1"}) {
    EXPECT_NE(stats.find(want), std::string::npos) << want << " not in\n" << stats;
  }
  EXPECT_EQ(stats.find("Unknown|3"), std::string::npos) << "a visit lost its agent\n" << stats;

  // The companions' positions are kept with the access file's; each companion's row says how far
  // it was read, so an unchanged triple is not read again.
  for (const char* name : kTriple) {
    EXPECT_EQ(r.BytesRead("Split", folder / name),
              static_cast<std::int64_t>(fs::file_size(folder / name)))
        << name;
  }
  EXPECT_EQ(Rows(r, "Split", "SELECT COMPANIONS FROM FilesRead WHERE FILENAME LIKE '%access_log'"),
            "agent=" + std::to_string(fs::file_size(folder / "agent_log")) +
                ";referer=" + std::to_string(fs::file_size(folder / "referer_log")) + ";taken=0\n");
  const RunResult again = r.Run();
  EXPECT_TRUE(again.HasLine("  Stage 1: No new data for:Split -> skipped")) << again.out;
  EXPECT_EQ(r.Hits("Split"), 8);
}

// A triple that grows between runs, the companions ahead of or behind the access log at the cut,
// ends with the statistics one run over the whole triple gives.
// The referrer and agent logs are read with their access log: a rebuild shows only the access
// log as a file it processes, and counts its lines once.
TEST(BrakkonSplitLogs, OnlyTheAccessLogIsShownAsAFileBeingRead) {
  BrakkonRoot r("split_shown");
  const fs::path folder = r.LogFolder("split");
  for (const char* name : kTriple) fs::copy_file(FixtureFile(name), folder / name);
  r.AddProfile(
      "Split",
      {{"LOGINDIR", (folder / "*_log").string()}, {"MULTILOGS", "T"}, {"CREATEACT", "overwrite"}},
      /*with_folders=*/true);
  const RunResult run = r.Run({"--breakdown", "Split"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string shown = run.out + run.err;
  EXPECT_NE(shown.find("Processing access_log (1 of 3)"), std::string::npos) << shown;
  for (const char* companion : {"agent_log", "referer_log"}) {
    EXPECT_EQ(shown.find(std::string("Processing ") + companion), std::string::npos) << shown;
    EXPECT_EQ(shown.find("reading " + (folder / companion).string()), std::string::npos) << shown;
  }
  EXPECT_EQ(r.Hits("Split"), 8);
}

TEST(BrakkonSplitLogs, AGrowingTripleEndsAsOneRunOverTheWholeOfIt) {
  BrakkonRoot whole("split_whole");
  const fs::path whole_folder = whole.LogFolder("split");
  for (const char* name : kTriple) fs::copy_file(FixtureFile(name), whole_folder / name);
  whole.AddProfile("Split", {{"LOGINDIR", (whole_folder / "*_log").string()}, {"MULTILOGS", "T"}});
  ASSERT_EQ(whole.Run().exit_code, 0);
  const std::string want = JoinedStatistics(whole, "Split");
  ASSERT_NE(want.find("ref|http"), std::string::npos) << want;

  struct Cut {
    std::size_t access, agent, referer;  // lines of each file present at the first run
    bool companions_written;             // every companion line of those access lines is there
  };
  for (const Cut cut : {Cut{2, 2, 2, true},  // the logo's referrer line waits at the cut
                        Cut{4, 3, 2, true},  // the 400 without a request ends the first part
                        Cut{3, 5, 4, true},  // the companions are ahead
                        Cut{7, 6, 4, true}, Cut{5, 2, 1, false}}) {
    SCOPED_TRACE(std::to_string(cut.access) + "/" + std::to_string(cut.agent) + "/" +
                 std::to_string(cut.referer));
    BrakkonRoot r("split_grow");
    const fs::path folder = r.LogFolder("split");
    const std::size_t at[] = {cut.access, cut.agent, cut.referer};
    for (int i = 0; i < 3; ++i)
      AppendLines(folder / kTriple[i], FileLines(FixtureFile(kTriple[i])), 0, at[i]);
    r.AddProfile("Split", {{"LOGINDIR", (folder / "*_log").string()}, {"MULTILOGS", "T"}});
    ASSERT_EQ(r.Run().exit_code, 0);
    for (int i = 0; i < 3; ++i)
      AppendLines(folder / kTriple[i], FileLines(FixtureFile(kTriple[i])), at[i], 1000);
    ASSERT_EQ(r.Run().exit_code, 0);
    EXPECT_EQ(r.Hits("Split"), whole.Hits("Split"));
    // A companion line that was not there yet when its access line was read is not given to
    // that line afterwards; everything else matches one whole run.
    if (cut.companions_written) {
      EXPECT_EQ(JoinedStatistics(r, "Split"), want);
    }
  }
}

// Split logs fetched by FTP: the companions come down with the access log, go with it through
// the folders of the site, and a triple that grew is counted once in total.
class BrakkonSplitFtp : public ::testing::TestWithParam<const char*> {};

TEST_P(BrakkonSplitFtp, FetchedTripleIsJoined) {
  const std::string method = GetParam();
  BrakkonRoot r("split_ftp_" + method);
  const fs::path remote = r.root() / "remote";
  fs::create_directories(remote);
  constexpr std::size_t kFirst[] = {5, 4, 3};  // lines of each file at the first run
  for (int i = 0; i < 3; ++i)
    AppendLines(remote / kTriple[i], FileLines(FixtureFile(kTriple[i])), 0, kFirst[i]);

  orv::testing::FtpTestServer server;
  orv::testing::FtpServerOptions options;
  options.root = remote.string();
  options.password = "split-pw";
  const Status started = server.Start(options);
  if (!started.ok()) GTEST_SKIP() << "no FTP server: " << started.ToString();
  r.AddProfile("Ftp",
               {{"METHOD", method},
                {"ADDRESS", "127.0.0.1"},
                {"LOGIN", options.user},
                {"FTPPORT", std::to_string(server.port())},
                {"FTPPASSIVE", "T"},
                {"HLOGINDIR", "/"},
                {"LOGINDIR", "/access_log"},
                {"MULTILOGS", "T"}},
               true);
  r.SetLogSourcePassword("Ftp", options.password);

  const RunResult first = r.Run();
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(r.ProfileField("Ftp", "LASTERROR"), "");
  EXPECT_EQ(r.Hits("Ftp"), 4);  // lines 1-3 and 5; line 4 is the 400
  for (int i = 0; i < 3; ++i)
    AppendLines(remote / kTriple[i], FileLines(FixtureFile(kTriple[i])), kFirst[i], 1000);
  const RunResult second = r.Run();
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(r.Hits("Ftp"), 8);
  EXPECT_EQ(r.QueryInt("Ftp", "SELECT SUM(HITS) FROM FilesErr"), 2);
  const std::string stats = JoinedStatistics(r, "Ftp");
  for (const char* want :
       {"ref|http://www.google.com|SEngine|1|1", "ref|http://www.bing.com|SEngine|1|1",
        "browser|Firefox 123|", "browser|Googlebot 2.1|"}) {
    EXPECT_NE(stats.find(want), std::string::npos) << want << " not in\n" << stats;
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, BrakkonSplitFtp, ::testing::Values("AutoFTP", "AutoResumeFTP"));

}  // namespace
}  // namespace orv::merge::testing
