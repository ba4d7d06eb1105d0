/*
 * Checks how a file type is looked up in a dotted extension list, and what the lists hold when
 * read from the shipped data folder and from a folder that does not exist.
 */
#include "mergemonitor/engine/profile_settings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::merge {
namespace {

// An entry matches as a whole and without regard to case: ".HTML" is found in ".htm.html.asp.",
// while ".ht" is not, though it begins ".htm".
TEST(ExtensionLists, TypeInDotList) {
  struct Case {
    const char* type;
    const char* list;
    bool in;
  } cases[] = {
      {".htm", ".htm.html.asp.", true},
      {".HTML", ".htm.html.asp.", true},
      {".ht", ".htm.html.asp.", false},
      {".asp", ".aspx.", false},
      {".aspx", ".asp.aspx.", true},
      {"", ".htm.", false},
      {".htm", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " in " + c.list);
    EXPECT_EQ(IsTypeInList(c.type, c.list), c.in);
  }
}

TEST(ExtensionLists, ShippedListsAndFallbacks) {
  std::string failure;
  const ExtensionLists shipped =
      ReadExtensionLists(std::string(ORV_SOURCE_DIR) + "/data/", &failure);
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(IsTypeInList(".php", shipped.document));
  EXPECT_FALSE(IsTypeInList(".gif", shipped.document));
  EXPECT_TRUE(IsTypeInList(".zip", shipped.file));
  EXPECT_NE(shipped.spiders.find('['), std::string::npos);
  // The click pages of the advertisement list keep their query, in upper case.
  EXPECT_NE(
      std::find(shipped.keep_query_pages.begin(), shipped.keep_query_pages.end(), "/BANNERS/CLICK"),
      shipped.keep_query_pages.end());

  failure.clear();
  // A folder that cannot be read reports a failure but still returns built-in document types, so
  // callers must check the text, not the lists.
  const ExtensionLists none = ReadExtensionLists("/no/such/install/", &failure);
  EXPECT_NE(failure, "");
  EXPECT_TRUE(IsTypeInList(".html", none.document));
  EXPECT_TRUE(none.keep_query_pages.empty());
}

}  // namespace
}  // namespace orv::merge
