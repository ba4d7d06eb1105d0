/*
 * Checks that progress messages, fields joined by semicolons, are built from a code, a profile and
 * an argument and can be taken apart again.
 */
#include "mergemonitor/core/progress_message.h"

#include <gtest/gtest.h>

#include <string>

#include "mergemonitor/core/progress_codes.h"

namespace orv::merge {
namespace {

TEST(ProgressMessage, FormatsCodeProfileAndArgument) {
  EXPECT_EQ(FormatProgressMessage(progress_code::kLinesRead, "Shop", "2500"), "1196;Shop;2500");
  // Passing false leaves out the argument together with its semicolon; without it an empty
  // argument still leaves the trailing semicolon, as in "1;Shop;".
  EXPECT_EQ(FormatProgressMessage(progress_code::kStopped, "Shop", "", false), "1202;Shop");
  EXPECT_EQ(FormatProgressMessage(progress_code::kText, "Shop", ""), "1;Shop;");
}

TEST(ProgressMessage, CutsLongArgumentAt480) {
  const std::string argument(700, 'x');
  const std::string message = FormatProgressMessage(1206, "p", argument);
  // The limit covers the argument alone, so the 7 characters of "1206;p;" come on top.
  EXPECT_EQ(message.size(), std::string("1206;p;").size() + kMaxProgressArgument);
}

TEST(ProgressMessage, ReadsCodeAndArgument) {
  struct Case {
    const char* message;
    int code;
    const char* argument;
  } cases[] = {
      {"1196;Shop;2500", 1196, "2500"}, {"1174;Shop;Copying a;b;c", 1174, "Copying a;b;c"},
      {"1202;Shop", 1202, ""},          {"abc;Shop;x", 0, "x"},
      {"12x;Shop;x", 0, "x"},           {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A first field that is not wholly a number gives code 0, so "12x" is not read as 12; the
    // argument is all the text after the second semicolon, later semicolons included.
    EXPECT_EQ(ProgressCodeOf(c.message), c.code);
    EXPECT_EQ(ProgressArgumentOf(c.message), c.argument);
  }
}

TEST(ProgressMessage, SplitsEveryField) {
  const auto fields = SplitProgressMessage("1174;Shop;Copying;1;2");
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0], "1174");
  EXPECT_EQ(fields[4], "2");
  EXPECT_EQ(SplitProgressMessage("").size(), 1u);
  EXPECT_EQ(SplitProgressMessage("1;;").size(), 3u);
}

}  // namespace
}  // namespace orv::merge
