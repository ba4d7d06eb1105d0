#include "base/ascii.h"

#include <gtest/gtest.h>

namespace orv::ascii {
namespace {

TEST(Ascii, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(Lower("ABC/Def.HTM"), "abc/def.htm");
  EXPECT_EQ(Lower("\xC4\xD6"), "\xC4\xD6");  // bytes above 127 stay as they are
  EXPECT_TRUE(EqualsIgnoreCase("Shop", "sHOP"));
  EXPECT_FALSE(EqualsIgnoreCase("Shop", "Shop2"));
  EXPECT_EQ(FindIgnoreCase("www.Google.com", "google"), 4u);
  EXPECT_EQ(FindIgnoreCase("abc", "abcd"), std::string_view::npos);
  EXPECT_EQ(Trim("  x y \r\n"), "x y");
}

}  // namespace
}  // namespace orv::ascii
