// The FoxPro routines behind the SQL functions, case by case.
#include "platform/foxpro/functions.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foxpro/parser.h"

namespace orv::foxpro {
namespace {

// Halves go away from zero as seen in the decimal text: 1.005 is stored slightly below its written
// value, yet gives 1.01. If the result is too wide, decimals are dropped first and stars come
// last. 99.96 with one decimal rounds to 100.0, five characters for a width of 4, so it becomes "
// 100".
TEST(FoxStr, Cases) {
  struct Case {
    double n;
    int width, decimals;
    const char* want;
  };
  const Case cases[] = {
      {45000.5, 20, 10, "    45000.5000000000"},
      {2.5, 10, 0, "         3"},
      {-2.5, 10, 0, "        -3"},
      {1.005, 6, 2, "  1.01"},
      {0.125, 5, 2, " 0.13"},
      {3.14159, 4, 3, "3.14"},  // decimals dropped to fit
      {3.6, 2, 3, " 4"},
      {12345, 3, 0, "***"},  // the whole part does not fit
      {-0.4, 3, 0, "  0"},   // no "-0"
      {9.99, 4, 1, "10.0"},  // the carry runs into the whole part
      {99.96, 4, 1, " 100"},
      {0, 0, 0, ""},
      {1e20, 25, 0, "    100000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + "," + std::to_string(c.width) + "," +
                 std::to_string(c.decimals));
    EXPECT_EQ(FoxStr(c.n, c.width, c.decimals), c.want);
  }
  // The separator takes up one place of the width just as the point does.
  EXPECT_EQ(FoxStr(1.5, 6, 2, ','), "  1,50");
}

TEST(FoxVal, Cases) {
  struct Case {
    const char* s;
    double want;
  };
  // The longest number at the start counts, after leading blanks. An exponent without digits is
  // left out, so "1e" is 1, and a comma ends the number.
  const Case cases[] = {{"12", 12},    {"  -3.5abc", -3.5}, {"abc", 0},  {"", 0},
                        {"1e3", 1000}, {"1e", 1},           {".5", 0.5}, {"+7", 7},
                        {"1,234", 1},  {"  ", 0},           {"-", 0},    {"404 ", 404}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_DOUBLE_EQ(FoxVal(c.s), c.want);
  }
}

// Positions count from 1, so 0 is free to mean not found. The third argument picks the occurrence:
// "b" stands at 2 and 4 in "abcb", and there is no third.
TEST(FoxAt, Cases) {
  EXPECT_EQ(FoxAt("b", "abcb"), 2);
  EXPECT_EQ(FoxAt("b", "abcb", 2), 4);
  EXPECT_EQ(FoxAt("b", "abcb", 3), 0);
  EXPECT_EQ(FoxAt("aa", "aaaa", 2), 2);  // occurrences may overlap
  EXPECT_EQ(FoxAt("", "abc"), 0);
  EXPECT_EQ(FoxAt("B", "abc"), 0);
  EXPECT_EQ(FoxAt("x", ""), 0);
}

// The pattern must cover the whole value, with % standing for any run, even an empty one, and _
// for exactly one character. Case counts, unlike in SQLite's own LIKE by default.
TEST(FoxLike, Cases) {
  struct Case {
    const char* value;
    const char* pattern;
    bool want;
  };
  const Case cases[] = {
      {"favicon.ico", "%favicon%", true},
      {"/a/favicon.ico", "%favicon%", true},
      {"Favicon.ico", "%favicon%", false},
      {"abc", "a_c", true},
      {"abbc", "a_c", false},
      {"", "%", true},
      {"", "_", false},
      {"abc", "abc", true},
      {"abcd", "abc", false},
      {"abc", "%c", true},
      {"aXbXc", "a%b%c", true},
      {"aXbXd", "a%b%c", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " like " + c.pattern);
    EXPECT_EQ(FoxLike(c.value, c.pattern), c.want);
  }
}

TEST(EscapeLike, LiteralDataMatchesOnlyItself) {
  const char* values[] = {"50%off", "a_b", "back\\slash", "%_%", "plain"};
  for (const char* v : values) {
    SCOPED_TRACE(v);
    // The outer % signs stay wildcards because they are added after the escaping. FoxLike must be
    // given the same escape character, and "back\slash" needs that character itself escaped.
    const std::string pattern = "%" + EscapeLike(v) + "%";
    EXPECT_TRUE(FoxLike(std::string("x") + v + "y", pattern, '\\'));
    EXPECT_TRUE(FoxLike(v, EscapeLike(v), '\\'));
  }
  // These two catch an EscapeLike that leaves % and _ alone, since "50%off" used as a raw pattern
  // matches "50%off" as well.
  EXPECT_FALSE(FoxLike("50Xoff", EscapeLike("50%off"), '\\'));
  EXPECT_FALSE(FoxLike("aXb", EscapeLike("a_b"), '\\'));
}

TEST(FoxCompareText, ShorterOperandAndPaddedFields) {
  struct Case {
    const char* a;
    const char* b;
    // The flags tell which operand is a blank-padded field and whether the compare is exact. They
    // change the answer for equal texts: "ab" against "abc" is 0 for two plain texts but -1 for
    // two fields.
    int flags;
    int want;
  };
  const Case cases[] = {
      {"Netscape Navigator", "Netscape", kLeftPadded, 0},  // field = literal: leading part
      {"", "Netscape", kLeftPadded, -1},                   // blank field
      {"www.a.com", "www.a.com  ", kLeftPadded, 0},        // blanks beyond the value
      {"www.a.com.evil", "www.a.com  ", kLeftPadded, 1},
      {"abc", "abd", kLeftPadded | kRightPadded, -1},
      {"ab", "ab", kLeftPadded | kRightPadded, 0},
      {"ab", "abc", kLeftPadded | kRightPadded, -1},  // two fields compare whole
      {"ab", "abc", 0, 0},                            // two texts: up to the shorter
      {"", "abc", 0, 0},
      {"Netscape", "Netscape Navigator", kExactCompare | kLeftPadded, -1},
      {"Netscape", "Netscape", kExactCompare | kLeftPadded, 0},
      {"a", "a ", kExactCompare, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b + " | " + std::to_string(c.flags));
    EXPECT_EQ(FoxCompareText(c.a, c.b, c.flags), c.want);
  }
}

TEST(Parser, LiteralsHoldKeywordsQuotesAndDollar) {
  auto cmd = ParseCommand("SELECT a FROM t WHERE a = \"x' FROM $ GROUP\" or b = 'say \"hi\"'");
  ASSERT_TRUE(cmd.ok()) << cmd.status().ToString();
  // s points into cmd, so cmd must outlive it. The top of the WHERE tree is the "or", and its two
  // args are the comparisons, whose args[1] is the literal.
  const auto& s = std::get<SelectStmt>(*cmd);
  ASSERT_TRUE(s.where);
  const Expr& eq1 = *s.where->args[0];
  EXPECT_EQ(eq1.args[1]->text, "x' FROM $ GROUP");
  EXPECT_EQ(s.where->args[1]->args[1]->text, "say \"hi\"");
}

TEST(Parser, SelectAloneIsAWorkArea) {
  auto cmd = ParseCommand("SELECT QCUR");
  ASSERT_TRUE(cmd.ok());
  EXPECT_EQ(std::get<SelectAreaCommand>(*cmd).alias, "QCUR");
  // Without a FROM this is no query, and the extra word must give an error, not be ignored.
  EXPECT_FALSE(ParseCommand("SELECT QCUR extra").ok());
}

}  // namespace
}  // namespace orv::foxpro
