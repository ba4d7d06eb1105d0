// PageTexts answers as searching the upper-cased URL for each text in turn does, at the start,
// the end, across case and for texts that share their first characters.

#include "mergemonitor/parser/page_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ascii.h"

namespace orv::merge {
namespace {

bool SearchedOneByOne(const std::vector<std::string>& texts, std::string url) {
  for (char& c : url) c = ascii::ToUpper(c);
  for (const std::string& text : texts)
    if (!text.empty() && url.find(text) != std::string::npos) return true;
  return false;
}

TEST(PageTexts, FindsWhatASearchForEachTextFinds) {
  const std::vector<std::string> ad_pages = {"/BANNERS/CLICK", "/ADS/CLICK", "/ADVERTISING/CLICK",
                                             "/ADSERVER/CLICK", ""};
  struct Case {
    std::vector<std::string> texts;
    const char* url;
    bool found;
  } cases[] = {
      {ad_pages, "/ads/click?id=4", true},
      {ad_pages, "/Ads/Click", true},
      {ad_pages, "/shop/banners/click", true},
      {ad_pages, "/adserver/clic", false},
      {ad_pages, "/ads/clickers", true},
      {ad_pages, "/advertising/", false},
      {ad_pages, "/about/ads", false},
      {ad_pages, "", false},
      {ad_pages, "/", false},
      {{"X"}, "/index.html?x=1", true},
      {{"X"}, "/index.html", true},
      {{"Q"}, "/index.html", false},
      {{"AB", "ABC"}, "/xab", true},
      {{"ABC", "ABD"}, "/xabd", true},
      {{"ABC", "ABD"}, "/xab", false},
      {{"ab"}, "/ab", false},  // texts are compared as given: only upper case matches
      {{}, "/ads/click", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const PageTexts texts(c.texts);
    EXPECT_EQ(texts.FoundIn(c.url), c.found);
    EXPECT_EQ(texts.FoundIn(c.url), SearchedOneByOne(c.texts, c.url));
  }
  EXPECT_TRUE(PageTexts(std::vector<std::string>{"", ""}).empty());
}

}  // namespace
}  // namespace orv::merge
