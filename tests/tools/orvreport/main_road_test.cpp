// The main road end to end: the sample logs of data/samples merged by the real brakkon program
// into a profile, then every report of the catalogue run over the statistics it left. Each report
// must run without an error, and the reports must agree with the tables and with each other.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "brakkon_harness.h"
#include "platform/datetime/format.h"
#include "tools/orvreport/report_command.h"

namespace orv::tools {
namespace {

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

}  // namespace
}  // namespace orv::tools
