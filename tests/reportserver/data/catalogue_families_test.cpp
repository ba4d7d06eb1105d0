// The report families' own numbers over a small summary profile (fixture catalogue_families.sql),
// counted by hand: the ROI and commission passes of the transaction reports, the conversion ratio,
// the bounce rate, the server errors and the search-engine lists; and requests that carry hostile
// values, which must run no query of their making.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "csv_columns.h"
#include "profile_fixture.h"
#include "reportserver/data/foxpro_query_server.h"
#include "reportserver/data/recording_reporter.h"
#include "reportserver/data/tfrmdatetraffic.h"

namespace orv::report {
namespace {

using testing::ProfileFixture;

class FamiliesTest : public ::testing::Test {
 protected:
  FamiliesTest() {
    std::ifstream in(std::string(ORV_FIXTURES_DIR) + "/reportserver/catalogue_families.sql");
    std::stringstream sql;
    sql << in.rdbuf();
    fx_.Exec(sql.str());
  }

  // Runs one report over the period 45000-45001; the rows of the page, keyed by `key`.
  std::map<std::string, std::map<std::string, std::string>> Run(
      const std::string& name, const std::string& key,
      const std::function<void(RecordingReporter&)>& prepare = {}) {
    reporter_ = std::make_unique<RecordingReporter>(fx_.base(), fx_.profile());
    reporter_->SetPeriod(45000, 45001);
    reporter_->Request().query_pieces[QueryPieces::kPageTypes] =
        SqlFragment::Param(std::string(".htm.asp."));
    reporter_->layouts().Add({.emfname = name, .descript = name});
    if (prepare) prepare(*reporter_);
    engine_ = std::make_unique<TfrmDateTraffic>(FoxProFactory(fx_.base()));
    engine_->SetReporter(reporter_.get());
    engine_->BuildReportData(name);
    std::map<std::string, std::map<std::string, std::string>> rows;
    if (reporter_->pages().empty()) return rows;
    const std::string& csv = reporter_->pages().back().result_csv;
    const std::vector<std::string> keys = Column(csv, key);
    std::istringstream in(csv);
    std::string head;
    std::getline(in, head);
    std::vector<std::string> names;
    std::stringstream hs(head);
    for (std::string h; std::getline(hs, h, ',');) names.push_back(h);
    for (const std::string& n : names) {
      const std::vector<std::string> values = Column(csv, n);
      for (std::size_t r = 0; r < keys.size() && r < values.size(); ++r)
        rows[keys[r]][std::string(ascii::Lower(n))] = values[r];
    }
    return rows;
  }
  std::string Error() const { return engine_->ErrorText(); }

  ProfileFixture fx_;
  std::unique_ptr<RecordingReporter> reporter_;
  std::unique_ptr<TfrmDateTraffic> engine_;
};

TEST_F(FamiliesTest, RoiOfACampaignIsOrdersPerHundredClicksAndCostPerClick) {
  // Spring: 3 orders of 60 clicks at cost 30 and revenue 200 in two transactions of the period;
  // Winter: one transaction without clicks or orders.
  auto rows = Run("Revenue by Campaign", "Campaign");
  ASSERT_EQ(Error(), "");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows["Spring"]["hits"], "2");
  EXPECT_EQ(rows["Spring"]["clicks"], "60");
  EXPECT_EQ(rows["Spring"]["ratio"], "5");
  EXPECT_EQ(rows["Spring"]["costclick"], "0.5");
  EXPECT_EQ(rows["Spring"]["avgordval"].substr(0, 5), "66.66");
  EXPECT_EQ(rows["Winter"]["ratio"], "0");
  EXPECT_EQ(rows["Winter"]["costclick"], "0");
  EXPECT_EQ(rows["Winter"]["avgordval"], "0");
}

TEST_F(FamiliesTest, AffiliateCommissionIsItsShareOfTheRevenue) {
  auto rows = Run("Affiliate Summary", "Affid");
  ASSERT_EQ(Error(), "");
  EXPECT_EQ(rows["A1"]["revenue"], "200");
  EXPECT_EQ(rows["A1"]["affcomm"], "20");
  EXPECT_EQ(rows["A2"]["affcomm"], "0");
}

TEST_F(FamiliesTest, ConversionRatioOfACountryAndOnlyCountriesThatConverted) {
  auto rows = Run("Country", "Countrycod");
  ASSERT_EQ(Error(), "");
  ASSERT_EQ(rows.size(), 1u) << "fr converted nothing";
  EXPECT_EQ(rows["de"]["clients"], "200");
  EXPECT_EQ(rows["de"]["converted"], "25");
  EXPECT_EQ(rows["de"]["ratio"], "12.5");
}

TEST_F(FamiliesTest, ScenarioAnalysisListsTheStepsOfOneFunnel) {
  // Funnel "Shop": Entry (step 1, the country rows above: 25 conversions of 280 visits) and Cart
  // (step 2); "Shopping" is another funnel, "Old" a deleted page, day 45002 lies after the period.
  fx_.Exec(
      "CREATE TABLE conversion(PAGENAME TEXT, PAGEDESC TEXT, MYCONINDEX TEXT, FUNNELNAME TEXT, "
      "STEPDESC TEXT, STEPNUM INTEGER, _DELETED INTEGER NOT NULL DEFAULT 0);"
      "INSERT INTO conversion VALUES ('/entry.htm', 'Entry', '         1', 'Shop', 'Arrive', 1, "
      "0), ('/cart.asp', 'Cart', '         2', 'Shop', 'Put in cart', 2, 0), ('/news.htm', "
      "'News', '         3', 'Shopping', 'Sign up', 1, 0), ('/old.asp', 'Old', '         4', "
      "'Shop', 'Gone', 3, 1);"
      "INSERT INTO XIPCountry VALUES ('45000', 'de', '         2', 40, 8, 0, 0, 0), ('45001', "
      "'fr', '         2', 10, 2, 0, 0, 0), ('45000', 'de', '         3', 30, 6, 0, 0, 0), "
      "('45000', 'de', '         4', 30, 6, 0, 0, 0), ('45002', 'de', '         2', 500, 500, 0, "
      "0, 0);");
  const auto funnel = [](std::string name) {
    return [name](RecordingReporter& r) {
      r.Request().funnel_name = name;
      // The report never drills down: a drill-down of the request is dropped.
      ASSERT_TRUE(r.Request().query_pieces.SetDrillDown("Countrycod", "de").ok());
    };
  };
  auto steps = Run("Scenario Analysis", "Pagename", funnel("Shop"));
  ASSERT_EQ(Error(), "");
  EXPECT_EQ(Column(reporter_->pages().back().result_csv, "Pagename"),
            (std::vector<std::string>{"Entry", "Cart"}));
  EXPECT_EQ(steps["Entry"]["stepnum"], "1");
  EXPECT_EQ(steps["Entry"]["stepdesc"], "Arrive");
  EXPECT_EQ(steps["Entry"]["clients"], "25");
  EXPECT_EQ(steps["Entry"]["hits"], "280");
  EXPECT_EQ(steps["Cart"]["stepnum"], "2");
  EXPECT_EQ(steps["Cart"]["clients"], "10");
  EXPECT_EQ(steps["Cart"]["ratio"], "100");
  // A name is compared whole and stays a value.
  for (const char* name : {"Sho", "Shop\" or \"1\"=\"1"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Run("Scenario Analysis", "Pagename", funnel(name)).empty());
    EXPECT_EQ(Error(), "");
  }
  // Without a funnel: every conversion page by its step.
  steps = Run("Scenario Analysis", "Pagename", funnel("  "));
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(Column(reporter_->pages().back().result_csv, "Pagename"),
            (std::vector<std::string>{"Entry", "News", "Cart"}));
}

TEST_F(FamiliesTest, BounceRateOfFortyExitsInOneHundredSixtyPageViews) {
  auto rows = Run("Entry Pages Bounce Rate", "filename");
  ASSERT_EQ(Error(), "");
  EXPECT_EQ(rows["/entry.htm"]["bouncerate"], "25");
  EXPECT_EQ(rows["/cart.asp"]["bouncerate"], "0");
}

TEST_F(FamiliesTest, ServerErrorsListOnlyCodesFrom500To800) {
  auto rows = Run("Server Errors", "Filename");
  ASSERT_EQ(Error(), "");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows["503"]["hits"], "3");
  EXPECT_EQ(rows["503"]["descript"], "Service Unavailable");
  auto all = Run("Summary of HTTP Errors", "Filename");
  ASSERT_EQ(Error(), "");
  EXPECT_EQ(all["404"]["hits"], "3");
  EXPECT_EQ(all["503"]["hits"], "3");
  EXPECT_EQ(all["1000"]["hits"], "7");
}

TEST_F(FamiliesTest, ErrorReportsHandTheirChartsAndChartColour) {
  // The recording page writer's colour of index n is n: the error charts get colour 11.
  struct Case {
    const char* report;
    const char* site_type;
    Chart chart;
    std::optional<std::uint32_t> colour;
  };
  for (const Case& c : {Case{"Server Errors", "", Chart::kNone, 11u},
                        Case{"Server Errors", "Interactive", Chart::kError, 11u},
                        Case{"Detail Daily Errors", "", Chart::kDailyError, 11u},
                        Case{"Requests causing Errors", "", Chart::kNone, 11u},
                        Case{"Summary of HTTP Errors", "", Chart::kNone, std::nullopt},
                        Case{"Top Pages", "", Chart::kNone, std::nullopt}}) {
    SCOPED_TRACE(std::string(c.report) + " " + c.site_type);
    Run(c.report, "Filename", [&](RecordingReporter& r) {
      r.Request().site_type = c.site_type;
      r.Detail().error_series_colour = 99;  // left from an earlier report
    });
    ASSERT_EQ(Error(), "");
    ASSERT_FALSE(reporter_->pages().empty());
    EXPECT_EQ(reporter_->pages().back().request.chart, c.chart);
    EXPECT_EQ(reporter_->Detail().error_series_colour, c.colour);
  }
}

TEST_F(FamiliesTest, SearchEnginesNeverListUnknownAndPaidWithOrganicMakeTheWhole) {
  auto top = Run("Top Search Engines", "SrchEngine");
  ASSERT_EQ(Error(), "");
  EXPECT_EQ(top.count("Unknown"), 0u);
  EXPECT_EQ(top["Google"]["clients"], "6");
  EXPECT_EQ(top["AdNet"]["clients"], "6");
  EXPECT_EQ(top["Bing"]["clients"], "1");
  auto paid = Run("Paid Search Engines", "SrchEngine");
  auto organic = Run("Organic Search Engines", "SrchEngine");
  ASSERT_EQ(Error(), "");
  for (const auto& [engine, cells] : top) {
    SCOPED_TRACE(engine);
    const auto clients = [&](auto& rows) {
      return rows.count(engine) ? std::stoi(rows[engine]["clients"]) : 0;
    };
    EXPECT_EQ(clients(paid) + clients(organic), std::stoi(cells.at("clients")));
  }
  EXPECT_EQ(paid.size() + organic.size(), top.size() + 1) << "Google is paid and organic";
}

TEST_F(FamiliesTest, HostileValuesRunNoQueryOfTheirMaking) {
  // A drill-down value that would end its literal is a value like any other: no row has it.
  auto drilled = Run("Country", "Countrycod", [](RecordingReporter& r) {
    ASSERT_TRUE(r.Request().query_pieces.SetDrillDown("Countrycod", "x\" or \"1\"=\"1").ok());
  });
  EXPECT_EQ(Error(), "");
  EXPECT_TRUE(drilled.empty());
  // A category must be a whole number.
  auto category = Run("Category Detail", "CategoryIn", [](RecordingReporter& r) {
    r.Request().site_type = "Interactive";
    r.Request().chosen_user = "1 or 1=1";
  });
  EXPECT_TRUE(reporter_->pages().empty());
  EXPECT_NE(Error().find("must be a whole number"), std::string::npos) << Error();
  // The keys, the group and the condition of a URL query are columns of its tables and simple
  // tests: anything else writes no page and says why.
  for (const char* list : {"filename;delete;;;", "filename;filename;hits > 0 drop table x;;",
                           "filename;filename;hits > 0 or 1;;", "filename;filename;x = 1;;",
                           "filename) from x --;filename;;;"}) {
    SCOPED_TRACE(list);
    Run("URL Parameter Query", "filename",
        [&](RecordingReporter& r) { r.Detail().pending_list = list; });
    EXPECT_TRUE(reporter_->pages().empty());
    EXPECT_NE(Error().find("Error: the report URL Parameter Query"), std::string::npos);
  }
  // A sound one runs, its literal bound.
  auto query = Run("URL Parameter Query", "filename", [](RecordingReporter& r) {
    r.Detail().pending_list = "filename;filename;hits > 50 and not filename = \"/cart.asp\";;";
  });
  EXPECT_EQ(Error(), "");
  ASSERT_EQ(query.size(), 1u);
  EXPECT_EQ(query["/entry.htm"]["hits"], "160");
}

}  // namespace
}  // namespace orv::report
