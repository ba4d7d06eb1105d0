// The scheduled runs of a merge run over Datamain's Schedule table, with the merge and the report
// run replaced by recorders: which rows run, what they are given, and what the row holds after
// (LASTRUN, STATUS, the next NEXTRUNAT, or inactive when it does not repeat).
#include "mergemonitor/run/scheduled_runs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mergemonitor/support/merge_test_context.h"
#include "platform/xbase/database.h"
#include "shared/datamain.h"
#include "shared/datamain_catalogue.h"
#include "shared/installation.h"

namespace orv::merge {
namespace {

namespace fs = std::filesystem;

class NoProgress final : public ProgressSink {
 public:
  int OnProgress(std::string_view) override { return kAnswerGoOn; }
};

// One Schedule row as a case gives it. The member active comes last with a default, so only an
// inactive row has to name it.
struct Row {
  const char* dummy;
  const char* next_run;
  const char* the_date;
  const char* period;
  int every;
  bool active = true;
};

// Runs against real Datamain tables in a fresh install folder, while the profile comes from the
// in-memory table of merge_. A test adds rows, calls RunDue and then reads both the recorders and
// the rows.
class ScheduledRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::FreshTestRoot("orv_sched_");
    ASSERT_TRUE(shared::CreateInstallation(root_).ok());
    auto db = shared::OpenDatamain(root_);
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    db_ = std::move(*db);
    auto t = xbase::Table::Open(*db_, shared::kScheduleTable);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    schedule_ = std::move(*t);
    // The days 45300 and 45360 are what "specify period" in a schedule row must hand to the report
    // as its start and end.
    merge_.sites.AddRow({{"Descript", "Shop"}, {"FirstDate", "45300"}, {"LastDate", "45360"}});
  }
  // The members are destroyed after TearDown, so the tables are still open while their files are
  // removed; POSIX allows that.
  void TearDown() override { fs::remove_all(root_); }

  // Appends and posts one row; the fields that the cases do not vary get their texts here. A
  // failed ASSERT leaves only this helper, not the test that called it.
  void Add(const Row& r) {
    ASSERT_TRUE(schedule_->Append().ok());
    for (const auto& [field, value] : std::vector<std::pair<const char*, std::string>>{
             {"DUMMY", r.dummy},
             {"DESCRIPT", "Shop"},
             {"NEXTRUNAT", r.next_run},
             {"THEDATE", r.the_date},
             {"PERIOD", r.period},
             {"CHANGEDATA", "Add changes in log files to database"},
             {"OUTPUTTO", "Copy to folder"},
             {"REPPERIOD", "specify period"}})
      ASSERT_TRUE(schedule_->SetString(field, value).ok());
    ASSERT_TRUE(schedule_->SetInt("REPTEVERY", r.every).ok());
    ASSERT_TRUE(schedule_->SetBool("SCHACTIVE", r.active).ok());
    ASSERT_TRUE(schedule_->Post().ok());
  }
  // Moves the cursor of the one shared table and returns that table, so a later call changes what
  // an earlier reference reads.
  xbase::Table& RowOf(const char* dummy) {
    EXPECT_TRUE(*schedule_->Locate("DUMMY", dummy));
    return *schedule_;
  }
  int RunDue() {
    ScheduledRuns runs(
        merge_.ctx, {.schedule_table = [this] { return schedule_.get(); },
                     .merge =
                         [this](const std::string& profile, double,
                                const DriverRunner::ScheduleRow& row, ProgressSink&) {
                           // Profile and row texts are joined so that one comparison checks what
                           // the merge was given. The empty text returned goes with the status
                           // "Done".
                           merged_.push_back(profile + "/" + row.change_data + "/" + row.output_to);
                           return std::string();
                         },
                     .report =
                         [this](const ScheduledReport& report) {
                           reports_.push_back(report);
                           return report_result_;
                         }});
    NoProgress progress;
    return runs.RunDue(progress);
  }

  fs::path root_;
  testing::MergeTestContext merge_;  // now: 2024/03/10 14:30
  // Declared before schedule_, because members are destroyed in reverse order and the table was
  // opened on this database.
  std::unique_ptr<xbase::Database> db_;
  std::unique_ptr<xbase::Table> schedule_;
  std::vector<std::string> merged_;
  std::vector<ScheduledReport> reports_;
  // What the report recorder answers; a test sets it before RunDue to play a failed report.
  Status report_result_ = Status::Ok();
};

TEST_F(ScheduledRunsTest, DueRowsRunOnceAndMoveOnPastNow) {
  // Rows 1 to 4 are active and due at 14:30. Row 5 lies half an hour ahead, row 6 is due but
  // inactive and row 7 has no next run, so these three must stay as they were added. Row 1 repeats
  // every 2 hours, which takes 14:00 to 16:00, the first step past now.
  const struct {
    Row row;
    bool runs;
    const char* next_run;  // afterwards
    bool active;
  } cases[] = {
      {{"000000000001", "2024/03/10 14:00", "2024/03/09 10:00", "Hour(s)", 2},
       true,
       "2024/03/10 16:00",
       true},
      // Due this very minute: the next run is one step on, not this minute again.
      {{"000000000002", "2024/03/10 14:30", "2024/03/01 14:30", "Day(s)", 1},
       true,
       "2024/03/11 14:30",
       true},
      // Months move on by 30 days from now.
      {{"000000000003", "2024/03/10 09:00", "2024/02/01 09:00", "Month(s)", 1},
       true,
       "2024/04/09 14:30",
       true},
      // Without a repeat step the schedule has had its run.
      {{"000000000004", "2024/03/09 08:00", "2024/03/09 08:00", "", 1},
       true,
       "2024/03/09 08:00",
       false},
      {{"000000000005", "2024/03/10 15:00", "2024/03/10 15:00", "Day(s)", 1},
       false,
       "2024/03/10 15:00",
       true},
      {{"000000000006", "2024/03/10 09:00", "2024/03/10 09:00", "Day(s)", 1, false},
       false,
       "2024/03/10 09:00",
       false},
      {{"000000000007", "", "2024/03/10 09:00", "Day(s)", 1}, false, "", true},
  };
  for (const auto& c : cases) Add(c.row);

  EXPECT_EQ(RunDue(), 4);
  // An ASSERT, since the lines below index into the list and would read past its end if it were
  // shorter.
  ASSERT_EQ(reports_.size(), 4U);
  EXPECT_EQ(reports_[0].schedule_number, 1);
  EXPECT_EQ(reports_[3].schedule_number, 4);
  EXPECT_EQ(reports_[0].profile, "Shop");
  EXPECT_EQ(reports_[0].start, 45300);  // the profile's log days ("specify period")
  EXPECT_EQ(reports_[0].end, 45360);
  EXPECT_EQ(merged_[0], "Shop/Add changes in log files to database/Copy to folder");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row.dummy);
    xbase::Table& row = RowOf(c.row.dummy);
    EXPECT_EQ(row.GetString("NEXTRUNAT"), c.next_run);
    EXPECT_EQ(row.GetBool("SCHACTIVE"), c.active);
    // STATUS and LASTRUN stay empty in a row that was passed over, which tells it from one that
    // ran.
    EXPECT_EQ(row.GetString("STATUS"), c.runs ? "Done" : "");
    EXPECT_EQ(row.GetString("LASTRUN"), c.runs ? "2024/03/10 14:30" : "");
  }
  // A run gives two notices, one when it starts and one with its result, so the first two belong
  // to row 1.
  EXPECT_EQ(merge_.notices.informed.front(), "Scheduled run of Shop");
  EXPECT_EQ(merge_.notices.informed[1], "Scheduled run of Shop: Done");

  // Run again at the same time: nothing is due any more.
  reports_.clear();
  // Works on the rows as the first pass left them: row 1 now waits for 16:00, rows 2 and 3 for
  // later days, and row 4 is inactive.
  EXPECT_EQ(RunDue(), 0);
  EXPECT_TRUE(reports_.empty());
}

// A failed report still counts as a run: RunDue returns 1 and the daily row moves from the 10th to
// the 11th, so the same failure is not tried again in the next pass.
TEST_F(ScheduledRunsTest, AFailedReportRunIsTheRowsStatusAndTheRowStillMovesOn) {
  Add({"000000000009", "2024/03/10 14:00", "2024/03/10 14:00", "Day(s)", 1});
  report_result_ = Status::Io("the report run of Shop ended with exit status 1");
  EXPECT_EQ(RunDue(), 1);
  xbase::Table& row = RowOf("000000000009");
  // The field holds 30 characters. The cut falls after the blank behind "Shop", and the text reads
  // back without that blank, as 29 characters.
  EXPECT_EQ(row.GetString("STATUS"), "Error: the report run of Shop");  // C 30
  EXPECT_EQ(row.GetString("NEXTRUNAT"), "2024/03/11 14:00");
  // The notice is not bound to the field's width and carries the whole message.
  EXPECT_EQ(merge_.notices.informed.back(),
            "Scheduled run of Shop: Error: the report run of Shop ended with exit status 1");
}

}  // namespace
}  // namespace orv::merge
