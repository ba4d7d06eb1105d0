// TextPool: a record's text of few values kept once; a PooledText reads as the FixedText of the
// same width would.

#include "mergemonitor/aggregators/text_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mergemonitor/aggregators/fixed_text.h"

namespace orv::agg {
namespace {

TEST(TextPool, ATextReadsAsTheFixedTextOfItsWidth) {
  struct Case {
    std::string text;
    std::size_t width;
  };
  const Case cases[] = {
      {"", 10},
      {"Google", 30},
      {"Referer", 8},
      {"SEngine", 8},
      {"Direct", 8},
      {"de", 10},
      {"0123456789ABC", 10},
      {"caf\xC3\xA9s", 4},
      {"caf\xC3\xA9", 5},
      {"\xE2\x82\xAC"
       "x",
       2},
      {std::string(300, 'a'), 30},
  };
  TextPool pool;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.width));
    PooledText t;
    pool.Set(t, c.text, c.width);
    std::string expected = std::string(CutText(c.text, c.width));
    EXPECT_EQ(t.view(), expected);
    EXPECT_EQ(t.empty(), expected.empty());
  }
  // The zero value, as a new record holds it, is the empty text.
  EXPECT_EQ(PooledText{}.view(), "");
}

TEST(TextPool, EqualTextsShareOneCopyAndTheCaseOfLettersCounts) {
  TextPool pool;
  PooledText a, b, c, d;
  pool.Set(a, std::string("Google"), 30);
  pool.Set(b, std::string("Google"), 30);
  pool.Set(c, std::string("google"), 30);
  EXPECT_EQ(a.view().data(), b.view().data());
  EXPECT_EQ(c.view(), "google");
  EXPECT_NE(a.view().data(), c.view().data());
  EXPECT_EQ(pool.size(), 2U);
  // A record's text replaced by the next line's value, then set back.
  pool.Set(a, "Bing", 30);
  EXPECT_EQ(a.view(), "Bing");
  EXPECT_EQ(b.view(), "Google");
  pool.Set(a, "", 30);
  EXPECT_TRUE(a.empty());
  pool.Set(d, "Bing", 30);
  EXPECT_EQ(d.view(), "Bing");
  EXPECT_EQ(pool.size(), 3U);
}

TEST(TextPool, ManyTextsStayWhereTheyAreWhileThePoolGrows) {
  TextPool pool;
  std::vector<PooledText> texts(5000);
  for (std::size_t i = 0; i < texts.size(); ++i)
    pool.Set(texts[i], "campaign " + std::to_string(i % 2500), 30);
  EXPECT_EQ(pool.size(), 2500U);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(texts[i].view(), "campaign " + std::to_string(i % 2500));
    ASSERT_EQ(texts[i].view().data(), texts[i % 2500].view().data());
  }
  pool.Clear();
  EXPECT_EQ(pool.size(), 0U);
  PooledText again;
  pool.Set(again, "campaign 7", 30);
  EXPECT_EQ(again.view(), "campaign 7");
}

}  // namespace
}  // namespace orv::agg
