// Reports of each family run end to end through the in-process command server on a small
// profile database: the rows of the result tables, the daily second pass, drill-downs, paging,
// deleted records, and result tables that belong to one request only.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "csv_columns.h"
#include "profile_fixture.h"
#include "reportserver/data/foxpro_query_server.h"
#include "reportserver/data/record_purge.h"
#include "reportserver/data/recording_reporter.h"
#include "reportserver/data/tfrmdatetraffic.h"

namespace orv::report {
namespace {

using testing::ProfileFixture;

// The file comes back as one string, so a single Exec can run the whole script.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(ORV_FIXTURES_DIR) + "/reportserver/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs real reports against one profile database that lives as long as the test. A test may ask
// for several reports: NewRequest replaces the reporter and the engine but leaves the database as
// it is, so rows inserted in between stay visible.
class ReportsTest : public ::testing::Test {
 protected:
  ReportsTest() {
    fx_.Exec(ReadFixture("summary_profile.sql"));
    NewRequest();
  }
  void NewRequest() {
    // The engine works through a plain pointer to the reporter, so it has to go before the
    // reporter is replaced.
    engine_.reset();
    reporter_ = std::make_unique<RecordingReporter>(fx_.base(), fx_.profile());
    // Both days are included: the drill-down test gets one row for 45000 and one for 45001.
    reporter_->SetPeriod(45000, 45001);
    // The list of page types is handed over as a bound value, not as SQL text.
    reporter_->Request().query_pieces[QueryPieces::kPageTypes] =
        SqlFragment::Param(std::string(".htm.html.asp."));
    reporter_->Paging().page_size = 50;
    // Layouts belong to the reporter, so a new one needs them again. The heading differs from the
    // report name, which lets a test tell the layout's text from the title.
    for (const char* name : {"Top Pages", "Top Pages and Parameters", "Entry Pages Bounce Rate",
                             "Top Exit Pages", "Single Access Pages", "Site Bookmarked"})
      reporter_->layouts().Add({.emfname = name,
                                .descript = std::string(name) + " heading",
                                .left_title = "Page Views",
                                .bot_title = "Page",
                                .hits_desc = "Page Views"});
    engine_ = std::make_unique<TfrmDateTraffic>(FoxProFactory(fx_.base()));
    engine_->SetReporter(reporter_.get());
  }
  // Gives the page of the current request. The count is checked with EXPECT because ASSERT cannot
  // be used in a function that returns a value. Without a page the empty static one is returned,
  // so the caller's comparisons fail instead of reading the back of an empty vector. With several
  // pages the check fails and the last one is returned.
  const RecordedPage& OnlyPage() {
    EXPECT_EQ(reporter_->pages().size(), 1u) << engine_->ErrorText();
    static const RecordedPage kNone{};
    return reporter_->pages().empty() ? kNone : reporter_->pages().back();
  }

  // Members are destroyed from the bottom up: the engine first, as it points to the reporter, then
  // the reporter, which drops its result tables, and the database last.
  ProfileFixture fx_;
  std::unique_ptr<RecordingReporter> reporter_;
  std::unique_ptr<TfrmDateTraffic> engine_;
};

TEST_F(ReportsTest, TopPagesCountsEachPageOnceWhateverTheCaseOfItsName) {
  engine_->BuildReportData("Top Pages");
  ASSERT_TRUE(engine_->ErrorText().empty()) << engine_->ErrorText();
  const RecordedPage& page = OnlyPage();
  EXPECT_EQ(page.request.title, "Top Pages");
  EXPECT_EQ(page.request.heading, "Top Pages heading");
  // The first row merges two spellings: 16 views of "/index.htm" and 4 of "/Index.htm" make the 20
  // below.
  EXPECT_EQ(Column(page.result_csv, "TheFilename"),
            (std::vector<std::string>{"/index.htm", "/shop.asp?id=1", "/a?b.htm", "/about.htm"}));
  // Deleted records and days outside the period are not counted; Clients is the sum of exits.
  EXPECT_EQ(Column(page.result_csv, "ThePage"), (std::vector<std::string>{"20", "10", "3", "1"}));
  EXPECT_EQ(Column(page.result_csv, "Clients"), (std::vector<std::string>{"3", "1", "0", "1"}));
  // The total agrees with the listed rows: 20 + 10 + 3 + 1.
  EXPECT_EQ(engine_->Totals().page_views, 34);
  // The daily second pass holds the days of the listed pages.
  ASSERT_EQ(reporter_->sections().size(), 1u);
  EXPECT_EQ(reporter_->sections()[0].request.section_name, "TopPagesDetail");
  const std::vector<std::string> days = Column(reporter_->sections()[0].daily_csv, "DDate");
  // An empty list would pass the loop below without a single check.
  EXPECT_FALSE(days.empty()) << reporter_->sections()[0].daily_csv;
  for (const std::string& d : days) EXPECT_TRUE(d == "45000" || d == "45001") << d;
}

// Unlike Top Pages, these reports keep "/index.htm" and "/Index.htm" as separate rows.
TEST_F(ReportsTest, StaticDynamicAndLeastRequestedPages) {
  engine_->BuildReportData("Top Static Pages");
  ASSERT_TRUE(engine_->ErrorText().empty()) << engine_->ErrorText();
  // A page with "?" in its name is never static, even with blank parameters.
  EXPECT_EQ(Column(OnlyPage().result_csv, "filename"),
            (std::vector<std::string>{"/index.htm", "/Index.htm", "/about.htm"}));
  // The title is a name of its own here, not the name the report was asked for by.
  EXPECT_EQ(OnlyPage().request.title, "PagesTopStatic");

  NewRequest();
  engine_->BuildReportData("Top Dynamic Pages");
  // "/a?b.htm" is missing here as well, so it counts neither as static nor as dynamic, although
  // Top Pages shows its 3 views.
  EXPECT_EQ(Column(OnlyPage().result_csv, "filename"),
            (std::vector<std::string>{"/shop.asp?id=1"}));

  NewRequest();
  engine_->BuildReportData("Least Requested Pages");
  // Fewest views come first. The 4 and the 16 are the two spellings of the index page, and the
  // five rows again sum to 34.
  EXPECT_EQ(Column(OnlyPage().result_csv, "ThePage"),
            (std::vector<std::string>{"1", "3", "4", "10", "16"}));
}

TEST_F(ReportsTest, DrillDownListsTheChosenPageByDay) {
  // The key keeps its leading blanks, as in the IP row that the general summary test inserts.
  ASSERT_TRUE(
      reporter_->Request().query_pieces.SetDrillDown("FileStat.MyIndex", "         1").ok());
  engine_->BuildReportData("Top Static Pages");
  ASSERT_TRUE(engine_->ErrorText().empty()) << engine_->ErrorText();
  const RecordedPage& page = OnlyPage();
  // In the detail the Filename column carries the day instead of a page name. The 10 and 6 views
  // below are the 16 that the page has over the whole period.
  EXPECT_EQ(Column(page.result_csv, "Filename"), (std::vector<std::string>{"45000", "45001"}));
  EXPECT_EQ(Column(page.result_csv, "ThePage"), (std::vector<std::string>{"10", "6"}));
}

TEST_F(ReportsTest, DrillDownValueWithQuotesAndSqlMatchesNothingAndBreaksNothing) {
  // The values mix quotes, comment marks, a wildcard, something that looks like a placeholder and
  // FoxPro logical operators; each has to be compared as plain text.
  for (const char* hostile : {"x\" or \"1\"=\"1", "' or 1=1 --", "1\"); drop table FileStat; --",
                              "%", "?p1", "         1\" .or. .T. .or. \""}) {
    SCOPED_TRACE(hostile);
    NewRequest();
    // Such a value is accepted, not refused: it is an ordinary key that no record has.
    ASSERT_TRUE(reporter_->Request().query_pieces.SetDrillDown("FileStat.MyIndex", hostile).ok());
    engine_->BuildReportData("Top Pages");
    EXPECT_TRUE(engine_->ErrorText().empty()) << engine_->ErrorText();
    EXPECT_FALSE(reporter_->Totals().has_data);
    // Whether a page is written for an empty result is left open; if there is one, it must hold no
    // rows.
    for (const RecordedPage& p : reporter_->pages())
      EXPECT_TRUE(Column(p.result_csv, "Hits").empty());
  }
  // The count does not filter on _DELETED, so a record that was merely marked deleted would not
  // show up here; a dropped table or removed records would.
  EXPECT_EQ(fx_.Scalar("SELECT count(*) FROM FileStat"), "11");
}

TEST_F(ReportsTest, PagingStartsAtTheRequestedRow) {
  // Rows are counted from 1. Start 2 skips one row, and size 1 plus the extra row of a later page
  // reads two: the second and third of 20, 10, 3, 1.
  reporter_->Paging().page_start = 2;
  reporter_->Paging().page_size = 1;
  engine_->BuildReportData("Top Pages");
  // From the second row on; a later page reads one row more than its size.
  EXPECT_EQ(Column(OnlyPage().result_csv, "ThePage"), (std::vector<std::string>{"10", "3"}));
}

// The rate is exits * 100 / views for each spelling of a name: 3 exits over 16 views give 18.75, 1
// over 10 gives 10, 0 over 4 gives 0 and 1 over 1 gives 100.
TEST_F(ReportsTest, BounceRateIsExitsPerHundredPageViews) {
  engine_->BuildReportData("Entry Pages Bounce Rate");
  ASSERT_TRUE(engine_->ErrorText().empty()) << engine_->ErrorText();
  const RecordedPage& page = OnlyPage();
  const auto files = Column(page.result_csv, "filename");
  const auto rates = Column(page.result_csv, "BounceRate");
  ASSERT_EQ(files.size(), rates.size());
  // Rates are looked up by file name, so the order of the rows does not matter to this test. A
  // missing file yields an empty string, which fails its comparison.
  std::map<std::string, std::string> by_file;
  for (std::size_t i = 0; i < files.size(); ++i) by_file[files[i]] = rates[i];
  EXPECT_EQ(by_file["/index.htm"], "18.75");
  EXPECT_EQ(by_file["/shop.asp?id=1"], "10");
  EXPECT_EQ(by_file["/Index.htm"], "0");
  EXPECT_EQ(by_file["/about.htm"], "100");
}

TEST_F(ReportsTest, ActivityReportsJoinTheirLookupTables) {
  engine_->BuildReportData("Hour of Day Activity");
  ASSERT_TRUE(engine_->ErrorText().empty()) << engine_->ErrorText();
  const RecordedPage& page = OnlyPage();
  EXPECT_EQ(page.request.bottom_title, "Hour of Day");
  EXPECT_EQ(page.request.left_title, "Count");
  // The hours show the descriptions of the lookup table, not the stored hour codes.
  EXPECT_EQ(Column(page.result_csv, "Descript"), (std::vector<std::string>{"6 AM", "Noon"}));
  EXPECT_EQ(Column(page.result_csv, "Hits"), (std::vector<std::string>{"7", "7"}));
  EXPECT_TRUE(reporter_->Detail().bandwidth_series);

  NewRequest();
  engine_->BuildReportData("Detail Daily Activity");
  // This report names the days as year, month and day, where the drill-down shows day numbers.
  EXPECT_EQ(Column(OnlyPage().result_csv, "DDate"),
            (std::vector<std::string>{"20230316", "20230317"}));
}

TEST_F(ReportsTest, WatchGroupAndGeneralSummary) {
  engine_->BuildReportData("Group2");
  ASSERT_TRUE(engine_->ErrorText().empty()) << engine_->ErrorText();
  EXPECT_EQ(Column(OnlyPage().result_csv, "watch5"), (std::vector<std::string>{"5", "50"}));

  NewRequest();
  engine_->BuildReportData("GeneralFirst");
  EXPECT_TRUE(engine_->ErrorText().empty()) << engine_->ErrorText();
  // The totals cover both days of the period, and uniq counts addresses, not visits.
  EXPECT_EQ(engine_->GeneralText(), "Hits:14Pageviews:8clients:4nkb:34uniq:2");
  // 10.0.0.1 came on both days, 10.0.0.2 twice on the first.
  EXPECT_EQ(engine_->GeneralVisitorsOnce(), "0");
  EXPECT_EQ(engine_->GeneralVisitorsMore(), "2");

  // A client seen on one day without a new visit (Clients 0) came once, not again.
  fx_.Exec(
      "INSERT INTO IP VALUES ('10.0.0.9', '45001', 'de', 'eu', '         1', 1, 1, 0, 1, "
      "45001.75, 0)");
  NewRequest();
  engine_->BuildReportData("GeneralFirst");
  // Against the first summary the new record adds 1 to hits, page views, kilobytes and unique
  // visitors, and nothing to clients.
  EXPECT_EQ(engine_->GeneralText(), "Hits:15Pageviews:9clients:4nkb:35uniq:3");
  EXPECT_EQ(engine_->GeneralVisitorsOnce(), "1");
  EXPECT_EQ(engine_->GeneralVisitorsMore(), "2");
}

TEST_F(ReportsTest, ViewsPerVisitHandsItsOwnPage) {
  engine_->BuildReportData("Views per Visit");
  ASSERT_TRUE(engine_->ErrorText().empty()) << engine_->ErrorText();
  const RecordedPage& page = OnlyPage();
  EXPECT_EQ(page.request.title, "Views Per Visit");
  EXPECT_EQ(page.request.chart_name, "ViewsPerVisit");
  EXPECT_EQ(page.request.value_column, "Visits");
  // The counts are ordered as numbers; ordered as text, "10" would come before "2".
  EXPECT_EQ(Column(page.result_csv, "PageVwCnt"), (std::vector<std::string>{"1", "2", "10"}));
  EXPECT_EQ(Column(page.result_csv, "Clients"), (std::vector<std::string>{"7", "3", "1"}));
}

// A result table is tied to the lifetime of its reporter: two live reporters get different names,
// and destroying a reporter removes its own tables and no others.
TEST_F(ReportsTest, ResultTablesBelongToOneRequestAndGoWithIt) {
  // The name is fixed before any report runs, so it can be kept for the checks after the reporter
  // is gone.
  const std::string mine = reporter_->GetResultTable();
  engine_->BuildReportData("Top Pages");
  ASSERT_TRUE(engine_->ErrorText().empty()) << engine_->ErrorText();
  auto other = std::make_unique<RecordingReporter>(fx_.base(), fx_.profile());
  EXPECT_NE(other->GetResultTable(), mine);
  EXPECT_NE(other->GetResultTable2(), reporter_->GetResultTable2());
  other.reset();  // another request ending leaves this one's tables alone
  EXPECT_EQ(fx_.Scalar("SELECT count(*) FROM sqlite_master WHERE name = '" + mine + "'"), "1");
  // The engine goes first again, because it still points to the reporter.
  engine_.reset();
  reporter_.reset();
  EXPECT_EQ(fx_.Scalar("SELECT count(*) FROM sqlite_master WHERE name = '" + mine + "'"), "0");
}

// The same engine on a profile of the "Interactive" site type. Its reports read single records of
// Complete rather than the daily sums of FileStat, so the tables are made by hand with rows small
// enough to add up by eye. No layouts are added.
class InteractiveReportsTest : public ::testing::Test {
 protected:
  InteractiveReportsTest() : fx_("Live") {
    // Complete holds three live records of one day and a fourth that is marked deleted. The fourth
    // carries nines, so counting it by mistake would change any sum clearly: 12 hits instead of 3.
    fx_.Exec(
        "CREATE TABLE FilNames(MYINDEX TEXT, FILENAME TEXT, PAGETITLE TEXT, DOMAINNAME TEXT, "
        "PARAM1 TEXT, PARAM2 TEXT,"
        " _DELETED INTEGER NOT NULL DEFAULT 0);"
        "INSERT INTO FilNames VALUES "
        "('1','/a.htm','A','/a.htm','','',0),('2','/b.asp','B','/b.asp','x','',0);"
        "CREATE TABLE IP(IP TEXT, _DELETED INTEGER NOT NULL DEFAULT 0);"
        "INSERT INTO IP VALUES ('10.0.0.1',0),('10.0.0.2',0);"
        "CREATE TABLE Referer(REFINDEX TEXT, REFERER TEXT, _DELETED INTEGER NOT NULL DEFAULT 0);"
        "INSERT INTO Referer VALUES ('1','-',0);"
        "CREATE TABLE Complete(DDATETIME REAL, DDATE TEXT, HITS INTEGER, PAGEVIEWS INTEGER, "
        "CLIENTS INTEGER,"
        " NKB REAL, MYINDEX TEXT, REFINDEX TEXT, IP TEXT, FILETYPE TEXT, EXITPAGE INTEGER, DHOUR "
        "TEXT, DOW TEXT,"
        " _DELETED INTEGER NOT NULL DEFAULT 0);"
        "INSERT INTO Complete VALUES "
        "(45000.1,'20230316',1,1,1,2,'1','1','10.0.0.1','.htm',0,'02','4',0),"
        " (45000.2,'20230316',1,1,0,2,'1','1','10.0.0.2','.htm',1,'04','4',0),"
        " (45000.3,'20230316',1,1,1,2,'2','1','10.0.0.2','.asp',1,'07','4',0),"
        " (45000.4,'20230316',9,9,9,9,'1','1','10.0.0.2','.htm',1,'09','4',1);"
        "CREATE TABLE Hours(DHOUR TEXT, DESCRIPT TEXT, _DELETED INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE WeekDay(DOW TEXT, DESCRIPT TEXT, _DELETED INTEGER NOT NULL DEFAULT 0);");
    reporter_ = std::make_unique<RecordingReporter>(fx_.base(), fx_.profile());
    reporter_->SetPeriod(45000, 45001);
    reporter_->Request().site_type = "Interactive";
    reporter_->Request().query_pieces[QueryPieces::kPageTypes] =
        SqlFragment::Param(std::string(".htm.asp."));
    engine_ = std::make_unique<TfrmDateTraffic>(FoxProFactory(fx_.base()));
    engine_->SetReporter(reporter_.get());
  }
  ProfileFixture fx_;
  std::unique_ptr<RecordingReporter> reporter_;
  std::unique_ptr<TfrmDateTraffic> engine_;
};

TEST_F(InteractiveReportsTest, StaticPagesReadTheVisitTable) {
  engine_->BuildReportData("Top Static Pages");
  ASSERT_TRUE(engine_->ErrorText().empty()) << engine_->ErrorText();
  ASSERT_EQ(reporter_->pages().size(), 1u);
  EXPECT_EQ(Column(reporter_->pages()[0].result_csv, "filename"),
            (std::vector<std::string>{"/a.htm"}));
  // The first two records are views of "/a.htm". With the deleted one the count would be 11.
  EXPECT_EQ(Column(reporter_->pages()[0].result_csv, "ThePage"), (std::vector<std::string>{"2"}));
}

TEST_F(InteractiveReportsTest, GeneralSummaryCountsTheVisitTable) {
  engine_->BuildReportData("GeneralFirst");
  EXPECT_TRUE(engine_->ErrorText().empty()) << engine_->ErrorText();
  // Three records of 1 hit, 1 page view and 2 kilobytes each; clients are 1 + 0 + 1.
  EXPECT_EQ(engine_->GeneralText(), "Hits:3Pageviews:3clients:2nkb:6uniq:2");
  EXPECT_EQ(engine_->GeneralVisitorsOnce(), "2");
  EXPECT_EQ(engine_->GeneralVisitorsMore(), "0");
}

// For this site type a watch group stops after its query text is made: no page is written, and the
// text can be read from BuiltQuery.
TEST_F(InteractiveReportsTest, WatchGroupOnlyBuildsItsQuery) {
  engine_->BuildReportData("Group1");
  EXPECT_TRUE(reporter_->pages().empty());
  EXPECT_NE(engine_->BuiltQuery().text().find("group by DDate"), std::string::npos);
}

}  // namespace
}  // namespace orv::report

namespace orv::report {
namespace {

// The purge works without a reporter. It needs its server and the opened profile folder before it
// can delete, and the deletions below run on that one connection.
TEST(RecordPurgeOnServerTest, DeletesAfterTheUpperDayInEveryTableAndPacks) {
  ProfileFixture fx;
  fx.Exec(ReadFixture("summary_profile.sql"));
  RecordPurge purge(FoxProFactory(fx.base()));
  ASSERT_TRUE(purge.CreateDataServer().ok());
  ASSERT_TRUE(purge.OpenProfileFolder(fx.base(), fx.profile()).ok());
  purge.SetPurgeParam2("45001");
  Status st = purge.DeleteRecordsAfterDate();
  ASSERT_TRUE(st.ok()) << st.ToString();
  // Days are text in this table. Day numbers of equal length sort the same as text and as numbers,
  // so the comparison holds.
  EXPECT_EQ(fx.Scalar("SELECT count(*) FROM FileStat WHERE DDATE > '45001'"), "0");
  // The whole of the upper day stays, the day after it goes, in day and date-time tables alike.
  EXPECT_EQ(
      fx.Scalar("SELECT count(*) FROM Complete WHERE DDATETIME >= 45001 AND DDATETIME < 45002"),
      "1");
  // A time within day 45001, such as 45001.25, is greater than 45001 and still has to stay, so the
  // limit in date-time tables is the start of the next day.
  EXPECT_EQ(fx.Scalar("SELECT count(*) FROM Complete WHERE DDATETIME >= 45002"), "0");
  EXPECT_EQ(fx.Scalar("SELECT count(*) FROM IP WHERE DDATE = '45002'"), "0");
  EXPECT_EQ(fx.Scalar("SELECT count(*) FROM WatchStats"), "2");
  EXPECT_EQ(fx.Scalar("SELECT group_concat(IP) FROM IPMain"), "10.0.0.1,10.0.0.2");
  // Packed: records marked deleted are gone.
  EXPECT_EQ(fx.Scalar("SELECT count(*) FROM FileStat WHERE _DELETED = 1"), "0");
  // Of the 11 records at the start, 2 are gone, either past the upper day or marked deleted.
  EXPECT_EQ(fx.Scalar("SELECT count(*) FROM FileStat"), "9");

  purge.SetPurgeParam1("45001");
  // "<" leaves out the day itself: the 6 records before 45001 go and its 3 stay.
  ASSERT_TRUE(purge.DeleteRecordsByDate("<").ok());
  EXPECT_EQ(fx.Scalar("SELECT group_concat(DDATE) FROM FileStat"), "45001,45001,45001");
  EXPECT_EQ(fx.Scalar("SELECT count(*) FROM Complete"), "1");

  // One record is left in Complete, so both ends of the range are the same moment. They come as
  // text and are compared as numbers with a small tolerance, which leaves the number of printed
  // digits free.
  auto range = purge.GetCompleteDateRange();
  ASSERT_TRUE(range.ok()) << range.status().ToString();
  EXPECT_NEAR(std::stod(range->first), 45001.25, 1e-6) << range->first;
  EXPECT_NEAR(std::stod(range->second), 45001.25, 1e-6) << range->second;
}

}  // namespace
}  // namespace orv::report
