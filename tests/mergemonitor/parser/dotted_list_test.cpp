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

}  // namespace
}  // namespace orv::merge
