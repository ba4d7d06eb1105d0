#include "mergemonitor/parser/dotted_list.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::merge {
namespace {

TEST(DottedList, TypeFollowedByADotWithoutCase) {
  const std::string long_type = "." + std::string(70, 'x');
  const std::string long_list = ".htm" + long_type + ".pdf.";
  struct Case {
    std::string list;
    std::string type;
    bool in;
  } cases[] = {
      {".htm.html.asp.", ".htm", true},
      {".htm.html.asp.", ".HTML", true},
      {".HTM.Html.ASP.", ".asp", true},
      {".htm.html.asp.", ".ht", false},
      {".asp.aspx.", ".aspx", true},
      {".aspx.", ".asp", false},
      {".htm.html.asp.", ".asp.", false},
      {".tar.gz.zip.", ".tar.gz", true},
      {".htm.html.", "htm", true},
      {".htm.html.", "tm", true},
      {".htm.html.asp", ".asp", false},
      {".htm.", "", false},
      {"", ".htm", false},
      {".htm.", ".htm", true},
      {long_list, long_type, true},
      {long_list, long_type + "y", false},
      {long_list, ".PDF", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.type + "' in '" + c.list + "'");
    EXPECT_EQ(DottedList(c.list).Contains(c.type), c.in);
  }
  EXPECT_FALSE(DottedList().Contains(".htm"));
}

// A list of file types read entry by entry answers for whole dotted types only, as the parser
// tests image, download and known types.
TEST(DottedList, OfTypesHoldsWholeDottedTypes) {
  const std::string long_type = "." + std::string(70, 'x');
  struct Case {
    std::string list;
    std::string type;
    bool in;
  } cases[] = {
      {".gif.jpg.png.", ".GIF", true},
      {".gif.jpg.png.", ".jp", false},
      {".gif.jpg.png.", "gif", false},  // a type has its dot
      {".gif.jpg.png.", ".", false},
      {".gif.jpg.png.", "", false},
      {".gif.jpg.png.", ".gif.jpg", false},  // one type, not two
      {"gif.JPG", ".jpg", true},             // the list's outer dots are optional
      {". exe .\r\n.zip..", ".exe", true},   // entries trimmed, empty ones dropped
      {". exe .\r\n.zip..", ".zip", true},
      {"..", ".", false},
      {"", ".gif", false},
      {".pdf" + long_type + ".", long_type, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.type + "' in '" + c.list + "'");
    EXPECT_EQ(DottedList::OfTypes(c.list).HasType(c.type), c.in);
  }
  EXPECT_TRUE(DottedList::OfTypes(" . .").empty());
}

}  // namespace
}  // namespace orv::merge
