// A schedule's run as the merge monitor makes it: a profile merged from the bundled NCSA sample
// with a due schedule whose output is a copy into a folder; one brakkon run merges it, starts the
// report run for the schedule, which copies the site there and writes its results to the day log,
// and moves the schedule's next run on. The schedule number reaches the report server only from
// the merge monitor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/datetime/clock.h"
#include "platform/datetime/datetime.h"
#include "platform/xbase/table.h"
#include "shared/datamain.h"
#include "shared/datamain_catalogue.h"
#include "shared/funcs_dates.h"
#include "support/file_text.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace orv::delivery {
namespace {

namespace fs = std::filesystem;

class ScheduledRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run("orvinit", {root_.string()}).exit_code, 0);
    const fs::path samples = fs::path(ORV_SOURCE_DIR) / "data" / "samples";
    const test::ProgramRun added =
        Run("orvprofile", {"add", "Demo", "LOGINDIR=" + (samples / "ncsa" / "access_log*").string(),
                           "CREATEACT=addto"});
    ASSERT_EQ(added.exit_code, 0) << added.out << added.err;
  }

  test::ProgramRun Run(const std::string& program, const std::vector<std::string>& args,
                       std::vector<std::string> env = {}) {
    env.push_back("ORVANTA_ROOT=" + root_.string());
    return test::RunBuiltProgram(program, args, env, root_);
  }

  // Adds a schedule row of Demo (number 5) whose next run is `next_run`.
  void AddSchedule(dt::DateTime next_run) {
    auto db = shared::OpenDatamain(root_);
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    auto t = xbase::Table::Open(**db, shared::kScheduleTable);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    xbase::Table& s = **t;
    ASSERT_TRUE(s.Append().ok());
    const std::string at = shared::FormatDateMinutes(next_run);
    for (const auto& [field, value] : std::vector<std::pair<const char*, std::string>>{
             {"DUMMY", "000000000005"},
             {"DESCRIPT", "Demo"},
             {"TASKDESC", "Nightly"},
             {"OUTPUTTO", "Copy to folder"},
             {"RESULTSTO", "Scheduled\\%site%"},
             {"CHANGEDATA", "Add changes in log files to database"},
             {"PERIOD", "Day(s)"},
             {"REPPERIOD", "specify period"},
             {"THEDATE", at},
             {"NEXTRUNAT", at}})
      ASSERT_TRUE(s.SetString(field, value).ok()) << field;
    ASSERT_TRUE(s.SetInt("REPTEVERY", 1).ok());
    ASSERT_TRUE(s.SetBool("SCHACTIVE", true).ok());
    ASSERT_TRUE(s.Post().ok());
  }

  // NEXTRUNAT, LASTRUN and STATUS of the schedule row.
  std::vector<std::string> ScheduleRow() {
    auto db = shared::OpenDatamain(root_);
    if (!db.ok()) return {};
    auto t = xbase::Table::Open(**db, shared::kScheduleTable);
    if (!t.ok() || !(*t)->First().ok()) return {};
    return {(*t)->GetString("NEXTRUNAT"), (*t)->GetString("LASTRUN"), (*t)->GetString("STATUS")};
  }

  std::string DayLogs() const {
    std::string text;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(root_ / "Logs", ec))
      if (f.path().extension() == ".log") text += test::ReadFile(f.path());
    return text;
  }

  test::TempFolder dir_{"scheduledrun"};
  fs::path root_ = dir_.path();
};

TEST_F(ScheduledRunTest, ADueScheduleIsMergedReportedCopiedAndMovedOn) {
  const dt::SystemClock clock;
  const dt::DateTime yesterday_3am = dt::DateOf(clock.Now()) - 1 + 3.0 / 24;
  AddSchedule(yesterday_3am);

  const test::ProgramRun merged = Run("brakkon", {});
  ASSERT_EQ(merged.exit_code, 0) << merged.out << merged.err;

  // The site, copied as the schedule (not the profile) says.
  const fs::path published = root_ / "Scheduled" / "Demo";
  for (const char* file : {"default.htm", "toc.htm", "toppages.htm", "allreports.htm"})
    EXPECT_TRUE(fs::exists(published / file)) << file;
  // The day log: the delivery's own text and the schedule's result.
  const std::string day_log = DayLogs();
  EXPECT_NE(day_log.find("Scheduled run of Demo (Nightly)"), std::string::npos) << day_log;
  EXPECT_NE(day_log.find("Report Copied to Folder Scheduled\\Demo"), std::string::npos) << day_log;
  EXPECT_NE(day_log.find("Scheduled run of Demo (Nightly): Done"), std::string::npos) << day_log;
  EXPECT_EQ(day_log.find("Error"), std::string::npos) << day_log;
  // The report run's progress is in the schedule log.
  const std::string sched_log = test::ReadFile(root_ / "SchedLog.log");
  EXPECT_NE(sched_log.find("Demo (schedule 5)"), std::string::npos) << sched_log;
  EXPECT_NE(sched_log.find("Creating Top Pages ("), std::string::npos) << sched_log;

  // Next run: 03:00 of the first day after now, one repeat step on.
  const std::vector<std::string> row = ScheduleRow();
  ASSERT_EQ(row.size(), 3U);
  const dt::DateTime next = shared::ParseDateTimeText(row[0]);
  EXPECT_GT(next, clock.Now()) << row[0];
  EXPECT_LE(next, clock.Now() + 1) << row[0];
  EXPECT_EQ(dt::ToWholeMinutes(next) % dt::kMinutesPerDay, 180) << row[0];
  EXPECT_FALSE(row[1].empty());
  EXPECT_EQ(row[2], "Done");

  // The next merge run before that time runs no report.
  fs::remove_all(published);
  ASSERT_EQ(Run("brakkon", {}).exit_code, 0);
  EXPECT_FALSE(fs::exists(published));
}

TEST_F(ScheduledRunTest, OnlyTheMergeMonitorNamesASchedule) {
  const std::vector<std::string> args = {"CreateAllReports", "SiteName=Demo",
                                         "DateStart=01-01-2000", "DateEnd=12-31-2030"};
  // Not as an argument ...
  std::vector<std::string> named = args;
  named.push_back("ScheduleNumber=5");
  const test::ProgramRun refused = Run("velmira", named);
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("ScheduleNumber is set by the host"), std::string::npos)
      << refused.err;
  // ... and the environment's value must be a schedule number.
  const test::ProgramRun bad = Run("velmira", args, {"ORVANTA_SCHEDULE_RUN=5;rm"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("is not a schedule number"), std::string::npos) << bad.err;
  EXPECT_FALSE(fs::exists(root_ / "Sites" / "Demo" / "HTML" / "toppages.htm"));
}

}  // namespace
}  // namespace orv::delivery
