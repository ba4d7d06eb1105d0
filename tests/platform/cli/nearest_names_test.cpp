/*
 * Checks the suggestions offered for a misspelt name, first as a list and then inside the error
 * text. Both tests pass a wanted name with the known names, and expect no suggestion when nothing
 * is close.
 */
#include "platform/cli/nearest_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::cli {
namespace {

TEST(NearestNamesTest, MisspeltNamesFindTheirNeighbours) {
  const std::vector<std::string> reports = {"Top Pages", "Top Paths", "Daily Traffic",
                                            "Top Visitor Countries", "Browsers"};
  struct Case {
    std::string wanted;
    std::vector<std::string> nearest;
  };
  // Lists are compared in order, so "Top Pags" must give Top Pages before Top Paths.
  const Case cases[] = {
      {"Top Pags", {"Top Pages", "Top Paths"}},
      {"daily trafic", {"Daily Traffic"}},
      {"browser", {"Browsers"}},
      {"Countries", {"Top Visitor Countries"}},
      {"zzzzzz", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestNames(c.wanted, reports), c.nearest) << c.wanted;
}

TEST(NearestNamesTest, NoSuchNameNamesTheNearest) {
  const std::vector<std::string> profiles = {"Shop", "Blog", "Intranet"};
  EXPECT_EQ(NoSuchName("profile", "Shopp", profiles), "no such profile: Shopp (nearest: Shop)");
  // With nothing near, the bracket is left out whole.
  EXPECT_EQ(NoSuchName("profile", "Elsewhere", profiles), "no such profile: Elsewhere");
}

}  // namespace
}  // namespace orv::cli
