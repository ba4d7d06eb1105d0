#include "shared/condition_text.h"

#include <gtest/gtest.h>

namespace orv::shared {
namespace {

TEST(ConditionText, QuotingPicksADelimiterTheValueLacks) {
  const struct {
    std::string value;
    char preferred;
    std::optional<std::string> want;
  } cases[] = {
      {"cmd.exe", '"', "\"cmd.exe\""},
      {"cmd.exe", '\'', "'cmd.exe'"},
      {"it's", '\'', "\"it's\""},
      {"say \"hi\"", '"', "'say \"hi\"'"},
      {"a\"b'c", '"', "[a\"b'c]"},
      {"a\"b'c]", '"', std::nullopt},
      {"", '"', "\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(QuoteXbase(c.value, c.preferred), c.want);
  }
}

TEST(ConditionText, LikeTestsEscapeWildcards) {
  const struct {
    std::string value;
    bool leading, trailing;
    char preferred;
    std::optional<std::string> want;
  } cases[] = {
      {"cmd.exe", true, false, '"', "filename like \"%cmd.exe\""},
      {"/_vti_bin/", true, false, '"', "filename like \"%/\\_vti\\_bin/\" escape \"\\\""},
      {"50%off", true, true, '\'', "filename like '%50\\%off%' escape '\\'"},
      {"..\\", true, false, '"', "filename like \"%..\\\""},  // a lone \ needs no escape
      {"a_\\b", false, false, '"', "filename like \"a\\_\\\\b\" escape \"\\\""},
      {"' or '1'='1", true, true, '\'', "filename like \"%' or '1'='1%\""},
      {"x\"y'z]", true, true, '"', std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(LikeTest("filename", c.value, c.leading, c.trailing, c.preferred), c.want);
  }
  EXPECT_TRUE(FitsQuotedList("htm"));
  EXPECT_FALSE(FitsQuotedList("a\"b"));
}

}  // namespace
}  // namespace orv::shared
