// The client master records (IPMain) and the failed requests' records are kept in memory while
// the lines are counted: no statement touches them between the first line and the save, and the
// save stores what appending them line by line stored, record numbers included.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "mergemonitor/aggregators/agg_test_support.h"
#include "mergemonitor/aggregators/statement_trace.h"

namespace orv::agg::testing {
namespace {

// Counted lines go through AddLine, failed requests (400..1000) through AddErrorLine.
Status AddAll(RunFixture& f, AggregatorSet& set, const std::vector<LineSpec>& lines) {
  for (const LineSpec& s : lines) {
    FillLine(s, f.line);
    ORV_RETURN_IF_ERROR(s.status >= 400 ? set.AddErrorLine(f.line) : set.AddLine(f.line, nullptr));
  }
  return Status::Ok();
}

LineSpec At(std::string ip, int minute, int status = 200, std::string url = "/index.htm",
            std::string agent = "Mozilla/4.0 (compatible; MSIE 6.0)") {
  LineSpec s;
  s.ip = std::move(ip);
  s.minute = minute;
  s.status = status;
  s.url = std::move(url);
  s.agent = std::move(agent);
  return s;
}

TEST(ClientMasters, TheLinesRunNoStatementOnThemAndTheSaveStoresThemInOrderOfFirstSight) {
  RunFixture f;
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  // Stored before the run: a deleted record, a crawler not yet marked (its address in other
  // case than the lines give it) and the live record of the deleted one's address.
  Exec(*f.db,
       "INSERT INTO IPMain (IP, COUNTRYCOD, SPIDER, FIRSTVISIT, PREVVISIT, _DELETED) VALUES "
       "('5.5.5.5', 'au', 0, 1, 1, 1), ('Crawler.Example.COM', 'com', 0, 2, 2, 0), "
       "('5.5.5.5', 'fr', 0, 3, 3, 0)");
  ORV_ASSERT_OK(set->BeginLines());
  {
    StatementTrace trace(*f.db);
    ORV_ASSERT_OK(AddAll(f, *set,
                         {At("7.7.7.7", 0, 404, "/zz.htm"),  // failed first: its record
                          At("8.8.8.8", 1),                  // a new client
                          At("7.7.7.7", 2),                  // finds the failed one's record
                          At("crawler.example.com", 3, 200, "/index.htm", "Googlebot/2.1"),
                          At("5.5.5.5", 4), At("9.9.9.9", 5, 403, "/aa.htm"), At("8.8.8.8", 6)}));
    EXPECT_EQ(trace.Touching("IPMain"), std::vector<std::string>{});
    EXPECT_EQ(trace.Touching("FilesErr"), std::vector<std::string>{});
  }
  ORV_ASSERT_OK(set->Save(nullptr));
  EXPECT_EQ(f.Q("SELECT rowid, IP, SPIDER, _DELETED FROM IPMain ORDER BY rowid"),
            (Rows{{"1", "5.5.5.5", "0", "1"},
                  {"2", "Crawler.Example.COM", "1", "0"},
                  {"3", "5.5.5.5", "0", "0"},
                  {"4", "7.7.7.7", "0", "0"},
                  {"5", "8.8.8.8", "0", "0"},
                  {"6", "9.9.9.9", "0", "0"}}));
  // The record of the failed request keeps its own fields; the traffic line's visit times go
  // into it at the flush.
  EXPECT_EQ(f.Q("SELECT IPRESOLVED, BROWSHORT, FIRSTVISIT > 0 FROM IPMain WHERE rowid = 4"),
            (Rows{{" 7.7.7.7", "", "1"}}));
  EXPECT_EQ(f.Q("SELECT IPRESOLVED, FIRSTVISIT > 0, FIRSTVISIT = PREVVISIT FROM IPMain "
                "WHERE rowid = 5"),
            (Rows{{"8.8.8.8", "1", "0"}}));
  // The failed requests' records in the order their keys were first seen, not in key order.
  EXPECT_EQ(
      f.Q("SELECT FilesErr.rowid, FILENAME, STATUSCODE, HITS, IP FROM FilesErr "
          "JOIN FilNames USING (MYINDEX) ORDER BY FilesErr.rowid"),
      (Rows{{"1", "/zz.htm", "404", "1", "7.7.7.7"}, {"2", "/aa.htm", "403", "1", "9.9.9.9"}}));
}

TEST(ClientMasters, WhatARollbackTookBackOrAnotherConnectionAddedIsReadAgain) {
  RunFixture f;
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  // A stopped run: the new client's record goes with the rollback.
  ORV_ASSERT_OK(AddAll(f, *set, {At("1.1.1.1", 0)}));
  set->ClearAll();
  ORV_ASSERT_OK(AddAll(f, *set, {At("2.2.2.2", 1)}));
  ORV_ASSERT_OK(set->Save(nullptr));
  EXPECT_EQ(f.Q("SELECT rowid, IP FROM IPMain ORDER BY rowid"), (Rows{{"1", "2.2.2.2"}}));

  // Between two saves another program adds a client's record: the next lines find it.
  auto other = xbase::Database::Open(f.folder.path(), std::string(shared::kStatisticsFile),
                                     shared::StatisticsCatalogue(), {});
  ASSERT_TRUE(other.ok()) << other.status().ToString();
  Exec(**other, "INSERT INTO IPMain (IP, COUNTRYCOD) VALUES ('3.3.3.3', 'de')");
  ORV_ASSERT_OK(AddAll(f, *set, {At("3.3.3.3", 2), At("2.2.2.2", 3), At("4.4.4.4", 4)}));
  ORV_ASSERT_OK(set->Save(nullptr));
  EXPECT_EQ(f.Q("SELECT rowid, IP FROM IPMain ORDER BY rowid"),
            (Rows{{"1", "2.2.2.2"}, {"2", "3.3.3.3"}, {"3", "4.4.4.4"}}));
  EXPECT_EQ(f.Q("SELECT DDATE <> '', COUNTRYCOD FROM IP WHERE IP = '3.3.3.3'"),
            (Rows{{"1", "de"}}));
}

// A waiting record holds its client as the master's key when it made that key, and its resolved
// name as the client when the two are alike; every other text is its own. Its browser and
// region, one pooled text of the two, come back as given: either or both empty, alike in several
// records, a browser longer than 127 bytes. A second round after the save, whose waiting texts
// were dropped with the first, stores its own texts as well.
TEST(ClientMasters, WaitingRecordsStoreTheirClientAndResolvedNameAsGiven) {
  RunFixture f;
  struct Case {
    const char* client;
    const char* resolved;
    const char* country;
    double visit;
    std::string browser = "IE";
    const char* region = "Europe";
  };
  const std::string long_browser(150, 'b');
  const Case first[] = {
      {"1.1.1.1", "1.1.1.1", "au", 45000.25},
      {"2.2.2.2", "host.example", "fr", 45000.5, ""},
      {"3.3.3.3", "", "au", 45001, "Firefox 3", ""},
      {"Host.Example.COM", "Host.Example.COM", "ch", 45002, "", ""},
      // The key is there already (in other case): this record keeps the client as given.
      {"host.example.com", "other.example", "ch", 45002},
      {"HOST.example.com", "HOST.example.com", "ch", 45002, "Opera", "Europe"},
  };
  const Case second[] = {{"4.4.4.4", "4.4.4.4", "de", 45003.75, long_browser, "Oceania"},
                         {"5.5.5.5", "five.example", "au", 45004, "Firefox 3", "Europe"}};
  ClientMasters masters;
  Rows want;
  for (const auto& round : {std::vector<Case>(std::begin(first), std::end(first)),
                            std::vector<Case>(std::begin(second), std::end(second))}) {
    ORV_ASSERT_OK(f.db->Begin());
    ORV_ASSERT_OK(masters.Load(*f.db));
    for (const Case& c : round) {
      masters.AddForClientStats(c.client, {.browser_short = c.browser,
                                           .resolved = c.resolved,
                                           .country = c.country,
                                           .region = c.region,
                                           .visit = c.visit});
      const std::string quarters = std::to_string(static_cast<int>(c.visit * 4));
      want.push_back({c.client, c.resolved, c.country, c.browser, c.region, quarters, quarters});
    }
    ORV_ASSERT_OK(masters.Flush(*f.db));
    ORV_ASSERT_OK(f.db->Commit());
  }
  // FIRSTVISIT and PREVVISIT in quarter days, so that they compare as whole numbers.
  EXPECT_EQ(f.Q("SELECT IP, IPRESOLVED, COUNTRYCOD, BROWSHORT, REGIONCODE, "
                "CAST(FIRSTVISIT * 4 AS INTEGER), CAST(PREVVISIT * 4 AS INTEGER) FROM IPMain "
                "ORDER BY rowid"),
            want);
  // The records stay known after the save, with their countries.
  ASSERT_NE(masters.Find("5.5.5.5"), nullptr);
  EXPECT_EQ(masters.Find("5.5.5.5")->country.view(), "au");
  EXPECT_EQ(masters.Find("HOST.example.com")->country.view(), "ch");
}

}  // namespace
}  // namespace orv::agg::testing
