/*
 * Checks how log lines are selected by patterns, profile filters and watches, and how page names
 * are matched to conversions. The patterns are the base: ReadFilterValue splits a value into
 * lower-cased entries with star marks, and MatchesAny compares a text with them. The profile
 * filters and watches take the same notation, but accept log fields in mixed case and with a
 * trailing blank. Most tests are tables of cases whose names state the rule.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mergemonitor/filters/conversion_pages.h"
#include "mergemonitor/filters/profile_filters.h"
#include "mergemonitor/filters/tfilter.h"
#include "mergemonitor/filters/watches.h"

namespace orv::merge {
namespace {

TEST(TFilterTest, ReadsPatternsOfAValue) {
  const FilterList l = ReadFilterValue("  /Shop/*   *Cart*\r\n*.GIF  exact ");
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].LeadStar, ' ');
  EXPECT_EQ(l[0].Text, "/shop/");
  EXPECT_EQ(l[0].TrailStar, '*');
  EXPECT_EQ(l[1].LeadStar, '*');
  EXPECT_EQ(l[1].Text, "cart");
  EXPECT_EQ(l[1].TrailStar, '*');
  EXPECT_EQ(l[2].Text, ".gif");
  EXPECT_EQ(l[2].LeadStar, '*');
  EXPECT_EQ(l[2].TrailStar, ' ');
  EXPECT_EQ(l[3].Text, "exact");
  EXPECT_TRUE(ReadFilterValue("   ").empty());
}

// A leading star means "contains", not "ends with": "*shop" accepts "/x/shop/a.htm". The last case
// shows that the value is not lower-cased here although the pattern was, so the caller has to pass
// it in lower case.
TEST(TFilterTest, MatchingRules) {
  struct Case {
    const char* name;
    const char* pattern;
    const char* value;
    bool match;
  };
  const Case cases[] = {
      {"star alone keeps all", "*", "/anything", true},
      {"trailing star begins with", "/shop*", "/shop/a.htm", true},
      {"trailing star not further on", "/shop*", "/x/shop/a.htm", false},
      {"leading star contains", "*shop", "/x/shop/a.htm", true},
      {"both stars contain", "*shop*", "/x/shop/a.htm", true},
      {"no star equals", "/a.htm", "/a.htm", true},
      {"no star not a prefix", "/a.htm", "/a.html", false},
      {"exact comparison", "/shop*", "/Shop/a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MatchesAny(c.value, ReadFilterValue(c.pattern)), c.match);
  }
  // An empty list matches nothing, so code using it for an include must treat an unset value
  // separately or it would drop every line.
  EXPECT_FALSE(MatchesAny("x", FilterList{}));
}

FilterLine Line(const char* url, const char* ip) {
  FilterLine l;
  l.url = url;
  l.client = ip;
  l.host = "www.example.com";
  l.server_ip = "10.1.1.1 ";
  l.server_port = "80";
  l.referer = "Unknown";
  l.auth_user = "- ";
  return l;
}

TEST(ProfileFiltersTest, IncludeAndExclude) {
  struct Case {
    const char* name;
    ProfileFilterValues values;
    const char* url;
    const char* ip;
    bool passes;
  };
  ProfileFilterValues star;
  star.InclFile = "*";
  ProfileFilterValues begin;
  begin.InclFile = "/shop/*";
  ProfileFilterValues contains;
  contains.InclFile = "*shop*";
  ProfileFilterValues incl_excl;
  incl_excl.InclFile = "/shop/*";
  incl_excl.ExclIP = "10.0.0.9";
  ProfileFilterValues port;
  port.ExclSPort = "80";
  ProfileFilterValues keyword_only;
  // No field of the test line contains "shoes", so the line would be dropped if this value were
  // used as an include.
  keyword_only.InclKeyw = "shoes";
  const Case cases[] = {
      {"star keeps every line", star, "/any.htm", "1.1.1.1 ", true},
      {"begin-with keeps a prefix", begin, "/Shop/a.htm", "1.1.1.1 ", true},
      {"begin-with drops text further on", begin, "/x/shop/a.htm", "1.1.1.1 ", false},
      {"leading star keeps text anywhere", contains, "/x/shop/a.htm", "1.1.1.1 ", true},
      {"exclude by client wins over include", incl_excl, "/shop/a.htm", "10.0.0.9 ", false},
      {"other client stays", incl_excl, "/shop/a.htm", "10.0.0.10 ", true},
      {"port filters apply", port, "/a.htm", "1.1.1.1 ", false},
      {"keyword filters select nothing", keyword_only, "/a.htm", "1.1.1.1 ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileFilters f;
    f.Load(c.values);
    EXPECT_EQ(f.PassesFilters(Line(c.url, c.ip)), c.passes);
  }
  ProfileFilters none;
  none.Load(ProfileFilterValues{});
  EXPECT_FALSE(none.active());
  ProfileFilters kw;
  kw.Load(keyword_only);
  EXPECT_FALSE(kw.active());
}

// Watches are numbered from 1 while rows count from 0, so rows[4] is watch 5. WatchRefuses answers
// the opposite question: false means that the line is counted.
TEST(WatchesTest, CountsWhatEachWatchAccepts) {
  std::vector<WatchValues> rows(10);
  rows[0].InclFile = "/shop/*";
  rows[1].ExclIP = "10.0.0.9";  // exclude only: counts every line it does not exclude
  rows[2].InclFile = "/shop/*";
  rows[2].InclRef = "*google*";
  // rows[3] empty: not set
  rows[4].InclIP = "10.0.0.*";
  rows[9].InclFile = "*";  // a tenth row is ignored
  Watches w;
  w.Load(rows);
  EXPECT_TRUE(w.any());
  EXPECT_FALSE(w.IsSet(4));
  EXPECT_FALSE(w.IsSet(10));

  EXPECT_FALSE(w.WatchRefuses(1, "/Shop/a.htm", "1.1.1.1 ", "Unknown"));
  EXPECT_TRUE(w.WatchRefuses(1, "/a.htm", "1.1.1.1 ", "Unknown"));
  EXPECT_FALSE(w.WatchRefuses(2, "/a.htm", "1.1.1.1 ", "Unknown"));
  EXPECT_TRUE(w.WatchRefuses(2, "/a.htm", "10.0.0.9 ", "Unknown"));
  // With a referrer include the referrer decides unless the file include matched first.
  EXPECT_FALSE(w.WatchRefuses(3, "/shop/a.htm", "1.1.1.1 ", "Unknown"));
  EXPECT_FALSE(w.WatchRefuses(3, "/a.htm", "1.1.1.1 ", "http://www.google.com/"));
  EXPECT_TRUE(w.WatchRefuses(3, "/a.htm", "1.1.1.1 ", "http://bing.com/"));
  // A watch without values refuses the line, unlike a profile without filters, which would keep
  // it.
  EXPECT_TRUE(w.WatchRefuses(4, "/a.htm", "1.1.1.1 ", "Unknown"));
  EXPECT_FALSE(w.WatchRefuses(5, "/a.htm", "10.0.0.7 ", "Unknown"));
  EXPECT_TRUE(w.WatchRefuses(5, "/a.htm", "10.1.0.7 ", "Unknown"));
}

TEST(ConversionPagesTest, MatchesNameAndConditions) {
  std::vector<ConversionRow> rows(4);
  rows[0].Pagename = " thanks.asp ";
  rows[0].MyConIndex = "1";
  rows[0].costamount = "1.25";
  rows[0].revamount = "abc";
  rows[1].Pagename = "order.asp";
  rows[1].MyConIndex = "2";
  rows[1].condname1 = "step";
  rows[1].condval1 = "3";
  rows[1].condname2 = "ok";
  rows[1].condval2 = "y";
  rows[2].Pagename = "  ";  // an empty page name matches nothing
  rows[3].Pagename = "THANKS";
  rows[3].MyConIndex = "4";
  ConversionPages pages;
  pages.Load(rows);
  std::vector<std::size_t> hit;
  pages.Match("/THANKS.ASP", &hit);
  // The hits are row positions, not the MyConIndex values 1 and 4. Page names are trimmed and need
  // only occur in the address: "THANKS" is found in "/THANKS.ASP".
  EXPECT_EQ(hit, (std::vector<std::size_t>{0, 3}));
  // Amounts are held in ten-thousandths: 1.25 * 10000 = 12500. A text that is no number counts as
  // 0.
  EXPECT_EQ(pages.pages()[0].cost_fixed4, 12500);
  EXPECT_EQ(pages.pages()[0].revenue_fixed4, 0);
  // The list still holds the previous hits 0 and 3; Match replaces its contents, so it comes back
  // empty.
  pages.Match("/ORDER.ASP?STEP=3", &hit);
  EXPECT_TRUE(hit.empty()) << "condition 2 is set and missing";
  pages.Match("/ORDER.ASP?STEP=3&OK=Y", &hit);
  EXPECT_EQ(hit, (std::vector<std::size_t>{1}));
  pages.Match("/OTHER.ASP", &hit);
  EXPECT_TRUE(hit.empty());
}

TEST(ConversionPagesTest, AmountsInFixedPoint) {
  EXPECT_EQ(AmountToFixed4("19.99"), 199900);
  // 0.00005 * 10000 = 0.5, which is rounded up to 1 and not cut to 0.
  EXPECT_EQ(AmountToFixed4(" 0.00005 "), 1);
  EXPECT_EQ(AmountToFixed4("-2"), -20000);
  // The whole text has to be a number; the leading 12 is not used.
  EXPECT_EQ(AmountToFixed4("12abc"), 0);
  EXPECT_EQ(AmountToFixed4(""), 0);
}

}  // namespace
}  // namespace orv::merge
