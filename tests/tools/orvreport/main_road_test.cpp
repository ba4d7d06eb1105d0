// The main road end to end: the sample logs of data/samples merged by the real brakkon program
// into a profile, then every report of the catalogue run by the orvreport program over the
// statistics it left. Each report must run, print CSV that a CSV reader takes, show values as a
// user reads them, and agree with the tables and with the other reports.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "brakkon_harness.h"
#include "platform/datetime/datetime.h"
#include "reportserver/data/foxpro_query_server.h"
#include "reportserver/data/record_purge.h"
#include "support/csv_reader.h"
#include "support/program_run.h"
#include "tools/orvreport/report_command.h"

namespace orv::tools {
namespace {

using merge::testing::AppendNcsaLines;
using merge::testing::BrakkonRoot;
using merge::testing::RunResult;
using test::CsvRows;

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(ORV_SOURCE_DIR) / "data" / "samples";

class MainRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new BrakkonRoot("mainroad");
    root_->AddProfile("Demo", {{"LOGINDIR", (kSamples / "ncsa" / "access_log*").string() + "\r\n" +
                                                (kSamples / "w3c" / "ex*.log").string() + "\r\n" +
                                                (kSamples / "iis" / "in*.log").string()}});
    const RunResult run = root_->Run();
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }

  static test::ProgramRun Orvreport(const std::vector<std::string>& args) {
    return test::RunBuiltProgram("orvreport", args, {"ORVANTA_ROOT=" + root_->root().string()},
                                 root_->root());
  }
  // The rows of one report as the program prints them, read back by a CSV reader.
  static CsvRows Report(const std::vector<std::string>& args) {
    const test::ProgramRun run = Orvreport(args);
    EXPECT_EQ(run.exit_code, 0) << args[1] << ": " << run.err;
    if (run.out.empty())
      EXPECT_EQ(run.err, "orvreport: " + args[1] + ": nothing to show in the period\n");
    else
      EXPECT_EQ(run.err, "") << args[1];
    auto rows = test::ReadCsv(run.out);
    EXPECT_TRUE(rows.has_value()) << args[1] << " is not CSV:\n" << run.out;
    return rows.value_or(CsvRows{});
  }
  static std::int64_t Sum(const CsvRows& rows, const std::string& column) {
    if (rows.empty()) return -1;
    const auto& head = rows.front();
    const auto at = std::find(head.begin(), head.end(), column);
    if (at == head.end()) return -1;
    std::int64_t sum = 0;
    for (std::size_t r = 1; r < rows.size(); ++r) sum += std::stoll(rows[r][at - head.begin()]);
    return sum;
  }

  static BrakkonRoot* root_;
};
BrakkonRoot* MainRoad::root_ = nullptr;

TEST_F(MainRoad, EveryReportPrintsCsvAUserReads) {
  ASSERT_GT(root_->Hits("Demo"), 2000) << "the samples hold over two thousand counted requests";
  const std::regex iso_day(R"(\d{4}-\d{2}-\d{2})");
  std::size_t shown = 0;
  for (const std::string& name : RunnableReports()) {
    SCOPED_TRACE(name);
    const CsvRows rows = Report({"Demo", name});
    if (rows.empty()) {
      // The reports of what the samples do not hold (query strings, conversion pages,
      // transactions, authenticated users) show nothing, and say so (checked by Report).
      continue;
    }
    ++shown;
    const std::vector<std::string>& head = rows.front();
    const std::set<std::string> columns(head.begin(), head.end());
    EXPECT_EQ(columns.size(), head.size()) << "a column twice";
    for (const char* internal : {"_DELETED", "NKB"}) EXPECT_EQ(columns.count(internal), 0u);
    // A THE<name> column stays only where it says something <name> does not.
    for (std::size_t c = 0; c < head.size(); ++c) {
      if (!head[c].starts_with("THE")) continue;
      const auto twin = std::find(head.begin(), head.end(), head[c].substr(3));
      if (twin == head.end()) continue;
      bool differs = false;
      for (std::size_t r = 1; r < rows.size(); ++r)
        differs = differs || rows[r][c] != rows[r][twin - head.begin()];
      EXPECT_TRUE(differs) << head[c] << " repeats " << *twin;
    }
    for (std::size_t r = 1; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r].size(), head.size()) << "row " << r;
      for (std::size_t c = 0; c < head.size(); ++c) {
        const std::string& v = rows[r][c];
        EXPECT_TRUE(v.empty() || (v.front() != ' ' && v.back() != ' '))
            << head[c] << " padded: '" << v << "'";
        if (head[c] == "DDATE") {
          EXPECT_TRUE(std::regex_match(v, iso_day)) << v;
        }
      }
    }
  }
  EXPECT_GT(shown, RunnableReports().size() / 2);
}

TEST_F(MainRoad, ReportsAgreeWithTheTablesAndEachOther) {
  const std::int64_t hits = root_->Hits("Demo");
  const std::map<std::string, std::size_t> rows_of = {
      {"Detail Daily Activity", 9}, {"Hour of Day Activity", 24}, {"Day of Week Activity", 7}};
  for (const auto& [name, count] : rows_of) {
    const CsvRows rows = Report({"Demo", name});
    EXPECT_EQ(rows.size(), count + 1) << name;
    EXPECT_EQ(Sum(rows, "HITS"), hits) << name << ": every request in one row";
  }
  const CsvRows daily = Report({"Demo", "detail daily activity"});
  EXPECT_EQ(daily.front()[0], "DDATE");
  EXPECT_EQ(daily.at(1)[0], "2024-03-01");
  EXPECT_EQ(Sum(daily, "BYTES"), root_->QueryInt("Demo",
                                                 "SELECT CAST(SUM(NKB) AS INTEGER) FROM "
                                                 "Complete WHERE _DELETED = 0"));

  // The general summary: the totals of the whole period in one row.
  const CsvRows general = Report({"Demo", "GeneralFirst"});
  ASSERT_EQ(general.size(), 2u);
  EXPECT_EQ(general[0],
            (std::vector<std::string>{"HITS", "PAGEVIEWS", "CLIENTS", "BYTES", "UNIQUECLIENTS"}));
  EXPECT_EQ(std::stoll(general[1][0]), hits);
  EXPECT_EQ(Sum(general, "PAGEVIEWS"), Sum(daily, "PAGEVIEWS"));
}

TEST_F(MainRoad, APeriodNarrowsTheReports) {
  const CsvRows rows =
      Report({"Demo", "Detail Daily Activity", "--from", "20240302", "--to", "20240303"});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "2024-03-02");
  EXPECT_EQ(rows[2][0], "2024-03-03");
}

TEST_F(MainRoad, OneReportPerRun) {
  const test::ProgramRun two = Orvreport({"Demo", "Top Pages", "Detail Daily Activity"});
  EXPECT_EQ(two.exit_code, 2);
  EXPECT_NE(two.err.find("one report per run"), std::string::npos) << two.err;
  const test::ProgramRun none = Orvreport({"Demo"});
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_NE(none.err.find("orvreport --list"), std::string::npos) << none.err;
}

TEST_F(MainRoad, AProfileWithoutStatisticsIsReportedAsSuch) {
  ReportRequest request{.base_folder = root_->root().string(), .profile = "Nobody"};
  EXPECT_EQ(RunReport(request, "Top Pages").status().code(), Code::kNotFound);
}

// A profile whose folders were renamed to other cases after they were made (as a copy from a
// system that ignores case leaves them) is merged, reported and purged in the folders it has:
// nothing of it is looked for under the spelling the system gives new folders.
TEST(RenamedFolders, AProfileMergesReportsAndDeletesRecordsInFoldersOfAnotherCase) {
  BrakkonRoot root("renamed");
  const fs::path log = root.LogFolder("shop") / "shop.log";
  for (int day = 0; day < 3; ++day) AppendNcsaLines(log, 100, day * 86400);
  root.AddProfile("Shop", {{"LOGINDIR", (log.parent_path() / "*.log").string()}},
                  /*with_folders=*/true);
  fs::rename(root.root() / "Sites", root.root() / "sites");
  fs::rename(root.root() / "sites" / "Shop", root.root() / "sites" / "shop");
  const fs::path site = root.root() / "sites" / "shop";
  for (const auto& [made, renamed] :
       std::vector<std::pair<std::string, std::string>>{{"Data", "data"},
                                                        {"HTML", "html"},
                                                        {"LogFiles", "logfiles"},
                                                        {"UnProcessed", "unprocessed"},
                                                        {"Extract", "EXTRACT"}})
    fs::rename(site / made, site / renamed);

  const RunResult run = root.Run();
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("does not exist"), std::string::npos) << run.out;
  EXPECT_EQ(root.Hits("Shop"), 300);
  EXPECT_TRUE(fs::exists(site / "data" / "statistics.db"));
  EXPECT_FALSE(fs::exists(root.root() / "Sites")) << "no second tree under the usual spelling";

  const auto daily_hits = [&] {
    const ReportRequest request{.base_folder = root.root().string(), .profile = "Shop"};
    const Result<std::string> csv = RunReport(request, "Detail Daily Activity");
    EXPECT_TRUE(csv.ok()) << csv.status().ToString();
    std::vector<std::int64_t> hits;
    const auto rows = test::ReadCsv(csv.value_or(""));
    if (!rows || rows->empty()) return hits;
    for (std::size_t r = 1; r < rows->size(); ++r) hits.push_back(std::stoll((*rows)[r].at(1)));
    return hits;
  };
  EXPECT_EQ(daily_hits(), (std::vector<std::int64_t>{100, 100, 100}));

  report::RecordPurge purge(report::FoxProFactory(root.root().string()));
  ASSERT_TRUE(purge.CreateDataServer().ok());
  const Status opened = purge.OpenProfileFolder(root.root().string(), "Shop");
  ASSERT_TRUE(opened.ok()) << opened.ToString();
  purge.SetPurgeParam2(std::to_string(dt::DaySerialOf(2024, 3, 2)));
  const Status purged = purge.DeleteRecordsAfterDate();
  ASSERT_TRUE(purged.ok()) << purged.ToString();
  purge.ReleaseDataServer();
  EXPECT_EQ(daily_hits(), (std::vector<std::int64_t>{100, 100})) << "the third day is gone";
}

}  // namespace
}  // namespace orv::tools
