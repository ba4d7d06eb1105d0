#include "shared/html/html_out.h"

#include <gtest/gtest.h>

namespace orv::html {
namespace {

struct EscapeCase {
  std::string_view in;
  std::string_view text;
  std::string_view query;
  std::string_view script;
};

TEST(HtmlOut, EscapesEachValueForWhereItLands) {
  const EscapeCase cases[] = {
      {"plain", "plain", "plain", "plain"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;",
       "%3Cscript%3Ealert%281%29%3C%2Fscript%3E", "\\x3Cscript\\x3Ealert(1)\\x3C/script\\x3E"},
      {"http://x\"onmouseover=\"alert(1)", "http://x&quot;onmouseover=&quot;alert(1)",
       "http%3A%2F%2Fx%22onmouseover%3D%22alert%281%29", "http://x\\x22onmouseover=\\x22alert(1)"},
      {"a&b 'c'", "a&amp;b &#39;c&#39;", "a%26b%20%27c%27", "a\\x26b \\x27c\\x27"},
      {"line\nend\\", "line\nend\\", "line%0Aend%5C", "line\\x0Aend\\x5C"},
      {"~a-b._", "~a-b._", "~a-b._", "~a-b._"},
      {"\xC3\xA9", "\xC3\xA9", "%C3%A9", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeText(c.in), c.text) << c.in;
    EXPECT_EQ(EncodeQueryValue(c.in), c.query) << c.in;
    EXPECT_EQ(EscapeScriptString(c.in), c.script) << c.in;
  }
}

TEST(HtmlOut, OnlyHttpAndHttpsAreLinks) {
  EXPECT_TRUE(IsLinkableUrl("http://example.com/"));
  EXPECT_TRUE(IsLinkableUrl("  HTTPS://example.com/"));
  EXPECT_FALSE(IsLinkableUrl("javascript:alert(1)"));
  EXPECT_FALSE(IsLinkableUrl("file:///etc/passwd"));
  EXPECT_FALSE(IsLinkableUrl("/relative/page.htm"));
  EXPECT_FALSE(IsLinkableUrl("http:/x"));

  HtmlOut out;
  out.LinkOrText("javascript:alert(1)", "<b>x</b>").Raw("|").LinkOrText("http://a/?q=\"", "a");
  EXPECT_EQ(out.str(), "&lt;b&gt;x&lt;/b&gt;|<a href=\"http://a/?q=&quot;\">a</a>");
}

TEST(HtmlOut, ScriptArgumentsCannotLeaveTheirStringOrAttribute) {
  HtmlOut out;
  out.Raw("<a onclick=\"SetValue('")
      .ScriptArg("it's \"x\" </a>")
      .Raw("')\">")
      .Attr("title", "\"")
      .Raw("</a>");
  EXPECT_EQ(out.str(),
            "<a onclick=\"SetValue('it\\x27s \\x22x\\x22 \\x3C/a\\x3E')\"> title=\"&quot;\"</a>");
}

}  // namespace
}  // namespace orv::html
