// Conversions, transactions and the ring of the latest visits through the engine.

#include <gtest/gtest.h>

#include <cstdio>

#include "mergemonitor/aggregators/engine_fixture.h"

namespace orv::merge::testing {
namespace {

constexpr const char* kAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Firefox/121.0";

// A conversion page of the profile (the Conversion table of its statistics set).
void AddConversionPage(EngineFixture& f, const std::string& page, const std::string& index,
                       const std::string& cost, const std::string& revenue,
                       const std::string& par1 = "") {
  f.Q("INSERT INTO Conversion (PAGENAME, MYCONINDEX, COSTAMOUNT, REVAMOUNT, PAR1) VALUES ('" +
      page + "', '" + index + "', '" + cost + "', '" + revenue + "', '" + par1 + "')");
}

TEST(ConversionStatistics, CountedOncePerVisitAndAgainInTheNextVisit) {
  EngineFixture f;
  AddConversionPage(f, "/thanks.htm", "1", "2.5", "12.5");
  f.Merge(
      Ncsa("1.1.1.1", "10:00:00", "/landing.htm", 200, "http://www.partner.com/x.htm", kAgent) +
      Ncsa("1.1.1.1", "10:05:00", "/thanks.htm", 200, "http://www.mysite.com/landing.htm", kAgent) +
      Ncsa("1.1.1.1", "10:06:00", "/thanks.htm", 200, "http://www.mysite.com/thanks.htm", kAgent) +
      Ncsa("1.1.1.1", "10:50:00", "/thanks.htm", 200, "-", kAgent));
  // Visits and conversions per referrer: the partner's visit converted once; the second visit
  // (no referrer) converted again.
  EXPECT_EQ(f.Q("SELECT r.REFERER, x.MYCONINDEX, x.CLIENTS, x.CONVERTED, x.COST, x.REVENUE "
                "FROM xReferer x JOIN Referer r ON r.REFINDEX = x.REFINDEX ORDER BY r.REFERER, "
                "x.MYCONINDEX"),
            (Rows{{"Unknown", "         0", "1", "0", "0.0", "0.0"},
                  {"Unknown", "1", "0", "1", "2.5", "12.5"},
                  {"http://www.partner.com", "         0", "1", "0", "0.0", "0.0"},
                  {"http://www.partner.com", "1", "0", "1", "2.5", "12.5"}}));
  EXPECT_EQ(f.Q("SELECT COUNTRYCOD, MYCONINDEX, CLIENTS, CONVERTED, COST, REVENUE FROM XIPCountry "
                "ORDER BY MYCONINDEX"),
            (Rows{{"Unknown", "         0", "2", "0", "0.0", "0.0"},
                  {"Unknown", "1", "0", "2", "5.0", "25.0"}}));
  EXPECT_EQ(f.Q("SELECT MYCONINDEX, SUBINDEX FROM filnamesc"), (Rows{{"1", "1"}}));
  EXPECT_EQ(f.Q("SELECT SUBINDEX, HITS, CLIENTS FROM filestatc"), (Rows{{"1", "2", "2"}}));
  EXPECT_EQ(f.Q("SELECT MYINDEX, CONVERTED, COST, REVENUE FROM KeyWords WHERE CONVERTED > 0"),
            (Rows{{"1", "2", "5.0", "25.0"}}));
}

TEST(ConversionStatistics, AnotherParameterValueIsAnotherPageVariant) {
  EngineFixture f;
  AddConversionPage(f, "/thanks.htm", "1", "0", "0", "COLOR");
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/thanks.htm?color=red", 200, "-", kAgent) +
          Ncsa("2.2.2.2", "10:01:00", "/thanks.htm?color=blue", 200, "-", kAgent) +
          Ncsa("3.3.3.3", "10:02:00", "/thanks.htm?color=red", 200, "-", kAgent));
  EXPECT_EQ(f.Q("SELECT MYCONINDEX, PARAM1, SUBINDEX FROM filnamesc ORDER BY SUBINDEX"),
            (Rows{{"1", "red", "1"}, {"1", "blue", "2"}}));
  EXPECT_EQ(f.Q("SELECT SUBINDEX, HITS FROM filestatc ORDER BY SUBINDEX"),
            (Rows{{"1", "2"}, {"2", "1"}}));
  // One file record for both variants; the parameter is the last variant written.
  EXPECT_EQ(f.V("SELECT count(*) FROM FilNames WHERE FILENAME = '/thanks.htm'"), "1");
  // A later run finds the stored variant instead of giving it a new sub-index.
  f.Merge(Ncsa("4.4.4.4", "11:00:00", "/thanks.htm?color=blue", 200, "-", kAgent), "access2.log");
  EXPECT_EQ(f.Q("SELECT SUBINDEX, HITS FROM filestatc ORDER BY SUBINDEX"),
            (Rows{{"1", "2"}, {"2", "2"}}));
  EXPECT_EQ(f.V("SELECT count(*) FROM filnamesc"), "2");
}

TEST(TransactionStatistics, OneRecordPerTransactionLine) {
  EngineFixture f;
  const std::string order =
      "/order.htm?zztype=order&product=Blue+Widget&quantity=2&revenue=30&id=A1&prodcat=Tools";
  f.Merge(Ncsa("1.1.1.1", "10:00:00", order, 200, "-", kAgent) +
          Ncsa("1.1.1.1", "10:00:00", order, 200, "-", kAgent) +
          Ncsa("2.2.2.2", "10:01:00", "/page.htm?product=Nothing&quantity=5", 200, "-", kAgent));
  EXPECT_EQ(
      f.Q("SELECT SOURCE, TRANSTYPE, PRODUCT, PRODCAT, ID, IP, QUANTITY, ORDERS, CLICKS, "
          "REVENUE FROM xtransact ORDER BY rowid"),
      (Rows{{"NotSpec", "order", "Blue Widget", "Tools", "A1", "1.1.1.1", "2", "1", "0", "30.0"},
            {"NotSpec", "order", "Blue Widget", "Tools", "A1", "1.1.1.1", "2", "1", "0", "30.0"}}));
}

std::string Client(int n) {
  return "10.0." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
}

std::string Clock(int second) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  return buf;
}

TEST(LatestVisitors, TheRingOf200Visits) {
  EngineFixture f;
  // Visit 1 has three pages; visits 2 to 201 one each.
  std::string log = Ncsa(Client(0), Clock(0), "/a.htm", 200, "-", kAgent) +
                    Ncsa(Client(0), Clock(10), "/b.htm", 200, "-", kAgent) +
                    Ncsa(Client(0), Clock(20), "/img.gif", 200, "-", kAgent) +
                    Ncsa(Client(0), Clock(30), "/c.htm", 200, "-", kAgent);
  for (int v = 1; v <= 200; ++v) log += Ncsa(Client(v), Clock(60 + v), "/a.htm", 200, "-", kAgent);
  f.Merge(log);
  EXPECT_EQ(f.V("SELECT count(*) FROM VisLast200"), "200");
  // The 201st visit took slot 000 and dropped the pages of the first.
  EXPECT_EQ(f.Q("SELECT VISITINDEX, IP, PAGEVIEWS FROM VisLast200 ORDER BY rowid LIMIT 2"),
            (Rows{{"000", Client(200), "1"}, {"001", Client(1), "1"}}));
  EXPECT_EQ(f.V("SELECT count(*) FROM VisLastPg WHERE VISITINDEX = '000'"), "1");
  // A full ring goes on after its newest visit: the next one replaces the oldest (slot 001).
  f.Merge(Ncsa("9.9.9.9", "12:00:00", "/z.htm", 200, "-", kAgent), "access2.log");
  EXPECT_EQ(f.Q("SELECT VISITINDEX, IP FROM VisLast200 WHERE VISITINDEX IN ('000', '001', '002') "
                "ORDER BY VISITINDEX"),
            (Rows{{"000", Client(200)}, {"001", "9.9.9.9"}, {"002", Client(2)}}));
}

TEST(LatestVisitors, PagesOfAVisitAndTheSlotAfterTheStoredOnes) {
  EngineFixture f;
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/a.htm", 200, "-", kAgent) +
          Ncsa("1.1.1.1", "10:00:20", "/logo.gif", 200, "-", kAgent) +
          Ncsa("1.1.1.1", "10:01:00", "/b.htm", 200, "-", kAgent) +
          Ncsa("1.1.1.1", "10:02:00", "/c.htm", 200, "-", kAgent) +
          Ncsa("2.2.2.2", "10:03:00", "/a.htm", 200, "-", kAgent));
  const Rows visits =
      f.Q("SELECT VISITINDEX, IP, PAGEVIEWS, STARTDATE, ENDDATE FROM VisLast200 "
          "ORDER BY rowid");
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[0][0], "000");
  EXPECT_EQ(visits[0][2], "3");
  // Date-times are stored with ten decimals (a few microseconds).
  EXPECT_NEAR(std::stod(visits[0][3]), dt::EncodeDateTime(2024, 3, 4, 10, 0, 0), 1e-9);
  EXPECT_NEAR(std::stod(visits[0][4]), dt::EncodeDateTime(2024, 3, 4, 10, 2, 0), 1e-9);
  EXPECT_EQ(f.Q("SELECT p.VISITINDEX, f.FILENAME FROM VisLastPg p JOIN FilNames f ON "
                "f.MYINDEX = p.MYINDEX ORDER BY p.rowid"),
            (Rows{{"000", "/a.htm"}, {"000", "/b.htm"}, {"000", "/c.htm"}, {"001", "/a.htm"}}));
  // The next file's visit takes the slot after the two stored.
  f.Merge(Ncsa("3.3.3.3", "11:00:00", "/a.htm", 200, "-", kAgent), "access2.log");
  EXPECT_EQ(f.Q("SELECT VISITINDEX, IP FROM VisLast200 ORDER BY rowid"),
            (Rows{{"000", "1.1.1.1"}, {"001", "2.2.2.2"}, {"002", "3.3.3.3"}}));
  EXPECT_EQ(f.V("SELECT count(*) FROM VisLastPg"), "5");
}

// A client's later lines join the slot its visit took, also when other visits took slots since; its
// next visit takes a slot of its own, and after the save the client has none until its next visit.
TEST(LatestVisitors, AClientsLinesJoinTheSlotOfItsVisit) {
  EngineFixture f;
  f.Merge(Ncsa("2001:db8::a", "10:00:00", "/a.htm", 200, "-", kAgent) +
          Ncsa("2.2.2.2", "10:01:00", "/a.htm", 200, "-", kAgent) +
          Ncsa("2001:db8::a", "10:02:00", "/b.htm", 200, "-", kAgent) +
          Ncsa("2.2.2.2", "10:03:00", "/c.htm", 200, "-", kAgent) +
          Ncsa("2001:db8::a", "11:00:00", "/d.htm", 200, "-", kAgent));
  EXPECT_EQ(
      f.Q("SELECT VISITINDEX, IP, PAGEVIEWS FROM VisLast200 ORDER BY rowid"),
      (Rows{{"000", "2001:db8::a", "2"}, {"001", "2.2.2.2", "2"}, {"002", "2001:db8::a", "1"}}));
  EXPECT_EQ(f.Q("SELECT p.VISITINDEX, f.FILENAME FROM VisLastPg p JOIN FilNames f ON "
                "f.MYINDEX = p.MYINDEX ORDER BY p.rowid"),
            (Rows{{"000", "/a.htm"},
                  {"000", "/b.htm"},
                  {"001", "/a.htm"},
                  {"001", "/c.htm"},
                  {"002", "/d.htm"}}));
  // The next file, within the visit time-out of the last line: the save ended the visit, so the
  // line opens a visit in a slot of its own.
  f.Merge(Ncsa("2.2.2.2", "10:04:00", "/e.htm", 200, "-", kAgent), "access2.log");
  EXPECT_EQ(f.Q("SELECT VISITINDEX, IP, PAGEVIEWS FROM VisLast200 ORDER BY rowid"),
            (Rows{{"000", "2001:db8::a", "2"},
                  {"001", "2.2.2.2", "2"},
                  {"002", "2001:db8::a", "1"},
                  {"003", "2.2.2.2", "1"}}));
}

// A visit's slot is found by the turn the visit took since the save: in a file after stored
// visits (the first visit of the file in slot 003) and after the ring went round once, a
// client's later page joins the slot its visit took, which the 200th visit after it took over.
TEST(LatestVisitors, AVisitsSlotIsFoundAfterTheStoredVisitsAndTheRingGoingRound) {
  EngineFixture f;
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/a.htm", 200, "-", kAgent) +
          Ncsa("2.2.2.2", "10:01:00", "/a.htm", 200, "-", kAgent) +
          Ncsa("3.3.3.3", "10:02:00", "/a.htm", 200, "-", kAgent));
  std::string log = Ncsa("9.9.9.9", "11:00:00", "/a.htm", 200, "-", kAgent);
  for (int v = 1; v <= 200; ++v)
    log += Ncsa(Client(v), Clock(11 * 3600 + v), "/a.htm", 200, "-", kAgent);
  log += Ncsa("9.9.9.9", "11:05:00", "/b.htm", 200, "-", kAgent);
  f.Merge(log, "access2.log");
  EXPECT_EQ(f.Q("SELECT IP, PAGEVIEWS FROM VisLast200 WHERE VISITINDEX = '003'"),
            (Rows{{Client(200), "2"}}));
  EXPECT_EQ(f.Q("SELECT f.FILENAME FROM VisLastPg p JOIN FilNames f ON f.MYINDEX = p.MYINDEX "
                "WHERE p.VISITINDEX = '003' ORDER BY p.rowid"),
            (Rows{{"/a.htm"}, {"/b.htm"}}));
  EXPECT_EQ(f.Q("SELECT IP, PAGEVIEWS FROM VisLast200 WHERE VISITINDEX = '002'"),
            (Rows{{Client(199), "1"}}));
}

}  // namespace
}  // namespace orv::merge::testing
