// Engine-level tests of the aggregators of a profile run: lines in, tables out, on a real
// statistics database. Every test runs twice: with the real hash and with every key colliding.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/agg_test_support.h"
#include "mergemonitor/aggregators/tfrmcomplete.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/filters/conversion_pages.h"
#include "mergemonitor/filters/profile_filters.h"
#include "mergemonitor/filters/watches.h"

namespace orv::agg::testing {
namespace {

// Runs hand-made log lines through a set of aggregators and compares the saved tables with
// expected rows. A RunFixture holds the database, NewSet gives the aggregators working on it, Add
// hands them lines built from LineSpec, and Save writes what they gathered. The set stays in use
// after a save, so further lines followed by another Save act as the next file. Tests on this
// class take a HashMode, so keys have to be told apart even when their hashes are equal; the plain
// tests further down run once, with the fixture's default.
class AggregatorRunTest : public ::testing::TestWithParam<HashMode> {
 protected:
  // googletest makes a new object for each test and parameter, so every run starts with a fixture
  // of its own.
  RunFixture f{GetParam()};
};

// Makes a page request at a given time, with the day defaulting to Monday 4 March 2024. Fields not
// set here keep the defaults of LineSpec, which the expected rows rely on: 1000 bytes, for
// example, and one URL shared by such lines, which is why it has catalogue index 1 when it comes
// first.
LineSpec At(std::string ip, int hour, int minute, int second = 0, int day = 4) {
  LineSpec s;
  s.ip = std::move(ip);
  s.day = day;
  s.hour = hour;
  s.minute = minute;
  s.second = second;
  return s;
}

TEST_P(AggregatorRunTest, VisitsSplitByTheTimeOut) {
  struct Case {
    const char* name;
    int gap_minutes;
    int visits;
    const char* length_bucket;  // LengthOfVisit.TIMESPENT of the visits
    const char* pages_bucket;   // ViewsPerVisit.PAGEVWCNT
    int ip_clients;             // IP.CLIENTS of the day
  };
  // The limit belongs to the visit: a gap of exactly 30 minutes continues it and 31 minutes opens
  // another. The bucket texts are padded on the left, 5 places for the length and 8 for the page
  // count, and have to match to the blank.
  const Case cases[] = {
      {"29 minutes: one visit", 29, 1, "   29", "       2", 1},
      {"30 minutes: still one visit", 30, 1, "   30", "       2", 1},
      {"31 minutes: two visits", 31, 2, "    0", "       1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty database, so the member fixture is left alone here.
    RunFixture run(GetParam());
    auto set = run.NewSet();
    ASSERT_NE(set, nullptr);
    ORV_ASSERT_OK(run.Add(*set, {At("1.2.3.4", 10, 0), At("1.2.3.4", 10, c.gap_minutes)}));
    ORV_ASSERT_OK(set->Save(nullptr));
    const std::string day = DayText(2024, 3, 4);
    // PAGEVIEWS is the total of the bucket, so it is 2 in all cases: one visit of two pages or two
    // visits of one page each.
    EXPECT_EQ(run.Q("SELECT DDATE, TIMESPENT, CLIENTS, PAGEVIEWS FROM LengthOfVisit"),
              (Rows{{day, c.length_bucket, std::to_string(c.visits), "2"}}));
    EXPECT_EQ(run.Q("SELECT DDATE, PAGEVWCNT, CLIENTS FROM ViewsPerVisit"),
              (Rows{{day, c.pages_bucket, std::to_string(c.visits)}}));
    // CLIENTS of IP counts visits, not addresses: the single client has 2 after the 31-minute gap.
    EXPECT_EQ(run.Q("SELECT CLIENTS, HITS FROM IP"), (Rows{{std::to_string(c.ip_clients), "2"}}));
  }
}

// The targets are called directly, which reaches bucket limits without building long visits out of
// lines.
TEST_P(AggregatorRunTest, VisitLengthBucketsAndWholeDays) {
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  auto* length = set->Get<VisitLengthTarget>(AggId::kLengthOfVisit);
  auto* depth = set->Get<VisitDepthTarget>(AggId::kViewsPerVisit);
  ASSERT_NE(length, nullptr);
  ASSERT_NE(depth, nullptr);
  // The arguments are the day key (45355 is 4 March 2024), the number of visits, their pages and,
  // for the length, the minutes.
  length->AddVisit("45355", 1, 3, 59);
  length->AddVisit("45355", 1, 4, 60);
  length->AddVisit("45355", 1, 5, 200);
  depth->AddVisit("45355", 1, 25);
  depth->AddVisit("45355", 1, 0);
  ORV_ASSERT_OK(set->Save(nullptr));
  // Lengths from 60 minutes up share the last bucket: the visits of 60 and 200 minutes become one
  // record with 4 + 5 = 9 pages, while 59 keeps its own.
  EXPECT_EQ(f.Q("SELECT TIMESPENT, CLIENTS, PAGEVIEWS FROM LengthOfVisit ORDER BY rowid"),
            (Rows{{"   59", "1", "3"}, {"   60", "2", "9"}}));
  // Page counts end at bucket 20, where the visit of 25 pages goes. A visit without pages is kept
  // under 0.
  EXPECT_EQ(f.Q("SELECT PAGEVWCNT, CLIENTS FROM ViewsPerVisit ORDER BY rowid"),
            (Rows{{"       0", "1"}, {"      20", "1"}}));
  // A visit over midnight counts its whole day too.
  EXPECT_EQ(WholeMinutesBetween(dt::EncodeDateTime(2024, 3, 4, 23, 50, 0),
                                dt::EncodeDateTime(2024, 3, 5, 0, 20, 59)),
            30);
}

// Complete holds one record per second, whichever client or file the lines belong to.
TEST_P(AggregatorRunTest, CompleteSumsLinesOfOneSecond) {
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  LineSpec a = At("1.2.3.4", 10, 0, 5);
  LineSpec b = At("5.6.7.8", 10, 0, 5);
  // The second line differs from the first in status, size, file and client, which shows for each
  // column whether it adds up or is replaced.
  b.status = 304;
  b.bytes = 250;
  b.url = "/other.htm";  // the second file catalogued: index 2
  LineSpec c = At("1.2.3.4", 10, 0, 6);
  ORV_ASSERT_OK(f.Add(*set, {a, b, c}));
  ORV_ASSERT_OK(set->Save(nullptr));
  const Rows rows = f.Q(
      "SELECT DDATE, DYEAR, DMONTH, DHOUR, DTIME, DYEARMONTH, STATUSCODE, HITS, PAGEVIEWS, NKB, "
      "MYINDEX, IP, DOW, DOM FROM Complete ORDER BY DDATETIME");
  // Stops the test when the count is wrong, since the rows are indexed below.
  ASSERT_EQ(rows.size(), 2u);
  // Hits, page views and bytes add up (1000 + 250 = 1250), while status, file index and client are
  // those of the last line of the second.
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"20240304", "2024", "03", "10", "10:00:05", "202403", "304",
                                      "2", "2", "1250.0", "         2", "5.6.7.8", "1", "04"}));
  EXPECT_EQ(rows[1][4], "10:00:06");
  EXPECT_EQ(rows[1][7], "1");
  // The same second in the next file adds to the stored record.
  ORV_ASSERT_OK(f.Add(*set, {a}));
  // The saved record grows instead of getting a twin: 2 + 1 hits and 1250 + 1000 bytes.
  ORV_ASSERT_OK(set->Save(nullptr));
  EXPECT_EQ(f.Q("SELECT HITS, NKB FROM Complete ORDER BY DDATETIME"),
            (Rows{{"3", "2250.0"}, {"1", "1000.0"}}));
}

TEST_P(AggregatorRunTest, CompleteRecordsAreWrittenInTimeOrder) {
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  // A log whose lines are not in time order (two servers' logs joined).
  ORV_ASSERT_OK(f.Add(*set, {At("1.1.1.1", 10, 5), At("2.2.2.2", 10, 1), At("1.1.1.1", 10, 3),
                             At("2.2.2.2", 10, 1), At("3.3.3.3", 9, 59)}));
  ORV_ASSERT_OK(set->Save(nullptr));
  // Sorting by rowid shows the order of writing, which sorting by time would hide. The two lines
  // of 10:01 stand apart in the input and still become one record.
  EXPECT_EQ(f.Q("SELECT DTIME, HITS FROM Complete ORDER BY rowid"),
            (Rows{{"09:59:00", "1"}, {"10:01:00", "2"}, {"10:03:00", "1"}, {"10:05:00", "1"}}));
}

TEST_P(AggregatorRunTest, DayKeysAndDaysOfTheWeek) {
  struct Case {
    int day;
    const char* dow;
  };
  // Days of the week run from 1 for Monday to 7 for Sunday, so the Sundays 3 and 10 March both
  // give 7.
  const Case cases[] = {{3, "7"}, {4, "1"}, {9, "6"}, {10, "7"}};  // Sunday, Monday, Saturday
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  for (const Case& c : cases) ORV_ASSERT_OK(f.Add(*set, {At("1.2.3.4", 12, 0, 0, c.day)}));
  ORV_ASSERT_OK(set->Save(nullptr));
  const Rows complete = f.Q("SELECT DOW, DOM FROM Complete ORDER BY DDATETIME");
  ASSERT_EQ(complete.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].day);
    EXPECT_EQ(complete[i][0], cases[i].dow);
    // The day of the month is stored with two digits, "03" and not "3".
    EXPECT_EQ(complete[i][1], Two(cases[i].day));
  }
  const Rows ip = f.Q("SELECT DDATE FROM IP ORDER BY DDATE");
  ASSERT_EQ(ip.size(), std::size(cases));
  EXPECT_EQ(ip[0][0], DayText(2024, 3, 3));
  // The literal number ties the day key to its base: days are counted from 30 December 1899, and 3
  // March 2024 is day 45354. A comparison with DayText alone would also pass if both sides moved
  // together.
  EXPECT_EQ(ip[0][0], "45354");
  EXPECT_EQ(ip[3][0], DayText(2024, 3, 10));
}

// Follows two clients over two files: IP has a record for each client and day, IPMain one for each
// client.
TEST_P(AggregatorRunTest, IpAndIpMainRecords) {
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  LineSpec img = At("1.2.3.4", 10, 1);
  img.file_type = ".gif";
  img.url = "/logo.gif";
  img.bytes = 500;
  LineSpec other_day = At("1.2.3.4", 9, 0, 0, 5);
  other_day.url = "/third.htm";  // the third file catalogued (the image is the second)
  ORV_ASSERT_OK(f.Add(*set, {At("1.2.3.4", 10, 0), img, At("2.2.2.2", 11, 0), other_day}));
  ORV_ASSERT_OK(set->Save(nullptr));
  const std::string d4 = DayText(2024, 3, 4), d5 = DayText(2024, 3, 5);
  EXPECT_EQ(f.Q("SELECT DDATE, IP, HITS, PAGEVIEWS, CLIENTS, NKB, COUNTRYCOD, REGIONCODE, MYINDEX "
                "FROM IP ORDER BY DDATE, IP"),
            (Rows{{d4, "1.2.3.4", "2", "1", "1", "1500.0", "au", "Oceania", "         2"},
                  {d4, "2.2.2.2", "1", "1", "1", "1000.0", "fr", "Europe", "         1"},
                  {d5, "1.2.3.4", "1", "1", "1", "1000.0", "au", "Oceania", "         3"}}));
  EXPECT_EQ(f.Q("SELECT IP, IPRESOLVED, RESOLVED, COUNTRYCOD, REGIONCODE, SPIDER FROM IPMain "
                "ORDER BY rowid"),
            (Rows{{"1.2.3.4", "1.2.3.4", "0", "au", "Oceania", "0"},
                  {"2.2.2.2", "2.2.2.2", "0", "fr", "Europe", "0"}}));
  // Both times are those of 5 March: the line of that day opened a new visit, so FIRSTVISIT means
  // the start of the latest visit and not the first ever seen.
  const Rows visits = f.Q("SELECT FIRSTVISIT, PREVVISIT FROM IPMain WHERE IP = '1.2.3.4'");
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_DOUBLE_EQ(std::stod(visits[0][0]), dt::EncodeDateTime(2024, 3, 5, 9, 0, 0));
  EXPECT_DOUBLE_EQ(std::stod(visits[0][1]), dt::EncodeDateTime(2024, 3, 5, 9, 0, 0));

  // Next file: the clients are known; their records grow, none is added, and a new day of each
  // takes the country and region of its client's record.
  ORV_ASSERT_OK(f.Add(
      *set, {At("2.2.2.2", 10, 0, 0, 6), At("1.2.3.4", 10, 5, 0, 5), At("1.2.3.4", 11, 0, 0, 6)}));
  ORV_ASSERT_OK(set->Save(nullptr));
  EXPECT_EQ(f.Q("SELECT count(*) FROM IPMain"), (Rows{{"2"}}));
  // 10:05 is 65 minutes after the stored line of 09:00, so the day's record goes to 2 hits and
  // also to 2 visits.
  EXPECT_EQ(f.Q("SELECT HITS, CLIENTS FROM IP WHERE DDATE = '" + d5 + "'"), (Rows{{"2", "2"}}));
  EXPECT_EQ(f.Q("SELECT IP, COUNTRYCOD, REGIONCODE FROM IP WHERE DDATE = '" + DayText(2024, 3, 6) +
                "' ORDER BY IP"),
            (Rows{{"1.2.3.4", "au", "Oceania"}, {"2.2.2.2", "fr", "Europe"}}));
}

// A client's visit goes on from save to save: a line within the time-out of the client's last
// line in the saved file continues the visit, on a day node of the new file, and IPMain holds
// the visit's start and the latest line after each save. A client whose first request failed
// (its record made by the failed requests) takes its visit times from its first counted line.
TEST_P(AggregatorRunTest, VisitTimesGoOnFromSaveToSave) {
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  // Reads the start of a client's visit and its latest line. When the client doesn't have exactly
  // one record the check fails without ending the test, and with no record at all zeros come back
  // instead of an access past the end.
  const auto visits_of = [&](const char* ip) {
    const Rows r =
        f.Q(std::string("SELECT FIRSTVISIT, PREVVISIT FROM IPMain WHERE IP = '") + ip + "'");
    EXPECT_EQ(r.size(), 1u) << ip;
    return r.empty() ? std::pair<double, double>{}
                     : std::pair<double, double>{std::stod(r[0][0]), std::stod(r[0][1])};
  };
  // (IPMain keeps a date-time to some 13 digits: 1e-9 of a day is well under a second)
  const auto at = [](int hour, int minute) {
    return dt::EncodeDateTime(2024, 3, 4, hour, minute, 0);
  };
  const std::string d4 = DayText(2024, 3, 4);
  ORV_ASSERT_OK(f.Add(*set, {At("5.5.5.5", 10, 0)}));
  ORV_ASSERT_OK(set->Save(nullptr));

  // The failed request goes through AddErrorLine and comes before any counted line of 6.6.6.6. It
  // must neither open a visit nor set its start to 10:01.
  LineSpec failed = At("6.6.6.6", 10, 1);
  failed.status = 404;
  FillLine(failed, f.line);
  ORV_ASSERT_OK(set->AddErrorLine(f.line));
  ORV_ASSERT_OK(f.Add(*set, {At("5.5.5.5", 10, 20), At("6.6.6.6", 10, 10), At("5.5.5.5", 10, 45)}));
  ORV_ASSERT_OK(set->Save(nullptr));
  EXPECT_EQ(f.Q("SELECT IP, HITS, CLIENTS FROM IP WHERE DDATE = '" + d4 + "' ORDER BY IP"),
            (Rows{{"5.5.5.5", "3", "1"}, {"6.6.6.6", "1", "1"}}));
  auto [first, prev] = visits_of("5.5.5.5");
  // The start comes from the file saved before; taking it from the first line of this file would
  // give 10:20.
  EXPECT_NEAR(first, at(10, 0), 1e-9);
  EXPECT_NEAR(prev, at(10, 45), 1e-9);
  std::tie(first, prev) = visits_of("6.6.6.6");
  EXPECT_NEAR(first, at(10, 10), 1e-9);
  EXPECT_NEAR(prev, at(10, 10), 1e-9);

  // A gap above the time-out after the save opens a visit, which IPMain starts anew.
  ORV_ASSERT_OK(f.Add(*set, {At("5.5.5.5", 11, 30), At("6.6.6.6", 10, 30)}));
  ORV_ASSERT_OK(set->Save(nullptr));
  // 11:30 is 45 minutes after the saved 10:45 and makes the second visit of 5.5.5.5. 10:30 is 20
  // minutes after 10:10 and adds a hit to the visit of 6.6.6.6.
  EXPECT_EQ(f.Q("SELECT IP, HITS, CLIENTS FROM IP WHERE DDATE = '" + d4 + "' ORDER BY IP"),
            (Rows{{"5.5.5.5", "4", "2"}, {"6.6.6.6", "2", "1"}}));
  std::tie(first, prev) = visits_of("5.5.5.5");
  EXPECT_NEAR(first, at(11, 30), 1e-9);
  EXPECT_NEAR(prev, at(11, 30), 1e-9);
  std::tie(first, prev) = visits_of("6.6.6.6");
  // The visit goes on, so its start stays at 10:10 and only the latest line moves.
  EXPECT_NEAR(first, at(10, 10), 1e-9);
  EXPECT_NEAR(prev, at(10, 30), 1e-9);
}

TEST_P(AggregatorRunTest, CountryAndNameResolution) {
  struct Case {
    const char* name;
    const char* ip;
    const char* domain_suffix;
    const char* url;
    const char* resolved;
    const char* is_resolved;
    const char* country;
    const char* region;
    const char* spider;
  };
  // A name given by a master range counts as resolved although the client is a bare number. For a
  // host name the country is its domain suffix and no range is needed; a country without a known
  // region, like "ch" here, gets "Unknown".
  const Case cases[] = {
      {"master range", "10.0.0.5", "", "/a.htm", "Intranet", "1", "us", "North America", "0"},
      {"country range", "3.1.1.1", "", "/a.htm", "3.1.1.1", "0", "de", "Europe", "0"},
      {"before every range", "0.0.0.1", "", "/a.htm", "0.0.0.1", "0", "Unknown", "Unknown", "0"},
      {"host name keeps its suffix", "crawl.example.ch", "ch", "/a.htm", "crawl.example.ch", "1",
       "ch", "Unknown", "0"},
      {"robots.txt makes a spider", "2.9.9.9", "", "/robots.txt", "2.9.9.9", "0", "fr", "Europe",
       "1"},
  };
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  // All cases share one set and one save, so each needs a client of its own to be found again by
  // its IP.
  for (const Case& c : cases) {
    LineSpec s = At(c.ip, 10, 0);
    s.domain_suffix = c.domain_suffix;
    s.url = c.url;
    ORV_ASSERT_OK(f.Add(*set, {s}));
  }
  ORV_ASSERT_OK(set->Save(nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.Q(std::string("SELECT IPRESOLVED, RESOLVED, COUNTRYCOD, REGIONCODE, SPIDER FROM "
                              "IPMain WHERE IP = '") +
                  c.ip + "'"),
              (Rows{{c.resolved, c.is_resolved, c.country, c.region, c.spider}}));
  }
}

// The filters are applied outside the aggregators: AddLine counts whatever it is given, so a
// refused line must not reach it.
TEST_P(AggregatorRunTest, FiltersIncludeByBeginWithAndExcludeByClient) {
  merge::ProfileFilterValues values;
  values.InclFile = "/shop/*";
  values.ExclIP = "10.0.0.9";
  merge::ProfileFilters filters;
  filters.Load(values);
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  // The first line matches in spite of the capital S, the second has the folder further down its
  // path, and the third matches the include but comes from the excluded client. One of the three
  // is left.
  LineSpec keep = At("1.1.1.1", 10, 0);
  keep.url = "/Shop/cart.htm";
  LineSpec deeper = At("1.1.1.1", 10, 1);
  deeper.url = "/x/shop/cart.htm";
  LineSpec excluded = At("10.0.0.9", 10, 2);
  excluded.url = "/shop/cart.htm";
  for (const LineSpec& s : {keep, deeper, excluded}) {
    FillLine(s, f.line);
    // Built again on each round, because FillLine puts the next line into the same f.line.
    merge::FilterLine fl{f.line.URL,
                         f.line.IP.view(),
                         f.line.Host,
                         f.line.ServerIP.view(),
                         f.line.ServerPort.view(),
                         f.line.Referer,
                         f.line.AuthUser.view()};
    if (!filters.PassesFilters(fl)) continue;  // the engine drops refused lines
    ORV_ASSERT_OK(set->AddLine(f.line, nullptr));
  }
  ORV_ASSERT_OK(set->Save(nullptr));
  EXPECT_EQ(f.Q("SELECT IP, HITS FROM IP"), (Rows{{"1.1.1.1", "1"}}));
  EXPECT_EQ(f.Q("SELECT DTIME FROM Complete"), (Rows{{"10:00:00"}}));
}

TEST_P(AggregatorRunTest, WatchesAndConversions) {
  // The first watch counts what begins with /shop/, the second everything except one client. No
  // third watch is loaded, so WATCH3 is expected to stay 0.
  std::vector<merge::WatchValues> watch_rows(2);
  watch_rows[0].InclFile = "/shop/*";
  watch_rows[1].ExclIP = "10.0.0.9";
  merge::Watches watches;
  watches.Load(watch_rows);
  std::vector<merge::ConversionRow> conv_rows(1);
  conv_rows[0].Pagename = "thanks";
  // The index is text and comes back in the line's MyConIndex when the page is recognised.
  conv_rows[0].MyConIndex = "7";
  conv_rows[0].costamount = "2.5";
  conv_rows[0].revamount = "10";
  merge::ConversionPages conversions;
  conversions.Load(conv_rows);

  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  // The set is given the addresses of both lists. They are declared before it and so outlive it,
  // and they have to be in place before the first line is added.
  set->SetProfileLists(&conversions, &watches);
  LineSpec shop = At("1.1.1.1", 10, 0);
  shop.url = "/shop/a.htm";
  LineSpec thanks = At("1.1.1.1", 10, 1);
  thanks.url = "/Thanks.htm";
  LineSpec excluded = At("10.0.0.9", 10, 2);
  LineSpec next_day = At("1.1.1.1", 10, 0, 0, 5);
  next_day.url = "/shop/b.htm";

  ORV_ASSERT_OK(f.Add(*set, {shop}));
  FillLine(thanks, f.line);
  // Added by hand rather than through f.Add, so that the fields the set writes into the line can
  // be looked at afterwards.
  ORV_ASSERT_OK(set->AddLine(f.line, nullptr));
  EXPECT_EQ(f.line.MyConIndex.view(), "7");
  // Amounts are held as whole ten-thousandths: 2.5 becomes 25000 and 10 becomes 100000.
  // "/Thanks.htm" was matched by "thanks" without regard to case.
  EXPECT_EQ(f.line.Cost, 25000);
  EXPECT_EQ(f.line.Revenue, 100000);
  auto* tracker = set->Get<TfrmIPClients>(AggId::kIPClients);
  ASSERT_NE(tracker, nullptr);
  // Asked before the line of the next day opens another visit: AddVisitItem answers false because
  // this visit already has item 7.
  EXPECT_FALSE(tracker->AddVisitItem("1.1.1.1", "7")) << "the conversion is counted in the visit";
  ORV_ASSERT_OK(f.Add(*set, {excluded, next_day}));
  ORV_ASSERT_OK(set->Save(nullptr));
  const double d4 = dt::EncodeDate(2024, 3, 4), d5 = dt::EncodeDate(2024, 3, 5);
  const Rows rows =
      f.Q("SELECT DDATETIME, WATCH1, WATCH2, WATCH3 FROM WatchStats ORDER BY DDATETIME");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_DOUBLE_EQ(std::stod(rows[0][0]), d4);
  // On 4 March one line is in /shop/, while two of the three lines are not from 10.0.0.9. On 5
  // March the one line counts for both watches.
  EXPECT_EQ(rows[0][1], "1");
  EXPECT_EQ(rows[0][2], "2");
  EXPECT_EQ(rows[0][3], "0");
  EXPECT_DOUBLE_EQ(std::stod(rows[1][0]), d5);
  EXPECT_EQ(rows[1][1], "1");
  EXPECT_EQ(rows[1][2], "1");
}

TEST_P(AggregatorRunTest, FailureInTheSaveLeavesTablesAndResumeRowsAsTheyWere) {
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  // Makes the step that Save runs on the database along with its own writing. The byte count is
  // captured by value, since the inner function is called after this one has returned.
  auto resume = [](std::int64_t bytes) {
    return [bytes](xbase::Database& db) {
      const std::string sql = "INSERT INTO FilesRead (FILENAME, BYTESREAD) VALUES ('a.log', " +
                              std::to_string(bytes) + ")";
      return db.ExecuteNoValues(sql);
    };
  };
  ORV_ASSERT_OK(f.Add(*set, {At("1.2.3.4", 10, 0), At("1.2.3.4", 10, 40)}));
  ORV_ASSERT_OK(set->Save(resume(100)));
  // The state a failed save has to return to, resume row included.
  const std::string before = Snapshot(*f.db);

  // More lines, and the save fails after every aggregator has flushed.
  ORV_ASSERT_OK(f.Add(*set, {At("1.2.3.4", 11, 30), At("9.9.9.9", 11, 31)}));
  auto failing = [](xbase::Database& db) -> Status {
    ORV_RETURN_IF_ERROR(db.ExecuteNoValues("UPDATE FilesRead SET BYTESREAD = 999"));
    return Status::Io("disk full");
  };
  const Status s = set->Save(failing);
  EXPECT_EQ(s.code(), Code::kIo);
  // The update to 999 did succeed before the error came back, so equality here means that the
  // callback's writes are rolled back together with those of the aggregators.
  EXPECT_EQ(Snapshot(*f.db), before);
  // The failed save also empties the memory. If counts stayed behind, reading the same lines again
  // would count them twice.
  EXPECT_EQ(set->keys_held(), 0u);

  // The lines are read again and saved: the result is that of an uninterrupted run.
  ORV_ASSERT_OK(f.Add(*set, {At("1.2.3.4", 11, 30), At("9.9.9.9", 11, 31)}));
  ORV_ASSERT_OK(set->Save(nullptr));
  // The comparison run uses the same hash mode and the same two saves without the failure in
  // between, so the indexes and the order of the rows have to agree as well.
  RunFixture clean(GetParam());
  auto clean_set = clean.NewSet();
  ORV_ASSERT_OK(clean.Add(*clean_set, {At("1.2.3.4", 10, 0), At("1.2.3.4", 10, 40)}));
  ORV_ASSERT_OK(clean_set->Save(resume(100)));
  ORV_ASSERT_OK(clean.Add(*clean_set, {At("1.2.3.4", 11, 30), At("9.9.9.9", 11, 31)}));
  ORV_ASSERT_OK(clean_set->Save(nullptr));
  EXPECT_EQ(Snapshot(*f.db), Snapshot(*clean.db));
}

TEST_P(AggregatorRunTest, ClearAllKeepsTheTablesUnchanged) {
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  ORV_ASSERT_OK(f.Add(*set, {At("1.2.3.4", 10, 0)}));
  ORV_ASSERT_OK(set->Save(nullptr));
  const std::string before = Snapshot(*f.db);
  ORV_ASSERT_OK(f.Add(*set, {At("1.2.3.4", 10, 5), At("7.7.7.7", 10, 6)}));
  // Drops what was gathered since the last save; the Save that follows still succeeds, with
  // nothing to write.
  set->ClearAll();
  ORV_ASSERT_OK(set->Save(nullptr));
  EXPECT_EQ(Snapshot(*f.db), before);
}

// The last argument names the two runs, so a failure reads "folded" or "colliding" instead of 0 or
// 1. googletest wants these names unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Hash, AggregatorRunTest,
                         ::testing::Values(HashMode::kFolded, HashMode::kZero),
                         [](const ::testing::TestParamInfo<HashMode>& p) {
                           return p.param == HashMode::kFolded ? "folded" : "colliding";
                         });

}  // namespace
}  // namespace orv::agg::testing

namespace orv::agg::testing {
namespace {

TEST(InteractiveRunTest, CompleteLogIsWrittenLineByLineWithVisitPagesAndExits) {
  RunFixture f;
  f.settings.interactive = true;
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  // An image between two pages of the visit: it gets its own record but is no page and can't be
  // the exit.
  LineSpec img = At("1.2.3.4", 10, 30);
  img.file_type = ".gif";
  img.url = "/logo.gif";
  ORV_ASSERT_OK(
      f.Add(*set, {At("1.2.3.4", 10, 0), At("1.2.3.4", 10, 20), img, At("1.2.3.4", 10, 45)}));
  // Written at once, inside the run's transaction: visible to the run before the save.
  EXPECT_EQ(f.Q("SELECT count(*) FROM Complete"), (Rows{{"4"}}));
  ORV_ASSERT_OK(set->Save(nullptr));
  // The record of the visit's first page carries the totals of the visit, here 3 pages, and has to
  // be updated after it was written. The other records hold 0.
  EXPECT_EQ(f.Q("SELECT DTIME, PAGEVWCNT, TIMESPENT, EXITPAGE FROM Complete ORDER BY DDATETIME"),
            (Rows{{"10:00:00", "3", "20", "0"},
                  {"10:20:00", "0", "0", "0"},
                  {"10:30:00", "0", "0", "0"},
                  {"10:45:00", "0", "0", "1"}}))
      << "a 45-minute visit shows 20 minutes; only the last page is the exit";
  // The IP table is counted as in an ordinary run: 4 hits, 3 of them pages, in one visit.
  EXPECT_EQ(f.Q("SELECT HITS, PAGEVIEWS, CLIENTS FROM IP"), (Rows{{"4", "3", "1"}}));

  // Each client and day has a visit of its own: another client's pages between a client's do
  // not end or grow its visit, and the next day opens one.
  ORV_ASSERT_OK(f.Add(
      *set, {At("1.2.3.4", 11, 0), At("5.6.7.8", 11, 5), At("1.2.3.4", 11, 10),
             At("5.6.7.8", 11, 25), At("1.2.3.4", 11, 0, 0, 5), At("1.2.3.4", 11, 12, 0, 5)}));
  ORV_ASSERT_OK(set->Save(nullptr));
  // The page of 11:00 comes 15 minutes after the saved 10:45, yet its record starts a page count
  // of its own: in these columns a visit does not reach back over a save. The totals then follow
  // the client and the day, 11:00 to 11:10 giving 10 and 11:05 to 11:25 giving 20. DTIME is
  // compared as text, which leaves out the rows of 10 o'clock.
  EXPECT_EQ(f.Q("SELECT DDATE, DTIME, IP, PAGEVWCNT, TIMESPENT, EXITPAGE FROM Complete "
                "WHERE DTIME >= '11' ORDER BY DDATETIME"),
            (Rows{{"20240304", "11:00:00", "1.2.3.4", "2", "10", "0"},
                  {"20240304", "11:05:00", "5.6.7.8", "2", "20", "0"},
                  {"20240304", "11:10:00", "1.2.3.4", "0", "0", "1"},
                  {"20240304", "11:25:00", "5.6.7.8", "0", "0", "1"},
                  {"20240305", "11:00:00", "1.2.3.4", "2", "12", "0"},
                  {"20240305", "11:12:00", "1.2.3.4", "0", "0", "1"}}));
}

}  // namespace
}  // namespace orv::agg::testing

namespace orv::agg::testing {
namespace {

TEST(LargestStoredIndexTest, CountsDeletedRecordsAndIgnoresNonNumbers) {
  RunFixture f;
  ASSERT_TRUE(f.db->EnsureTable("FilNames").ok());
  // A table without records gives 0 and no error, so the first index handed out can be 1.
  auto empty = LargestStoredIndex(*f.db, "FilNames", "MYINDEX");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, 0);
  ORV_ASSERT_OK(f.db->ExecuteNoValues(
      "INSERT INTO FilNames (MYINDEX, FILENAME, _DELETED) VALUES ('         7', '/a', 0), "
      "('        12', '/b', 1), ('abc', '/c', 0), ('         3', '/d', 0)"));
  // The values are 7, 12 (deleted), "abc" and 3. Leaving out the deleted record would give 7, and
  // the next new file would then get an index that is still in the table.
  auto largest = LargestStoredIndex(*f.db, "FilNames", "MYINDEX");
  ASSERT_TRUE(largest.ok());
  EXPECT_EQ(*largest, 12) << "a deleted record keeps its index until a pack";
  // A missing column and a missing table are both errors and not 0, which would read as an empty
  // table.
  EXPECT_EQ(LargestStoredIndex(*f.db, "FilNames", "NOSUCH").status().code(), Code::kNotFound);
  EXPECT_EQ(LargestStoredIndex(*f.db, "NoTable", "MYINDEX").status().code(), Code::kNotFound);
}

}  // namespace
}  // namespace orv::agg::testing

#include "shared/datamain.h"
#include "shared/lookup_lists.h"
#include "shared/tmdm.h"

namespace orv::agg::testing {
namespace {

// Builds the directory from real tables instead of the fixture's ready-made ranges.
TEST(ClientDirectoryTest, ReadsTheRangesOfDatamainAndTheRegionsOfTheCountryList) {
  TempFolder base;
  // The folder and the lookup lists have to exist before LoadLookupTables and OpenDatamain are
  // called on the base path.
  std::filesystem::create_directories(base.path() / "Datamain");
  ASSERT_TRUE(shared::InstallLookupLists(base.path()).ok());
  shared::TMDM lookups(base.path());
  ORV_ASSERT_OK(lookups.LoadLookupTables());
  auto datamain = shared::OpenDatamain(base.path());
  ASSERT_TRUE(datamain.ok()) << datamain.status().ToString();
  xbase::Database& db = **datamain;
  ASSERT_TRUE(db.EnsureTable("IPMaster").ok());
  ASSERT_TRUE(db.EnsureTable("IPCountry").ok());
  // Starts stored out of order; the directory compares them as numbers.
  ORV_ASSERT_OK(db.ExecuteNoValues(
      "INSERT INTO IPCountry (IPSTART, IPEND, COUNTRYCOD) VALUES (33554432, 50331647, 'FR'), "
      "(16777216, 33554431, 'AU')"));
  ORV_ASSERT_OK(db.ExecuteNoValues(
      "INSERT INTO IPMaster (INTIPSTART, INTIPEND, IPRESOLVED, COUNTRYCOD) VALUES "
      "(167772160, 167772415, 'Head Office', 'US')"));
  // Created after the rows are in, so that the ranges are there to be read.
  auto dir = RangeClientDirectory::FromDatamain(db, lookups);
  ASSERT_TRUE(dir.ok()) << dir.status().ToString();
  Status ignored;
  ClientDirectory::MasterHit hit;
  EXPECT_TRUE((*dir)->FindMaster(shared::IpToNumber("10.0.0.9"), &hit, &ignored));
  EXPECT_EQ(hit.resolved_name, "Head Office");
  EXPECT_FALSE((*dir)->FindMaster(shared::IpToNumber("10.0.1.9"), &hit, &ignored));
  // Country codes are stored in capitals and answered in small letters, the form in which RegionOf
  // is asked below.
  EXPECT_EQ((*dir)->CountryOfNumber(shared::IpToNumber("1.2.3.4"), &ignored), "au");
  EXPECT_EQ((*dir)->CountryOfNumber(shared::IpToNumber("2.2.3.4"), &ignored), "fr");
  // Outside the ranges the answer is empty; the word "Unknown" in the tables is not what this call
  // returns.
  EXPECT_EQ((*dir)->CountryOfNumber(shared::IpToNumber("0.2.3.4"), &ignored), "");
  EXPECT_EQ((*dir)->RegionOf("zz-none"), "Unknown");
  EXPECT_EQ((*dir)->RegionOf("fr"), std::string(lookups.RegionOf("fr")));

  RunSettings settings;
  ORV_ASSERT_OK(settings.TakeLookupLists(lookups));
  // The extensions stand in one string with a dot on both sides, so a search for ".mp3." hits a
  // whole extension and not the beginning of a longer one.
  EXPECT_NE(settings.document_media_exts.find(".mp3."), std::string::npos);
  EXPECT_NE(settings.spider_names.find('['), std::string::npos);
}

}  // namespace
}  // namespace orv::agg::testing

namespace orv::agg::testing {
namespace {

// Complete cuts the client to its column width, counted in bytes, while the IP table does not.
TEST(CompleteClientTest, LongClientsAreCutAtFifteenAndNeverInsideACharacter) {
  RunFixture f;
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  LineSpec host = At("proxy.example.company.com", 10, 0);
  // Fourteen letters put the first byte of the character at place 15. A plain cut would keep that
  // byte alone, which is not valid UTF-8, so the whole character goes and 14 bytes are left.
  LineSpec utf8 = At("abcdefghijklmn\xE2\x82\xAC.example", 10, 1);  // a 3-byte character at 15
  ORV_ASSERT_OK(f.Add(*set, {host, utf8}));
  ORV_ASSERT_OK(set->Save(nullptr));
  EXPECT_EQ(f.Q("SELECT IP FROM Complete ORDER BY DDATETIME"),
            (Rows{{"proxy.example.c"}, {"abcdefghijklmn"}}));
  // Clients that share their first fifteen bytes thus stay apart in IP, though their lines in
  // Complete show the same text.
  EXPECT_EQ(f.Q("SELECT IP FROM IP ORDER BY IP"),
            (Rows{{"abcdefghijklmn\xE2\x82\xAC.example"}, {"proxy.example.company.com"}}))
      << "the IP table keeps the whole client";
}

}  // namespace
}  // namespace orv::agg::testing
