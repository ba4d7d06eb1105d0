// Record deletion: the bounds, the tables covered, and the commands the server receives.

#include "reportserver/data/record_purge.h"

#include <gtest/gtest.h>

#include <set>

#include "fake_query_server.h"
#include "platform/datetime/datetime.h"
#include "profile_fixture.h"

namespace orv::report {
namespace {

using testing::FakeFactory;
using testing::ProfileFixture;
using testing::ServerScript;

// The clock is fixed at 15:00 on 31 March 2024, so the results depend neither on the day the test
// runs nor on the time of day.
TEST(RecordPurgeTest, DayNumbers) {
  dt::FixedClock clock(dt::EncodeDateTime(2024, 3, 31, 15, 0, 0));
  // One month back from 31 March gives 29 February: the day is cut to the last one of the shorter
  // month, not carried over into March. 2024 is a leap year.
  EXPECT_EQ(RecordPurge::MonthsAgoDayNumber(1, clock),
            std::to_string(dt::DaySerialOf(2024, 2, 29)));
  EXPECT_EQ(RecordPurge::MonthsAgoDayNumber(0, clock),
            std::to_string(dt::DaySerialOf(2024, 3, 31)));
  struct Case {
    const char *d, *m, *y;
    int year, month, day;
  };
  // The parts come as text and the result is the day after. A two-digit year is read in this
  // century (24 as 2024, 07 as 2007), blanks around a part are ignored, and 31/12/2023 has to
  // carry into the next year.
  for (const Case& c :
       {Case{"31", "1", "24", 2024, 2, 1}, Case{"29", "2", "2024", 2024, 3, 1},
        Case{"31", "12", "2023", 2024, 1, 1}, Case{" 5", "06 ", "07", 2007, 6, 6}}) {
    SCOPED_TRACE(std::string(c.d) + "/" + c.m + "/" + c.y);
    auto got = RecordPurge::NextDayNumberText(c.d, c.m, c.y);
    ASSERT_TRUE(got.ok()) << got.status().ToString();
    EXPECT_EQ(*got, std::to_string(dt::DaySerialOf(c.year, c.month, c.day)));
  }
  // A day the month does not have is an error. It is not rolled forward into March.
  EXPECT_FALSE(RecordPurge::NextDayNumberText("30", "2", "2024").ok());
  EXPECT_FALSE(RecordPurge::NextDayNumberText("x", "2", "2024").ok());
}

class PurgeCommandsTest : public ::testing::Test {
 protected:
  PurgeCommandsTest() : script_(std::make_shared<ServerScript>()), purge_(FakeFactory(script_)) {
    std::string sql;
    // The tables have to exist but need no real columns, since the purge commands go to the
    // scripted server and not to this database.
    for (const PurgeTable& t : PurgeTables())
      sql += "CREATE TABLE " + std::string(t.table) + "(X INTEGER);";
    fx_.Exec(sql);
    EXPECT_TRUE(purge_.CreateDataServer().ok());
    EXPECT_TRUE(purge_.OpenProfileFolder(fx_.base(), fx_.profile()).ok());
    script_->calls.clear();
  }
  // The order of these members matters: script_ is constructed before purge_, whose factory takes
  // it in the constructor's initializer list.
  ProfileFixture fx_;
  std::shared_ptr<ServerScript> script_;
  RecordPurge purge_;
};

TEST_F(PurgeCommandsTest, EveryTableKeepsTheSameDayBoundary) {
  purge_.SetPurgeParam2("45100");
  ASSERT_TRUE(purge_.DeleteRecordsAfterDate().ok());
  std::set<std::string> used;
  // The commands for one table come as a run of four: "use <table> exclusive", the delete, "pack",
  // and a bare "use" that closes the table. The loop looks for the first and checks the three
  // after it.
  for (std::size_t i = 0; i < script_->calls.size(); ++i) {
    const SqlFragment& c = script_->calls[i].query;
    if (c.text().rfind("use ", 0) == 0 && c.text().find(" exclusive") != std::string::npos) {
      // The 14 is the length of "use " (4) plus " exclusive" (10). "use ipmain exclusive" has 20
      // characters, so 6 are taken from position 4: "ipmain".
      used.insert(c.text().substr(4, c.text().size() - 14));
      // The bound is asserted before the following calls are indexed, so a cut-off run ends the
      // test instead of reading past the vector.
      ASSERT_LT(i + 3, script_->calls.size() + 0);
      const SqlFragment& del = script_->calls[i + 1].query;
      EXPECT_EQ(script_->calls[i + 2].query.text(), "pack");
      EXPECT_EQ(script_->calls[i + 3].query.text(), "use");
      ASSERT_EQ(del.params().size(), 1u) << del.text();
      // Tables that hold the day as text are compared through val() with a whole number, so ">
      // 45100" already keeps all of day 45100.
      if (del.text().find("val(") != std::string::npos) {
        EXPECT_NE(del.text().find(") > ?"), std::string::npos) << del.text();
        EXPECT_EQ(std::get<std::int64_t>(del.params()[0]), 45100);
      } else {
        // Date-time tables: everything from the first moment after the upper day.
        EXPECT_NE(del.text().find(" >= ?"), std::string::npos) << del.text();
        // In a date-time column 45100.75 still belongs to day 45100. The bound therefore moves to
        // 45101.0 with ">="; "> 45100" would delete nearly all of the day to be kept.
        EXPECT_EQ(std::get<double>(del.params()[0]), 45101.0);
      }
    }
  }
  EXPECT_EQ(used.size(), PurgeTables().size());
  for (const char* t : {"complete", "ipmain", "xtransact", "FileStat", "WatchStats", "VisitIP"})
    EXPECT_EQ(used.count(t), 1u) << t;
}

TEST_F(PurgeCommandsTest, LowerBound) {
  purge_.SetPurgeParam1(" 45000 ");
  ASSERT_TRUE(purge_.DeleteRecordsByDate("<").ok());
  // The flags prove that both kinds of table were seen. Without them the loop would also pass if
  // no delete had been sent.
  bool saw_day = false, saw_time = false;
  for (const auto& c : script_->calls) {
    if (c.query.text().rfind("delete for", 0) != 0) continue;
    if (c.query.text().find("val(") != std::string::npos) {
      saw_day = true;
      EXPECT_NE(c.query.text().find(") < ?"), std::string::npos);
      EXPECT_EQ(std::get<std::int64_t>(c.query.params()[0]), 45000);
    } else {
      saw_time = true;
      EXPECT_NE(c.query.text().find(" < ?"), std::string::npos);
      EXPECT_EQ(std::get<double>(c.query.params()[0]), 45000.0);
    }
  }
  EXPECT_TRUE(saw_day && saw_time);
}

TEST_F(PurgeCommandsTest, BoundThatIsNoNumberDeletesNothing) {
  // The bound must be a plain run of digits: an empty text, a quote with a condition, an exponent,
  // a sign and a second number are all refused before a command goes out.
  for (const char* bad : {"", "45000\" or 1=1", "4.5e4", "-1", "45000 45001"}) {
    SCOPED_TRACE(bad);
    script_->calls.clear();
    purge_.SetPurgeParam1(bad);
    EXPECT_EQ(purge_.DeleteRecordsByDate("<").code(), Code::kInvalid);
    EXPECT_TRUE(script_->calls.empty());
  }
}

TEST_F(PurgeCommandsTest, MissingTablesArePassedOverAndARefusalStopsTheRun) {
  fx_.Exec("DROP TABLE ecomm;");
  purge_.SetPurgeParam2("45100");
  ASSERT_TRUE(purge_.DeleteRecordsAfterDate().ok());
  for (const auto& c : script_->calls)
    EXPECT_EQ(c.query.text().find("use ecomm"), std::string::npos);

  script_->calls.clear();
  // The scripted failure hits the first command. One recorded call means that no later table was
  // touched after it.
  script_->fail["RunCommand"] = Status::Busy("table AuthUser is in use");
  EXPECT_EQ(purge_.DeleteRecordsAfterDate().code(), Code::kBusy);
  EXPECT_EQ(script_->calls.size(), 1u);
}

TEST_F(PurgeCommandsTest, ProfileFolderMustExistInsideTheBase) {
  EXPECT_FALSE(purge_.OpenProfileFolder(fx_.base(), "..").ok());
  EXPECT_FALSE(purge_.OpenProfileFolder(fx_.base(), "Other").ok());
  EXPECT_FALSE(purge_.OpenProfileFolder(fx_.base(), "a/b").ok());
}

}  // namespace
}  // namespace orv::report
