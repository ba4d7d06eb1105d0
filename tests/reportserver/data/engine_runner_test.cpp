// The query runner of the report engine against a scripted command server: paging, totals,
// error texts, the second pass and the comparison, with the values of a request kept bound.

#include <gtest/gtest.h>

#include "fake_query_server.h"
#include "profile_fixture.h"
#include "reportserver/data/recording_reporter.h"
#include "reportserver/data/tfrmdatetraffic.h"

namespace orv::report {
namespace {

using testing::FakeFactory;
using testing::ProfileFixture;
using testing::ServerCall;
using testing::ServerScript;

// Puts the engine between a real reporter and a scripted server. The reporter works on a small
// profile database, while the answers to the engine's queries come from script_, which also keeps
// the calls the engine made. Tests set up the script and the request, run a report, then look at
// the calls, the pages and the error text.
class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest()
      : script_(std::make_shared<ServerScript>()),
        reporter_(fx_.base(), fx_.profile()),
        engine_(FakeFactory(script_)) {
    // The tables stay empty because the query answers are scripted. They are there for their
    // names: a report whose tables are not in the catalogue is refused before it reaches the
    // server.
    fx_.Exec(
        "CREATE TABLE FileStat(MYINDEX TEXT, DDATE TEXT, HITS INTEGER, _DELETED INTEGER NOT NULL "
        "DEFAULT 0);"
        "CREATE TABLE FilNames(MYINDEX TEXT, FILENAME TEXT, _DELETED INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE IP(IP TEXT, DDATE TEXT, DDATETIME REAL, HITS INTEGER, _DELETED INTEGER NOT "
        "NULL DEFAULT 0);"
        "CREATE TABLE Complete(DDATETIME REAL, DDATE TEXT, HITS INTEGER, _DELETED INTEGER NOT NULL "
        "DEFAULT 0);");
    engine_.SetReporter(&reporter_);
    reporter_.SetPeriod(45000, 45030);
    reporter_.Request().query_pieces[QueryPieces::kPageTypes] =
        SqlFragment::Param(std::string(".htm.html."));
    // With totals of zero a report counts as empty and opens no result, so the normal case needs
    // at least one hit.
    script_->totals.hits = 10;
    reporter_.layouts().Add({.emfname = "Top Pages", .descript = "Most requested pages"});
  }

  // Returns the first call of that operation, or null if there was none. The pointer leads into
  // the list of calls, so it must not be used after another report has run or the list was
  // cleared.
  const ServerCall* FindCall(std::string_view op) const {
    for (const auto& c : script_->calls)
      if (c.op == op) return &c;
    return nullptr;
  }
  // The command texts in the order they were sent, as copies that stay valid when the calls are
  // cleared.
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const auto& c : script_->calls)
      if (c.op == "RunCommand") out.push_back(c.query.text());
    return out;
  }

  // The order matters both ways: the reporter is built from the database and the engine from the
  // script, and on destruction the engine goes before the reporter it points to.
  ProfileFixture fx_;
  std::shared_ptr<ServerScript> script_;
  RecordingReporter reporter_;
  TfrmDateTraffic engine_;
};

// Start is page_start - 1, as the server counts from 0. The first page reads page_size rows and a
// later one page_size + 1, so 51 and 50 give 50 and 51. Groups follow the same pattern: 1 to 20
// stays as it is, 21 to 40 becomes 21 to 41, and -1 stands for groups that are off. A drill-down
// ignores the page and reads up to 3000 rows from the start, except for Country.
TEST_F(RunnerTest, PagingHandsStartRowAndCountToTheServer) {
  struct Case {
    const char* name;
    std::int64_t page_start, page_size, group_start, group_end;
    bool use_groups;
    bool drill_down;
    const char* report;
    double start, count, first, last;
  };
  const Case cases[] = {
      {"first page", 1, 50, 1, 20, false, false, "Top Pages", 0, 50, -1, -1},
      {"later page reads one row more", 51, 50, 1, 20, false, false, "Top Pages", 50, 51, -1, -1},
      {"groups on", 1, 50, 1, 20, true, false, "Top Pages", 0, 50, 1, 20},
      {"later group", 1, 50, 21, 40, true, false, "Top Pages", 0, 50, 21, 41},
      {"drill-down shows the whole detail", 51, 50, 1, 20, false, true, "Top Pages", 0, 3000, -1,
       -1},
      {"drill-down keeps paging for Country", 51, 50, 1, 20, false, true, "Country", 50, 51, -1,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_->calls.clear();
    reporter_.Paging().page_start = c.page_start;
    reporter_.Paging().page_size = c.page_size;
    reporter_.Paging().group_start = c.group_start;
    reporter_.Paging().group_end = c.group_end;
    reporter_.Detail().use_groups = c.use_groups;
    // The paging depends on the report name, which it takes from the query pieces; that is how
    // Country gets its exception.
    reporter_.Request().query_pieces[QueryPieces::kReportName] = SqlFragment(c.report);
    // The cases share one reporter, so the drill-down of an earlier case has to be removed first.
    reporter_.Request().query_pieces[QueryPieces::kDrillDown].Clear();
    if (c.drill_down) {
      ASSERT_TRUE(reporter_.Request().query_pieces.SetDrillDown("FileStat.MyIndex", "7").ok());
    }
    // The paging is worked out directly from the request, without running a report.
    const TfrmDateTraffic::Paging p = engine_.ComputePaging();
    EXPECT_EQ(p.start, c.start);
    EXPECT_EQ(p.count, c.count);
    EXPECT_EQ(p.first, c.first);
    EXPECT_EQ(p.last, c.last);
  }
}

TEST_F(RunnerTest, ActivityReportTakesRowsOneTo3000) {
  reporter_.Paging().page_start = 51;
  reporter_.Paging().page_size = 50;
  engine_.BuildReportData("Detail Daily Activity");
  const ServerCall* call = FindCall("BuildResultTable");
  ASSERT_NE(call, nullptr) << engine_.ErrorText();
  // The page settings above would give 50 and 51 for a paged report; an activity report disregards
  // them and shows its whole series.
  EXPECT_EQ(call->start, 0);
  EXPECT_EQ(call->count, 3000);
  EXPECT_EQ(call->table, reporter_.GetResultTable());
}

// The order is part of the check. The folder comes first, the decimal point is set between
// switching the system formats on and off, and deleted records are hidden before any query can
// read them.
TEST_F(RunnerTest, ConnectionCommandsNameTheProfileDataFolderAndHideDeletedRecords) {
  engine_.BuildReportData("Top Pages");
  const auto commands = Commands();
  // Ends the test before the indexes below could reach past the list.
  ASSERT_GE(commands.size(), 5u);
  EXPECT_EQ(commands[0], "set default to \"" + fx_.data_folder() + "\"");
  EXPECT_EQ(commands[1], "set sysformats on");
  EXPECT_EQ(commands[2], "set point to \".\"");
  EXPECT_EQ(commands[3], "set sysformats off");
  EXPECT_EQ(commands[4], "set deleted on");
  EXPECT_EQ(commands.back(), "close all");
}

// The three names lead out of the base folder, name a folder that does not exist, and hold a quote
// that would end the quoted path in "set default to". Each is turned down before the server gets
// its first command.
TEST_F(RunnerTest, ProfileThatIsNoFolderOfTheBaseRunsNothing) {
  for (const char* profile : {"../Other", "NoSuchProfile", "a\"b"}) {
    SCOPED_TRACE(profile);
    script_->calls.clear();
    reporter_.Request().profile = profile;
    engine_.BuildReportData("Top Pages");
    EXPECT_TRUE(script_->calls.empty());
    EXPECT_NE(engine_.ErrorText().find("Error: the profile folder"), std::string::npos)
        << engine_.ErrorText();
    EXPECT_TRUE(reporter_.pages().empty());
  }
}

TEST_F(RunnerTest, NoServerWritesNoPageAndSaysWhy) {
  // This engine has its own factory, which returns a failure instead of a server. It shares the
  // fixture's reporter, so pages and log entries still arrive there.
  TfrmDateTraffic engine([]() -> Result<std::unique_ptr<QueryServer>> {
    return Status::Io("the server could not start");
  });
  engine.SetReporter(&reporter_);
  engine.BuildReportData("Top Pages");
  EXPECT_TRUE(reporter_.pages().empty());
  // This refers to the engine's own text, so it is read before the next report replaces it.
  const std::string& e = engine.ErrorText();
  EXPECT_NE(e.find("Error: Could not create imyOrvClass in CreateLocalOrvClass<BR>"),
            std::string::npos)
      << e;
  EXPECT_NE(e.find("Error: imyOrvClass = nil<BR>"), std::string::npos) << e;

  // An unattended run has nobody to read the page, so the reason also goes to the log, as a plain
  // line without the <BR> of the page text.
  reporter_.Request().unattended = true;
  engine.BuildReportData("Top Pages");
  ASSERT_FALSE(reporter_.log().empty());
  EXPECT_EQ(reporter_.log().back(), "Error: Could not create orvfox8000 class");
}

TEST_F(RunnerTest, FailingMainQueryShowsTheServersMessageAndWritesNoPage) {
  // The totals still succeed with 10 hits; it is the main query after them that fails. The
  // server's words reach the error text unchanged, followed by <BR>.
  script_->fail["BuildResultTable"] = Status::Invalid("syntax error at position 12: expected FROM");
  engine_.BuildReportData("Top Pages");
  EXPECT_FALSE(engine_.Ran());
  EXPECT_TRUE(reporter_.pages().empty());
  EXPECT_NE(engine_.ErrorText().find("syntax error at position 12: expected FROM<BR>"),
            std::string::npos)
      << engine_.ErrorText();
}

TEST_F(RunnerTest, EmptyTotalsFlagTheReportEmpty) {
  // Replaces the 10 hits of the fixture with zeros. An empty period is no error, so the error text
  // stays empty.
  script_->totals = ServerTotals{};
  engine_.BuildReportData("Top Pages");
  EXPECT_FALSE(reporter_.Totals().has_data);
  EXPECT_FALSE(engine_.HasResult());
  EXPECT_TRUE(engine_.ErrorText().empty()) << engine_.ErrorText();
  // The page still tells that the period holds no data; no result is opened for it.
  ASSERT_EQ(reporter_.pages().size(), 1u);
  EXPECT_FALSE(reporter_.pages()[0].has_data);
  EXPECT_TRUE(reporter_.pages()[0].result_csv.empty());
}

TEST_F(RunnerTest, FurtherTotalCountsAsData) {
  // Hits and the other standard counts are zero here, so has_data can come only from the further
  // totals.
  script_->totals = ServerTotals{};
  script_->totals.further[0] = 3;
  script_->totals.further_names[0] = "Converted";
  script_->totals.further[1] = 7;
  script_->totals.further_names[1] = "Ratio";
  script_->totals.further[2] = 2;
  script_->totals.further_names[2] = "ORDERS";
  engine_.BuildReportData("Top Pages");
  EXPECT_TRUE(reporter_.Totals().has_data);
  EXPECT_EQ(engine_.Totals().further[0], 3);
  // The conversion counts are known by the names the totals row gives them.
  EXPECT_EQ(engine_.Totals().converted, std::optional<std::int64_t>(3));
  EXPECT_EQ(engine_.Totals().orders, std::optional<std::int64_t>(2));
  // No total is named for clicks, so it stays without a value, which differs from a count of 0.
  EXPECT_EQ(engine_.Totals().clicks, std::nullopt);
}

// Both queries of the report, the totals and the main one, must carry the value as a parameter.
// The text holds a placeholder after "==", the FoxPro comparison that needs the full string to
// match.
TEST_F(RunnerTest, DrillDownValueTravelsBoundAndNeverAsText) {
  const std::string hostile = "x\" or 1=1 or \"a\"=\"a'; drop table FileStat; --";
  ASSERT_TRUE(reporter_.Request().query_pieces.SetDrillDown("FileStat.MyIndex", hostile).ok());
  engine_.BuildReportData("Top Pages");
  for (const char* op : {"RunTotals", "BuildResultTable"}) {
    SCOPED_TRACE(op);
    const ServerCall* call = FindCall(op);
    ASSERT_NE(call, nullptr) << engine_.ErrorText();
    EXPECT_EQ(call->query.text().find("drop table"), std::string::npos);
    EXPECT_NE(call->query.text().find("FileStat.MyIndex == ?"), std::string::npos)
        << call->query.text();
    // Values are matched to placeholders by position, so one too many or too few would shift the
    // rest.
    ASSERT_EQ(CountPlaceholders(call->query.text()), call->query.params().size());
    bool found = false;
    // The value has to arrive exactly as given, with its quotes neither doubled nor removed.
    for (const auto& p : call->query.params())
      if (std::holds_alternative<std::string>(p) && std::get<std::string>(p) == hostile)
        found = true;
    EXPECT_TRUE(found);
  }
}

// "42" is sent to the server, whose scripted answer puts "looked up" before it. "  shoes " comes
// back trimmed and without those words, so it was not looked up.
TEST_F(RunnerTest, LookupValueOfThePageWriter) {
  reporter_.Detail().value_lookup_flag1 = reporter_.Detail().value_lookup_flag2 = true;
  reporter_.Detail().value_lookup_text = "42";
  engine_.BuildReportData("Top Pages");
  EXPECT_EQ(reporter_.Detail().display_text, "looked up 42");
  reporter_.Detail().value_lookup_text = "  shoes ";
  engine_.BuildReportData("Top Pages");
  EXPECT_EQ(reporter_.Detail().display_text, "shoes");
}

TEST_F(RunnerTest, ComparisonBindsEngineNamesAndReadsItsTotals) {
  // A line holds a count, a tab and the engine's name. The second name contains SQL to show that
  // names from the log do not become part of the query text.
  script_->lines = {"40\tGoogle", "25\tBing\" or 1=1", "5\tYahoo"};
  for (int i = 1; i <= 8; ++i)
    script_->evaluate["Cols" + std::to_string(i)] = std::to_string(i * 10);
  script_->evaluate["eof()"] = "False";
  // The connection has to be open first, because the comparison asks the server for the engine
  // names.
  ASSERT_TRUE(engine_.CreateLocalOrvClass());
  ASSERT_TRUE(engine_.BuildEngineComparison(
      "Compare Search Engines", "Keyword", "Clients",
      SqlFragment("SELECT sum(Hits) MyHits,SearchEng FROM FORCE keywords")));
  const SqlFragment& sel = engine_.ComparisonSelect();
  EXPECT_EQ(sel.params().size(), 6u);  // three columns and three tests of "Other"
  EXPECT_EQ(CountPlaceholders(sel.text()), sel.params().size());
  EXPECT_EQ(sel.text().find("or 1=1"), std::string::npos);
  // Three engines fill the first three columns, so Col4 is the first to be padded with a constant.
  // Col8 is kept for "Other".
  EXPECT_NE(sel.text().find(", 0.00 AS Col4"), std::string::npos);
  EXPECT_NE(sel.text().find("as Col8"), std::string::npos);
  ASSERT_FALSE(reporter_.layouts_given().empty());
  // In the headings the names appear as they are; there they are display text and not SQL.
  EXPECT_EQ(reporter_.layouts_given().back().heads,
            "Rank;Search Phrase;Total;Google;Bing\" or 1=1;Yahoo;Other");
  // The summary rows sum from the third column on; their label sits under the phrase.
  EXPECT_EQ(reporter_.layouts_given().back().total_columns, "2");

  // The comparison built above is kept in the engine, so this run goes through BuildComparison
  // without being given it again.
  ASSERT_TRUE(engine_.RunOnOpenConnection(
      SqlFragment(), {}, {}, SqlFragment(),
      SqlFragment("SELECT Keyword FROM FORCE keywords into Cursor QCUR")));
  EXPECT_NE(FindCall("BuildComparison"), nullptr);
  // The totals are indexed from 0, so entry 7 is Cols8, and 10 + 20 + ... + 80 makes 360.
  EXPECT_EQ(reporter_.Totals().comparison_totals[7], 80);
  EXPECT_EQ(reporter_.Totals().comparison_sum, 360);
}

// The script has no lines here, so no engine names are found. With nothing to compare there is no
// "Other" column and no value to bind, but the list of types keeps its full length of two text and
// ten "$" columns.
TEST_F(RunnerTest, ComparisonWithoutEnginesHasNoOtherColumn) {
  ASSERT_TRUE(engine_.CreateLocalOrvClass());
  ASSERT_TRUE(engine_.BuildEngineComparison("Cost by Search Phrase", "Keyword", "Clients",
                                            SqlFragment("x")));
  EXPECT_EQ(engine_.ComparisonSelect().text().find("Col8"), std::string::npos);
  EXPECT_TRUE(engine_.ComparisonSelect().params().empty());
  EXPECT_EQ(reporter_.layouts_given().back().types, "c;c;$;$;$;$;$;$;$;$;$;$");
}

TEST_F(RunnerTest, GeneralSummaryText) {
  // The summary is read by position: hits, page views, clients, kilobytes and unique visitors
  // first, then two entries left blank here, then the visitors who came once and those who came
  // more often. The last two add up to the 20 unique visitors.
  script_->general = {"100", "80", "30", "512", "20", "", "", "12", "8"};
  engine_.BuildReportData("GeneralFirst");
  EXPECT_EQ(engine_.GeneralText(), "Hits:100Pageviews:80clients:30nkb:512uniq:20")
      << engine_.ErrorText();
  EXPECT_EQ(engine_.GeneralRatio(), "2");  // 30 clients over 20 unique visitors, rounded
  EXPECT_EQ(engine_.GeneralVisitorsOnce(), "12");
  EXPECT_EQ(engine_.GeneralVisitorsMore(), "8");
  // The same engine runs again on purpose, as only a used engine could show values left from
  // before.
  script_->fail["MyGetGeneral"] = Status::Invalid("no such table ip");
  engine_.BuildReportData("GeneralFirst");
  EXPECT_EQ(engine_.GeneralVisitorsOnce(), "0");  // nothing of the earlier summary stays
  EXPECT_NE(engine_.ErrorText().find("Error: Could not call imyOrvClass.MyGetGeneral<BR>"),
            std::string::npos);
}

// With a period this report writes its page, as the next test shows, so the missing page comes
// from the empty range alone.
TEST_F(RunnerTest, EmptyDateRangeWritesNothing) {
  reporter_.Request().query_pieces[QueryPieces::kDateTimeRange].Clear();
  engine_.BuildReportData("Summary Statistics");
  EXPECT_TRUE(reporter_.pages().empty());
  EXPECT_TRUE(script_->calls.empty());
}

TEST_F(RunnerTest, ReportsWithoutAQuery) {
  engine_.BuildReportData("Summary Statistics");
  ASSERT_EQ(reporter_.pages().size(), 1u);
  EXPECT_EQ(reporter_.pages()[0].request.title, "Summary Statistics");
  // Checked at this point because the referrer reports below may call the server.
  EXPECT_TRUE(script_->calls.empty());
  // "No Referer Info" is written without a query only while the log carries no referrers.
  reporter_.Request().referrer_info = true;
  engine_.BuildReportData("No Referer Info");
  // The page counted here is still the Summary Statistics one.
  EXPECT_EQ(reporter_.pages().size(), 1u);
  reporter_.Request().referrer_info = false;
  engine_.BuildReportData("No Referer Info");
  EXPECT_EQ(reporter_.pages().size(), 2u);
}

// An unknown name is not treated as an error: the page gets default axis titles and the error text
// stays empty.
TEST_F(RunnerTest, UnknownReportNameWritesTheUnderConstructionPageWithoutAQuery) {
  engine_.BuildReportData("No Such Report");
  ASSERT_EQ(reporter_.pages().size(), 1u);
  EXPECT_EQ(reporter_.pages()[0].request.title, "UnderConstruction");
  EXPECT_EQ(reporter_.pages()[0].request.bottom_title, "Search Keyword");
  EXPECT_EQ(reporter_.pages()[0].request.left_title, "Count");
  EXPECT_TRUE(engine_.ErrorText().empty());
  EXPECT_TRUE(script_->calls.empty());
}

TEST_F(RunnerTest, TableNamesAreCheckedAgainstTheCatalogue) {
  EXPECT_TRUE(reporter_.BuildTableList({"FileStat", "", "FilNames"}).ok());
  // Empty names are skipped without leaving a stray comma, and the list ends in a blank.
  EXPECT_EQ(*reporter_.BuildTableList({"FileStat", "FilNames"}), "FileStat, FilNames ");
  // A name has to match as a whole, so a real table followed by an alias or a further command is
  // refused. sqlite_master exists in any SQLite database and is refused too, since it is no
  // statistics table.
  for (const char* bad : {"NoSuchTable", "FileStat; drop table x", "sqlite_master", "FileStat x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(reporter_.BuildTableList({"FileStat", bad}).status().code(), Code::kRefused);
  }
  // A report whose table list is refused runs nothing.
  RecordingReporter strict(fx_.base(), fx_.profile(),
                           [](std::string_view t) { return t != "Hours"; });
  strict.SetPeriod(45000, 45001);
  engine_.SetReporter(&strict);
  engine_.BuildReportData("Hour of Day Activity");
  EXPECT_TRUE(script_->calls.empty());
  EXPECT_NE(engine_.ErrorText().find("no statistics table of that name: Hours"), std::string::npos)
      << engine_.ErrorText();
}

}  // namespace
}  // namespace orv::report

namespace orv::report {
namespace {

// The ratio is converted * 100 / clients: 25 of 200 give 12.5 and 2 of 8 give 25. The row without
// clients gets 0 instead of a division by zero, and its earlier 7 is overwritten.
TEST(ResultPassesTest, RatioAndCountryClientsOverTheResultRows) {
  testing::ProfileFixture fx;
  RecordingReporter reporter(fx.base(), fx.profile());
  const std::string table = reporter.GetResultTable();
  fx.Exec("CREATE TABLE " + table +
          "(COUNTRYCOD TEXT, CLIENTS INTEGER, CONVERTED INTEGER, RATIO REAL, _DELETED INTEGER "
          "DEFAULT 0);"
          "INSERT INTO " +
          table + " VALUES ('de', 200, 25, 0, 0), ('fr', 0, 3, 7, 0), ('us', 8, 2, 0, 0);");
  // An empty factory is enough, because these passes work on the opened result rows and ask no
  // server.
  TfrmDateTraffic engine(QueryServerFactory{});
  engine.SetReporter(&reporter);
  // Both passes below read the table opened here, so this has to come first.
  ASSERT_TRUE(reporter.Results().Open(table).ok());
  engine.ConversionRatio();
  EXPECT_EQ(fx.Scalar("SELECT group_concat(RATIO) FROM " + table), "12.5,0.0,25.0");
  // Country codes match without regard to case, as the row holds "de". An unknown code gives 0 and
  // no error.
  EXPECT_EQ(engine.CountryClients("DE"), 200);
  EXPECT_EQ(engine.CountryClients("xx"), 0);
}

}  // namespace
}  // namespace orv::report
