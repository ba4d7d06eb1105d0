// Failed requests through the engine: counted per day, file and status, and their clients known
// to the client master table.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/engine_fixture.h"

namespace orv::merge::testing {
namespace {

// The key of a record is day, file and status together, so a change in the day or the status alone
// starts a new record.
TEST(ErrorStatistics, OneRecordPerDayFileAndStatus) {
  EngineFixture f;
  // Three 404s and one 403 on 4 March plus one 404 on 5 March make three records with 3, 1 and 1
  // hits.
  f.Merge(Ncsa("1.2.3.4", "10:00:00", "/missing.htm", 404) +
          Ncsa("1.2.3.4", "10:00:05", "/missing.htm", 404) +
          Ncsa("5.6.7.8", "10:01:00", "/missing.htm", 404) +
          Ncsa("5.6.7.8", "10:02:00", "/missing.htm", 403) +
          Ncsa("5.6.7.8", "10:03:00", "/missing.htm", 404, "-", "x", "-", 0, "05"));
  EXPECT_EQ(f.Q("SELECT DDATE, STATUSCODE, HITS, IP FROM FilesErr ORDER BY DDATE, STATUSCODE"),
            (Rows{{MarchDay(4), "403", "1", "5.6.7.8"},
                  {MarchDay(4), "404", "3", "5.6.7.8"},
                  {MarchDay(5), "404", "1", "5.6.7.8"}}));
  // Failed requests reach no traffic statistics.
  EXPECT_EQ(f.V("SELECT count(*) FROM Complete"), "0");
  // The next file adds to the stored records.
  f.Merge(Ncsa("9.9.9.9", "11:00:00", "/missing.htm", 404), "access2.log");
  // The second save finds the stored record: 3 + 1 = 4 hits, and its client replaces the stored
  // one.
  EXPECT_EQ(f.Q("SELECT HITS, IP FROM FilesErr WHERE DDATE = '" + MarchDay(4) +
                "' AND STATUSCODE = '404'"),
            (Rows{{"4", "9.9.9.9"}}));
}

TEST(ErrorStatistics, ClientsOfFailedRequestsGetAMasterRecord) {
  struct Case {
    const char* name;
    const char* client;
    const char* resolved;
    const char* country;
  };
  // An unresolved address is stored in IPRESOLVED with a leading blank, while IP keeps it without
  // one.
  const Case cases[] = {
      {"a host name gives its last part as country", "proxy.example.de", "proxy.example.de", "de"},
      {"an address stays unresolved", "7.8.9.10", " 7.8.9.10", "Unknown"},
      {"a name without a dot", "intranet", "intranet", "Unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh profile for each case, since the query below has no filter and expects exactly one
    // row.
    EngineFixture f;
    f.Merge(Ncsa(c.client, "10:00:00", "/x.htm", 404));
    EXPECT_EQ(f.Q("SELECT IP, IPRESOLVED, COUNTRYCOD FROM IPMain"),
              (Rows{{c.client, c.resolved, c.country}}));
  }
}

TEST(ErrorStatistics, AKnownClientKeepsItsMasterRecord) {
  EngineFixture f;
  f.Merge(Ncsa("host.example.fr", "10:00:00", "/page.htm", 200) +
          Ncsa("host.example.fr", "10:00:10", "/gone.htm", 404));
  const Rows master = f.Q("SELECT IP, COUNTRYCOD, FIRSTVISIT > 0 FROM IPMain");
  // Stops the test here on any other count, as the checks below index the first row.
  ASSERT_EQ(master.size(), 1u);
  EXPECT_EQ(master[0][0], "host.example.fr");
  EXPECT_EQ(master[0][2], "1");  // the record the traffic line made
  EXPECT_EQ(f.V("SELECT HITS FROM FilesErr"), "1");
}

// Two identical lines, which would otherwise share one record with 2 hits, stay two records of 1
// hit each.
TEST(ErrorStatistics, InteractiveProfilesWriteEveryLine) {
  EngineFixture f(Profile{{"SiteType", "Interactive"}});
  f.Merge(Ncsa("1.2.3.4", "10:00:00", "/missing.htm", 404) +
          Ncsa("1.2.3.4", "10:00:00", "/missing.htm", 404));
  EXPECT_EQ(f.Q("SELECT STATUSCODE, HITS FROM FilesErr"), (Rows{{"404", "1"}, {"404", "1"}}));
}

}  // namespace
}  // namespace orv::merge::testing
