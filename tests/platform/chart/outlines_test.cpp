/*
 * Checks the outlines at both ends: the shipped set must load, find countries by code and place
 * France where it lies, while small texts given to the parser show which lines it accepts and how
 * it reports the others.
 */
#include <gtest/gtest.h>

#include "platform/chart/country_outlines.h"

namespace orv::chart {
namespace {

TEST(CountryOutlines, TheShippedOutlinesHoldTheCountriesOfTheWorld) {
  Result<CountryOutlines> o = CountryOutlines::Shipped();
  ASSERT_TRUE(o.ok()) << o.status().ToString();
  EXPECT_GT(o->countries().size(), 170u);
  for (const char* code : {"US", "fr", "de", "BR", "CN", "AU", "ZA", "uk", "GB", "XK"})
    EXPECT_NE(o->Find(code), nullptr) << code;
  // Compares pointers: both codes, in either case, must lead to the same shape.
  EXPECT_EQ(o->Find("UK"), o->Find("gb"));
  EXPECT_EQ(o->Find("Unknown"), nullptr);
  const CountryShape* fr = o->Find("FR");
  ASSERT_NE(fr, nullptr);
  bool paris_region = false;  // metropolitan France lies around 2 E, 47 N
  for (const auto& ring : fr->rings)
    for (const auto& [lon, lat] : ring) paris_region |= lon > -5 && lon < 9 && lat > 42 && lat < 51;
  EXPECT_TRUE(paris_region);
}

TEST(CountryOutlines, ALineNotOfTheFormIsCorruptWithItsNumber) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"# comment\nAA 0,0 10,0 10,10\n", true},
      {"AA 0,0 10,0 10,10|20,20 30,20 30,30\r\nBB 1,1 2,1 2,2\n", true},
      {"AA\n", false},
      {"AA 0,0 10,0\n", false},  // two points are no ring
      {"AA 0,0 1x,0 10,10\n", false},
      {"AA 0;0 10,0 10,10\n", false},
  };
  for (const Case& c : cases) {
    Result<CountryOutlines> o = CountryOutlines::Parse(c.text);
    EXPECT_EQ(o.ok(), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(o.status().code(), Code::kCorrupt);
      EXPECT_NE(o.status().message().find("line 1"), std::string::npos) << o.status().message();
    }
  }
}

}  // namespace
}  // namespace orv::chart
