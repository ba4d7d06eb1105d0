/*
 * Fixes the edge cases of the ASCII helpers: folding, searching, trimming and wildcard matching.
 */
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
  // The length 9 is given because the text starts with a zero byte, where a plain literal would
  // end. DEL stops the trimming from the right, so the \x1f and the blank before it stay.
  EXPECT_EQ(TrimControls(std::string_view("\0\x01 x\ty\x1f \x7f", 9)), "x\ty\x1f \x7f")
      << "bytes up to the blank go at both ends; DEL is no control here";
  EXPECT_EQ(TrimControls("\x1f \x01"), "");
}

TEST(Ascii, MatchesWildcardsWithoutCase) {
  const struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"EX240101.LOG", "ex??????.log", true},
      {"ex24010.log", "ex??????.log", false},
      {"abxbyc", "a*b*c", true},
      {"abxbyd", "a*b*c", false},
      {"abc", "abc**", true},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"", "?", false},
      {"noext", "*.*", false},
  };
  // A "?" takes exactly one character: 240101 fills the six, 24010 is one short.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.mask);
    EXPECT_EQ(MatchesWildcardIgnoreCase(c.name, c.mask), c.match);
  }
}

}  // namespace
}  // namespace orv::ascii
