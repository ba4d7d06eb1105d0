// The saved page's links: what the web page links through the image page and the site folders
// becomes a direct file name beside the saved page.

#include "reportserver/writer/link_rewrite.h"

#include <gtest/gtest.h>

namespace orv::writer {
namespace {

// One rewrite step on its own: `step` is called with `page` and must return exactly `saved`, while
// `name` only labels a failure.
struct RewriteCase {
  const char* name;
  std::string (*step)(std::string_view);
  const char* page;
  const char* saved;
};

// Several rows expect unchanged text, which pins where a step must stop: a site folder needs its
// html part, and a stamp needs both .png before it and a closing quote after it. Repeated folders
// all go, so ./images/images/a.gif becomes ./a.gif.
const RewriteCase kCases[] = {
    {"site folder", StripSiteFolderLinks, "<a href=\"/orv/sites/shop/html/toppages.htm\">",
     "<a href=\"/orv/toppages.htm\">"},
    {"site folder twice", StripSiteFolderLinks, "x/sites/a/html/1 y/sites/b/html/2", "x/1 y/2"},
    {"site folder without html", StripSiteFolderLinks, "/sites/shop/data/", "/sites/shop/data/"},
    {"image folder", StripImageFolderLinks, "src=./images/tips.gif", "src=./tips.gif"},
    {"image folder nested", StripImageFolderLinks, "./images/images/a.gif", "./a.gif"},
    {"image server", StripImageServerLinks, "src=\"imageserver.asp?filename=top.png\"",
     "src=\"top.png\""},
    {"stamp", StripImageStamps, "src=\"top12.png?46012.5\" x=\"a.png?1\"",
     "src=\"top12.png\" x=\"a.png\""},
    {"stamp without quote", StripImageStamps, "a.png?123", "a.png?123"},
    {"other image type keeps its stamp", StripImageStamps, "src=\"top.gif?46012.5\"",
     "src=\"top.gif?46012.5\""},
};

TEST(LinkRewrite, EachStepAsTheSavedPageNeedsIt) {
  for (const RewriteCase& c : kCases) EXPECT_EQ(c.step(c.page), c.saved) << c.name;
}

TEST(LinkRewrite, ChartLinkOfTheWebPageBecomesTheImageFile) {
  // The chart link needs three steps at once: the image server prefix, /sites/shop/html and the
  // stamp ?46012.75 all go, leaving /orv/toppagesabc1.png.
  const std::string web =
      "<img  src=\"imageserver.asp?filename=/orv/sites/shop/html/toppagesabc1.png?46012.75\" "
      "align=\"center\" >\r\n<IMG src=\"./images/tips.gif\">\r\n"
      "<img border=\"0\" src=./eye.gif>|<img border=0  src=./userinfo.gif align=absmiddle>";
  // The eye.gif and userinfo.gif tags are replaced whole by &nbsp;, with or without a border in
  // quotes, while tips.gif keeps its tag and loses only its folder.
  EXPECT_EQ(RewriteForSavedPage(web),
            "<img  src=\"/orv/toppagesabc1.png\" align=\"center\" >\r\n"
            "<IMG src=\"./tips.gif\">\r\n&nbsp;|&nbsp;");
}

}  // namespace
}  // namespace orv::writer
