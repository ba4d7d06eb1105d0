// The drill-down conditions: one row per report name, the key always a bound value, a key that
// does not fit its statistic refused.

#include "reportserver/object/drill_down.h"

#include <gtest/gtest.h>

namespace orv::object {
namespace {

// Checks how a report name and the key of a clicked row become a filter condition, its bound
// values and a normalised key. One table lists accepted keys with their expected results, which
// Values helps compare, another lists keys that must be refused, and a last test covers the extra
// settings some reports switch on.
struct DrillCase {
  const char* report;
  const char* file_index;
  const char* filter;  // the condition text, ? for each bound value
  // In the order of the question marks in filter; empty when the condition binds nothing.
  std::vector<std::string> values;
  const char* key;
  bool trend_wanted;
};

std::vector<std::string> Values(const report::SqlFragment& f) {
  std::vector<std::string> out;
  // std::get throws if a parameter is not a string, so a value bound as another type fails the
  // test.
  for (const auto& v : f.params()) out.push_back(std::get<std::string>(v));
  return out;
}

TEST(DrillDown, EachReportNarrowsOnItsColumn) {
  // Keys are normalised before use: the host part after the address is dropped, the apostrophe in
  // "it's" is removed, and "24" is padded on the left to ten characters. Dates are month first and
  // become day numbers, so 03-01-2024 gives 45352, and a single date such as 03-05-2024 becomes a
  // range with both ends at 45356.
  const DrillCase cases[] = {
      {"Top Refering Sites",
       "www.example.com",
       " and (Referer.RefMain == ?) ",
       {"www.example.com"},
       "www.example.com",
       true},
      {"Top Visitors",
       "10.0.0.7 (host.example)",
       " and (ip.IP == ?) ",
       {"10.0.0.7"},
       "10.0.0.7",
       false},
      {"Top Visitor Countries", "de", " and (ip.CountryCod == ?) ", {"de"}, "de", false},
      {"Top Search Phrases",
       "it's \"big\"",
       " and (Keyword == ?) ",
       {"its \"big\""},
       "its \"big\"",
       false},
      {"Top Pages", "24", " and (filestat.MyIndex = ?) ", {"        24"}, "        24", false},
      {"Country Converted",
       "12;DE",
       " and ((xIPCountry.MyConIndex = ?) or (alltrim(xIPCountry.MyConIndex) = \"0\" ))  and "
       "((xIPCountry.CountryCod == ?)) ",
       {"        12", "DE"},
       "        12",
       false},
      {"Referer Page", "", " and (alltrim(xReferer.MyConIndex) = \"0\") ", {}, "", true},
      {"Transactions",
       " 03-01-2024-03-02-2024;03-05-2024 ",
       " and (((DDate >= \"45352\") .and. (DDate <= \"45353\")) .or. ((DDate >= \"45356\") "
       ".and. (DDate <= \"45356\"))) ",
       {},
       "03-01-2024-03-02-2024;03-05-2024",
       false},
  };
  for (const DrillCase& c : cases) {
    auto d = MakeDrillDown(c.report, c.file_index);
    // Stops at the first refused key, because the checks below read the result through d.
    ASSERT_TRUE(d.ok()) << c.report << ": " << d.status().ToString();
    EXPECT_EQ(d->filter.text(), c.filter) << c.report;
    EXPECT_EQ(Values(d->filter), c.values) << c.report;
    EXPECT_EQ(d->key, c.key) << c.report;
    EXPECT_EQ(d->trend_wanted, c.trend_wanted) << c.report;
  }
}

// Covers quotes and markup in keys, a country that is not a short code, and 13-01-2024, whose
// month is out of range.
TEST(DrillDown, KeysThatDoNotFitTheirStatisticAreRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"Top Visitors", "1.2.3.4\" or 1=1"},    {"Top Pages", "<script>alert(1)</script>"},
      {"Top Visitor Countries", "deutsch"},    {"Country Converted", "12;D'E x"},
      {"Transactions", "03-05-2024\" or 1=1"}, {"Acceptable Visits by IP", "13-01-2024"},
  };
  for (const auto& [report, key] : cases) {
    auto d = MakeDrillDown(report, key);
    EXPECT_FALSE(d.ok()) << report << " " << key;
  }
}

TEST(DrillDown, FurtherEffects) {
  auto by_user = MakeDrillDown("Sites Visited by Auth Users", "42");
  ASSERT_TRUE(by_user.ok());
  // This key gains a trailing space instead of being padded on the left.
  EXPECT_EQ(by_user->key, "42 ");
  EXPECT_EQ(by_user->show_count, 3000);
  auto by_dates = MakeDrillDown("Unacceptable Visits by IP", "03-05-2024");
  ASSERT_TRUE(by_dates.ok());
  EXPECT_EQ(by_dates->show_count, 3000);
  EXPECT_FALSE(by_dates->drill_is_file);
  auto phrase = MakeDrillDown("Search Phrase", "3");
  ASSERT_TRUE(phrase.ok());
  EXPECT_TRUE(phrase->show_trend_off);
  auto file = MakeDrillDown("URL Parameter Analysis", "7");
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE(file->drill_is_file);
  // Text already longer than ten characters comes back whole, not cut.
  EXPECT_EQ(PadTo10("12345678901"), "12345678901");
}

}  // namespace
}  // namespace orv::object
