// The main road end to end: the sample logs of data/samples merged by the real brakkon program
// into a profile, then every report of the catalogue run over the statistics it left. Each report
// must run without an error, and the reports must agree with the tables and with each other.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "brakkon_harness.h"
#include "platform/datetime/datetime.h"
#include "platform/datetime/format.h"
#include "reportserver/data/foxpro_query_server.h"
#include "reportserver/data/record_purge.h"
#include "tools/orvreport/report_command.h"

namespace orv::tools {
namespace {

using merge::testing::AppendNcsaLines;
using merge::testing::BrakkonRoot;
using merge::testing::RunResult;

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(ORV_SOURCE_DIR) / "data" / "samples";

// Report name -> its rows (CSV lines after the head) from the command's output.
std::map<std::string, std::vector<std::string>> SplitReports(const std::string& out) {
  std::map<std::string, std::vector<std::string>> reports;
  std::istringstream in(out);
  std::string line, current;
  bool head = false;
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0) {
      current = line.substr(3);
      reports[current];
      head = true;
    } else if (head) {
      head = false;  // the column names
    } else {
      reports[current].push_back(line);
    }
  }
  return reports;
}

// The value of column `idx` of a CSV row without quoted commas.
std::string Cell(const std::string& row, std::size_t idx) {
  std::istringstream in(row);
  std::string cell;
  for (std::size_t i = 0; i <= idx && std::getline(in, cell, ','); ++i) {
  }
  return cell;
}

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
  static BrakkonRoot* root_;
};
BrakkonRoot* MainRoad::root_ = nullptr;

TEST_F(MainRoad, EveryReportRunsOverTheMergedSamples) {
  ASSERT_GT(root_->Hits("Demo"), 2000) << "the samples hold over two thousand counted requests";
  ReportRequest request{
      .base_folder = root_->root().string(), .profile = "Demo", .reports = RunnableReports()};
  std::ostringstream out, err;
  const Status s = RunReports(request, out, err);
  EXPECT_TRUE(s.ok()) << s.ToString() << "\n" << err.str();
  EXPECT_EQ(err.str(), "");

  const auto reports = SplitReports(out.str());
  EXPECT_EQ(reports.size(), request.reports.size());
  for (const char* name : {"Detail Daily Activity", "Hour of Day Activity", "Day of Week Activity",
                           "Top Pages", "Entry Pages Bounce Rate", "Views per Visit"}) {
    ASSERT_TRUE(reports.count(name)) << name;
    EXPECT_FALSE(reports.at(name).empty()) << name << " has no rows";
  }

  // Every counted request is in exactly one day, one hour and one day of the week.
  for (const char* name :
       {"Detail Daily Activity", "Hour of Day Activity", "Day of Week Activity"}) {
    const std::size_t hits_column = std::string(name) == "Detail Daily Activity" ? 1 : 2;
    std::int64_t hits = 0;
    for (const std::string& row : reports.at(name)) hits += std::stoll(Cell(row, hits_column));
    EXPECT_EQ(hits, root_->Hits("Demo")) << name;
  }
  EXPECT_EQ(reports.at("Detail Daily Activity").size(), 9u) << "nine days of samples";
  EXPECT_EQ(reports.at("Hour of Day Activity").size(), 24u);
  EXPECT_EQ(reports.at("Day of Week Activity").size(), 7u);
}

TEST_F(MainRoad, APeriodNarrowsTheReports) {
  const std::int64_t first = static_cast<std::int64_t>(dt::ParseXbaseDate("20240302"));
  ReportRequest request{.base_folder = root_->root().string(),
                        .profile = "Demo",
                        .reports = {"Detail Daily Activity"},
                        .first_day = first,
                        .last_day = first + 1};
  std::ostringstream out, err;
  ASSERT_TRUE(RunReports(request, out, err).ok()) << err.str();
  const auto rows = SplitReports(out.str()).at("Detail Daily Activity");
  ASSERT_EQ(rows.size(), 2u) << out.str();
  EXPECT_EQ(Cell(rows[0], 0), "20240302");
  EXPECT_EQ(Cell(rows[1], 0), "20240303");
}

TEST_F(MainRoad, AProfileWithoutStatisticsIsReportedAsSuch) {
  ReportRequest request{
      .base_folder = root_->root().string(), .profile = "Nobody", .reports = {"Top Pages"}};
  std::ostringstream out, err;
  EXPECT_EQ(RunReports(request, out, err).code(), Code::kNotFound);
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
    ReportRequest request{.base_folder = root.root().string(),
                          .profile = "Shop",
                          .reports = {"Detail Daily Activity"}};
    std::ostringstream out, err;
    const Status s = RunReports(request, out, err);
    EXPECT_TRUE(s.ok()) << s.ToString() << "\n" << err.str();
    std::vector<std::int64_t> hits;
    const auto reports = SplitReports(out.str());
    if (!reports.count("Detail Daily Activity")) return hits;
    for (const std::string& row : reports.at("Detail Daily Activity"))
      hits.push_back(std::stoll(Cell(row, 1)));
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
