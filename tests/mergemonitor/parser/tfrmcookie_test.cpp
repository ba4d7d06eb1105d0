#include "mergemonitor/parser/tfrmcookie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "mergemonitor/parser/parse_file.h"
#include "platform/datetime/datetime.h"

namespace orv::merge {
namespace {

constexpr double kMinute = 1.0 / 1440;

TEST(TfrmCookie, VisitsKeepTheirFirstAddressForThirtyMinutes) {
  TfrmCookie cookies;
  const double t = dt::EncodeDateTime(2004, 5, 6, 10, 0, 0);
  EXPECT_EQ(cookies.TrackCookieVisit("abc", "1.1.1.1", t), "1.1.1.1");
  EXPECT_EQ(cookies.TrackCookieVisit("ABC", "2.2.2.2", t + 10 * kMinute), "1.1.1.1");  // case-blind
  EXPECT_EQ(cookies.TrackCookieVisit("abc", "3.3.3.3", t + 41 * kMinute), "3.3.3.3");
  EXPECT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies.latest_time(), t + 41 * kMinute);
}

TEST(TfrmCookie, SaveKeepsTheLastHourOnlyAndNeedsAnEarlierFile) {
  const std::string dir = testing::TestDir() + "/cookie-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/cookie.txt";
  const double t = dt::EncodeDateTime(2004, 5, 6, 10, 0, 0);

  {  // Without a Cookie.txt of an earlier run nothing is written.
    TfrmCookie cookies;
    ASSERT_TRUE(cookies.LoadFromFile(file).ok());
    cookies.TrackCookieVisit("a", "1.1.1.1", t);
    ASSERT_TRUE(cookies.SaveToFile(file).ok());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(cookies.size(), 0u);
  }
  {
    std::ofstream out(file);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", t);
    out << "old:9.9.9.9:" << buf << "\n\nx:1:\nkeep:8.8.8.8:" << buf << "\n";
  }
  TfrmCookie cookies;
  ASSERT_TRUE(cookies.LoadFromFile(file).ok());
  EXPECT_TRUE(cookies.loaded());
  EXPECT_EQ(cookies.file_line_count(), 4);
  EXPECT_EQ(cookies.size(), 2u);  // the line without a time is not tracked
  EXPECT_EQ(cookies.TrackCookieVisit("keep", "7.7.7.7", t + 20 * kMinute), "8.8.8.8");
  cookies.TrackCookieVisit("new", "6.6.6.6", t + 61 * kMinute);  // latest time
  // "old" was last seen 61 minutes before the latest time: dropped; "keep" 41 minutes: written.
  ASSERT_TRUE(cookies.SaveToFile(file).ok());
  EXPECT_FALSE(cookies.loaded());
  std::ifstream in(file);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content.find("old:"), std::string::npos);
  EXPECT_NE(content.find("keep:8.8.8.8:"), std::string::npos);
  EXPECT_NE(content.find("new:6.6.6.6:"), std::string::npos);

  TfrmCookie again;
  ASSERT_TRUE(again.LoadFromFile(file).ok());
  EXPECT_EQ(again.size(), 2u);
  EXPECT_EQ(again.TrackCookieVisit("new", "5.5.5.5", t + 70 * kMinute), "6.6.6.6");
}

}  // namespace
}  // namespace orv::merge
