// The engine's own parts of a line's handling: the client label step of the per-line sequence and
// the pages whose query stays in the URL.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/agg_test_support.h"
#include "mergemonitor/aggregators/engine_fixture.h"
#include "mergemonitor/engine/client_label.h"

namespace orv::merge {
namespace {

TEST(ClientLabelStep, ALineWithoutALabelTakesItsVisitsSource) {
  agg::testing::RunFixture fixture;
  auto set = fixture.NewSet();
  ASSERT_NE(set, nullptr);
  auto* clients = set->Get<agg::TfrmIPClients>(agg::AggId::kIPClients);
  ASSERT_NE(clients, nullptr);
  // A visit of 10.0.0.9 that came from a search engine; 10.0.0.8 came without a source.
  const double t = dt::EncodeDateTime(2024, 3, 4, 10, 0, 0);
  fixture.state.search_engine_name = "Google";
  ASSERT_TRUE(clients->TrackVisit({"10.0.0.9 ", t, false, false, "1", "1"}));
  fixture.state.search_engine_name.clear();
  ASSERT_TRUE(clients->TrackVisit({"10.0.0.8 ", t, false, false, "1", "1"}));

  struct Case {
    const char* ip;
    const char* own;  // the line's label before the step
    const char* want;
    bool bound;
  };
  const Case cases[] = {
      {"10.0.0.9 ", "Unknown", "Google", true},
      {"10.0.0.9 ", "", "Google", true},
      {"10.0.0.9 ", "PPC Spring campaign with a long name of forty",
       "PPC Spring campaign with a long name of forty", true},
      {"10.0.0.8 ", "Unknown", "Unknown", true},  // the visit has no source
      {"10.0.0.7 ", "", "Unknown", true},         // no visit at all
      {"10.0.0.9 ", "", "Unknown", false},        // an interactive run: no client statistics
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ip) + "/" + c.own);
    ClientLabelStep step;
    step.Bind(c.bound ? clients : nullptr);
    TMyInfo line;
    line.IP.assign(c.ip);
    line.ClientLabel.assign(c.own);
    step.SetClientLabel(line);
    EXPECT_EQ(line.ClientLabel.view(), c.want);
  }
}

TEST(KeepQueryPages, AdClickPagesKeepTheirQuery) {
  // The shipped advertisement list names /ads/click as a click page.
  testing::EngineFixture f;
  f.Merge(testing::Ncsa("10.0.0.1", "10:00:00", "/ads/click?id=7&to=shop") +
          testing::Ncsa("10.0.0.1", "10:00:05", "/ADS/Click?id=9") +
          testing::Ncsa("10.0.0.1", "10:00:09", "/catalog.html?page=2") +
          testing::Ncsa("10.0.0.1", "10:00:12", "/catalog.html?page=3"));
  const testing::Rows names = f.Q("SELECT TRIM(FILENAME) FROM FilNames ORDER BY UPPER(FILENAME)");
  std::vector<std::string> got;
  for (const auto& row : names) got.push_back(row[0]);
  EXPECT_EQ(got, (std::vector<std::string>{"/ads/click?id=7&to=shop", "/ADS/Click?id=9",
                                           "/catalog.html"}));
}

TEST(LongAgents, BrowsersNamedAfterTheHundredthCharacterAreRecognised) {
  // Today's agents often pass 100 characters; the record keeps the first 100, the browser and
  // platform statistics read the whole agent.
  struct Case {
    const char* agent;
    const char* browser;
  };
  const Case cases[] = {
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 14_3) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "Version/17.3 Safari/605.1.15",
       "Safari 17.3"},
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/122.0.0.0 Safari/537.36 Edg/122.0.2365.92",
       "Edge 122"},
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/122.0.0.0 Safari/537.36 OPR/108.0.0.0",
       "Opera 108"},
      {"Mozilla/5.0 (X11; Linux x86_64; rv:123.0) Gecko/20100101 Firefox/123.0", "Firefox 123"},
  };
  std::string log;
  int client = 1;
  for (const Case& c : cases) {
    log += testing::Ncsa("10.0.1." + std::to_string(client), "10:00:0" + std::to_string(client),
                         "/index.html", 200, "-", c.agent);
    ++client;
  }
  testing::EngineFixture f;
  f.Merge(log);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.agent);
    EXPECT_EQ(f.V("SELECT SUM(HITS) FROM Browser WHERE BROWSER = '" + std::string(c.browser) + "'"),
              "1");
  }
  EXPECT_EQ(f.V("SELECT SUM(HITS) FROM Platform WHERE PLATFORM = 'Macintosh'"), "1");
}

}  // namespace
}  // namespace orv::merge
