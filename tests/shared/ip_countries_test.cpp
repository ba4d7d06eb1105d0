// The address-to-country range list: its numbers, its reading and its loading into IPCountry.

#include "shared/ip_countries.h"

#include <gtest/gtest.h>

#include "platform/xbase/table.h"
#include "shared/datamain.h"
#include "shared/installation.h"
#include "temp_root.h"

namespace orv::shared {
namespace {

using testing::TempRoot;
using testing::Touch;

TEST(IpCountries, RangeNumbersKeepTheOrderOfEachKindAndKeepTheKindsApart) {
  EXPECT_EQ(AddressRangeNumber("0.0.0.1"), 1);
  EXPECT_EQ(AddressRangeNumber("8.8.8.8"), 134744072);
  EXPECT_EQ(AddressRangeNumber(" 255.255.255.255 "), 4294967295);
  EXPECT_LT(AddressRangeNumber("255.255.255.255"), AddressRangeNumber("::"));
  // IPv6 to /62 blocks: far smaller than any block a country is given.
  EXPECT_EQ(AddressRangeNumber("2001:67c:2e8::"), AddressRangeNumber("2001:67c:2e8:3:ffff::1"));
  EXPECT_LT(AddressRangeNumber("2001:67c:2e8::"), AddressRangeNumber("2001:67c:2e8:4::"));
  EXPECT_LT(AddressRangeNumber("2a00:1450::"), AddressRangeNumber("ffff::"));
  EXPECT_GT(AddressRangeNumber("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"), 0);
  for (const char* bad : {"", "Unknown", "www.example.com", "1.2.3", "1.2.3.400", "2001:::1"})
    EXPECT_EQ(AddressRangeNumber(bad), 0) << bad;
}

TEST(IpCountries, AListIsReadAndPutInPlaceOfTheOldRanges) {
  const TempRoot root("ipcountries");
  ASSERT_TRUE(CreateInstallation(root.path()).ok());
  const auto list = root.path() / "ranges.csv";
  Touch(list,
        "# a comment\n8.8.8.0,8.8.8.255,US\n\n81.2.69.0,81.2.69.255,gb\n"
        "2001:67c:2e8::,2001:67c:2e8:ffff:ffff:ffff:ffff:ffff,NL\r\n");
  const auto ranges = ReadCountryRanges(list);
  ASSERT_TRUE(ranges.ok()) << ranges.status().ToString();
  ASSERT_EQ(ranges->size(), 3u);
  EXPECT_EQ((*ranges)[1].country, "GB");
  EXPECT_EQ((*ranges)[2].first, AddressRangeNumber("2001:67c:2e8::"));

  auto db = OpenDatamain(root.path());
  ASSERT_TRUE(db.ok());
  for (int load = 0; load < 2; ++load) {  // a second load replaces, it does not add
    const auto written = ReplaceCountryRanges(**db, *ranges);
    ASSERT_TRUE(written.ok()) << written.status().ToString();
    EXPECT_EQ(*written, 3u);
  }
  auto table = xbase::Table::Open(**db, "IPCountry");
  ASSERT_TRUE(table.ok());
  EXPECT_EQ((*table)->RecordCount().value_or(-1), 3);
  ASSERT_TRUE((*table)->Close().ok());

  // Bad lines are refused with the file and line named, and nothing is read.
  struct Case {
    const char* text;
    const char* said;
  };
  const Case bad[] = {
      {"8.8.8.0,8.8.8.255\n", "line 1: not \"first,last,country\""},
      {"8.8.8.0,8.8.8.255,US\n8.8.9.0,2001::,US\n", "line 2: the range is not two addresses"},
      {"8.8.8.255,8.8.8.0,US\n", "line 1: the first address is after the last"},
      {"8.8.8.0,8.8.8.255,USA\n", "line 1: the country code is not two letters"},
  };
  for (const Case& c : bad) {
    Touch(list, c.text);
    const auto read = ReadCountryRanges(list);
    ASSERT_FALSE(read.ok()) << c.text;
    EXPECT_NE(read.status().message().find(list.string() + ", " + c.said), std::string::npos)
        << read.status().message();
  }
  EXPECT_FALSE(ReadCountryRanges(root.path() / "missing.csv").ok());
}

}  // namespace
}  // namespace orv::shared
