// Referrers, traffic sources, search phrases and their words, and campaign values through the
// engine.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/engine_fixture.h"
#include "mergemonitor/aggregators/tfrmreferer.h"
#include "mergemonitor/aggregators/tfrmsearchphrases.h"
#include "platform/xbase/table.h"
#include "shared/datamain.h"

namespace orv::merge::testing {
namespace {

// Checks how referrers and search phrases are normalised, then what the engine makes of them in
// the referrer, traffic source, phrase and keyword tables. The line that opens a visit settles
// where the visit came from, and later lines of that visit keep this source. The tables refer to
// each other by index (REFINDEX, SRCENNDX, KEYSINDEX), given in order of first appearance, so the
// order of the lines in each merged log decides the expected numbers. Most tests merge one short
// log into a fresh fixture; one merges a second file to see the stored indexes carried on.
constexpr const char* kAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Firefox/121.0";

TEST(ReferrerNormalisation, KeepsSchemeAndHostOrThePathUpToTheQuery) {
  struct Case {
    const char* referrer;
    const char* normalised;
  };
  // A query decides the form: with one, the path up to the question mark is kept; without one,
  // scheme and host remain. Angle brackets round the address are dropped.
  const Case cases[] = {
      {"http://www.partner.com/links/page.htm", "http://www.partner.com"},
      {"http://www.example.com/search?q=x", "http://www.example.com/search"},
      {"https://secure.example.com/a/b", "https://secure.example.com"},
      {"<http://www.partner.com/links.htm>", "http://www.partner.com"},
      {"http://www.partner.com", "http://www.partner.com"},
      {"news://news.example.com/comp.lang", "news://news.example.com"},
      {"-", "No Referer"},
      {"Unknown", "Unknown"},
      {"http://www.a-very-long-host-name-for-a-referrer.example.com/path/x?y=1",
       "http://www.a-very-long-host-name-for-a-referrer.example.com"},
      {"http://host.example.com/abcdefghijklmnopqrstuvwxyz/abcdefghijklmnopqrstuvwxyz?q=1",
       "http://host.example.com/abcdefghijklmnopqrstuvwxyz/abcdefghi"},  // cut at 60
  };
  // The long host case sits right at the limit: scheme and host take 59 characters, so a plain cut
  // at 60 would leave a slash at the end, and the expected text has none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.referrer);
    EXPECT_EQ(agg::TfrmReferer::NormaliseReferrer(c.referrer), c.normalised);
  }
}

TEST(SearchPhraseNormalisation, OnePassOverPairsOfBlanksAndNoQuotes) {
  struct Case {
    const char* phrase;
    const char* normalised;
  };
  // Each pair of blanks becomes one blank in a single pass, with no second look at the result.
  // Three blanks are a pair and a single, so two are left; four are two pairs, so again two are
  // left. Blanks at both ends go.
  const Case cases[] = {{"  red  shoes ", "red shoes"},
                        {"a   b", "a  b"},
                        {"\"exact phrase\"", "exact phrase"},
                        {"a    b", "a  b"},
                        {"a \" b", "a  b"},  // the quote parts the blanks: no pair
                        {" \"  x\" ", "x"},  // blanks a quote leaves at the start go
                        {"\"\"", ""},
                        {"", ""}};
  // One string serves all cases, so Normalise has to replace its content: appending, or returning
  // early on an empty phrase, would leave the text of the case before.
  std::string out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    agg::TfrmSearchPhrases::Normalise(c.phrase, &out);
    EXPECT_EQ(out, c.normalised);
  }
}

TEST(ReferrerStatistics, TypesIndexesAndTheVisitsTheySent) {
  EngineFixture f;
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/a.htm", 200, "http://www.partner.com/links.htm", kAgent) +
          Ncsa("1.1.1.1", "10:01:00", "/b.htm", 200, "http://www.mysite.com/a.htm", kAgent) +
          Ncsa("2.2.2.2", "10:02:00", "/a.htm", 200, "-", kAgent) +
          Ncsa("3.3.3.3", "10:03:00", "/a.htm", 200, "http://www.partner.com/other.htm", kAgent) +
          Ncsa("4.4.4.4", "10:04:00", "/a.htm", 200,
               "http://www.google.com/search?hl=en&q=orvanta+stats", kAgent));
  // The two partner pages fall together under one host, giving 2 visits. The line with "-" is
  // stored as "Unknown" of type Direct, not as the "No Referer" that NormaliseReferrer gives for a
  // dash. The Google referrer is stored by its host although it has a query, and REFBASE names the
  // engine.
  EXPECT_EQ(
      f.Q("SELECT REFINDEX, REFERER, REFTYPE, REFMAIN, REFBASE, HITS, CLIENTS FROM Referer "
          "ORDER BY REFINDEX"),
      (Rows{
          {"1", "http://www.partner.com", "Referer", "http://www.partner.com", "Unknown", "2", "2"},
          {"2", "Unknown", "Direct", "Unknown", "Unknown", "1", "1"},
          {"3", "http://www.google.com", "SEngine", "http://www.google.com", "Google", "1", "1"}}));
  // Only the lines that open a visit carry the referrer index.
  EXPECT_EQ(f.Q("SELECT DTIME, REFINDEX FROM Complete ORDER BY DTIME"), (Rows{{"10:00:00", "1"},
                                                                              {"10:01:00", ""},
                                                                              {"10:02:00", "2"},
                                                                              {"10:03:00", "1"},
                                                                              {"10:04:00", "3"}}));
  // The profile is flagged as having referrer data.
  EXPECT_EQ(f.sites().GetString("RefAvail"), "T");
  // A new referrer of a later file gets the index after the largest stored one.
  f.Merge(Ncsa("5.5.5.5", "11:00:00", "/a.htm", 200, "http://www.blog.example/post", kAgent) +
              Ncsa("6.6.6.6", "11:00:00", "/a.htm", 200, "http://www.partner.com/x.htm", kAgent),
          "access2.log");
  // The partner record grows from 2 to 3 under its old index. The blog gets 4, since 1 to 3 are
  // stored.
  EXPECT_EQ(f.Q("SELECT REFINDEX, HITS FROM Referer WHERE REFERER IN ('http://www.blog.example', "
                "'http://www.partner.com') ORDER BY REFINDEX"),
            (Rows{{"1", "3"}, {"4", "1"}}));
}

TEST(SearchStatistics, EnginePhraseWordsAndTrafficSource) {
  EngineFixture f;
  // The aq parameter stands before q in the Google address, so a search for the parameter by its
  // last letter would find "f" as the phrase. Google and Bing bring the same phrase in different
  // case, which has to end in one catalogue record.
  f.Merge(Ncsa("4.4.4.4", "10:00:00", "/a.htm", 200,
               "http://www.google.com/search?hl=en&aq=f&q=orvanta+web+stats", kAgent) +
          Ncsa("4.4.4.4", "10:00:30", "/b.htm", 200, "http://www.mysite.com/a.htm", kAgent) +
          Ncsa("5.5.5.5", "10:01:00", "/a.htm", 200,
               "https://www.bing.com/search?q=Orvanta+Web+Stats", kAgent) +
          Ncsa("6.6.6.6", "10:02:00", "/a.htm", 200,
               "http://search.example.org/find?query=log+tool", kAgent) +
          Ncsa("7.7.7.7", "10:03:00", "/a.htm", 200, "-", kAgent));
  // The phrase catalogue: the record of no phrase first, then each phrase once.
  EXPECT_EQ(f.Q("SELECT KEYWORD, KEYSINDEX FROM srcphrases ORDER BY rowid"),
            (Rows{{"", "1"}, {"orvanta web stats", "2"}, {"log tool", "3"}}));
  // Traffic sources: the known engines by name, another site by its host, "Unknown" else.
  EXPECT_EQ(f.Q("SELECT SRCHENGINE, SRCENNDX, PAYTYPE, CLIENTS FROM SearchEn ORDER BY SRCENNDX"),
            (Rows{{"Google", "1", "Organic", "1"},
                  {"Bing", "2", "Organic", "1"},
                  {"search.example.org", "3", "Organic", "1"},
                  {"Unknown", "4", "Organic", "1"}}));
  // The words of a phrase are counted once for each visit that brought it: "orvanta web stats"
  // came from two engines, so its three words have 2, and those of "log tool" have 1.
  EXPECT_EQ(
      f.Q("SELECT KEYWORD, HITS FROM KeyWord ORDER BY KEYWORD"),
      (Rows{
          {"log", "1.0"}, {"orvanta", "2.0"}, {"stats", "2.0"}, {"tool", "1.0"}, {"web", "2.0"}}));
  EXPECT_EQ(f.Q("SELECT SEARCHENG, KEYSINDEX, MYINDEX, HITS FROM KeyWords ORDER BY SEARCHENG, "
                "KEYSINDEX"),
            (Rows{{"Bing", "2", "         0", "1"},
                  {"Google", "1", "         0", "1"},  // the visit's later page keeps its source
                  {"Google", "2", "         0", "1"},
                  {"Unknown", "1", "         0", "1"},
                  {"search.example.org", "3", "         0", "1"}}));
  // The 1 in the last column says that the subselect found nothing: the MYINDEX of the complete
  // log is no phrase index, so it must not be joined to srcphrases.
  EXPECT_EQ(f.Q("SELECT DTIME, SRCENNDX, (SELECT KEYWORD FROM srcphrases p WHERE p.KEYSINDEX = "
                "c.MYINDEX) IS NULL FROM Complete c ORDER BY DTIME LIMIT 1"),
            (Rows{{"10:00:00", "1", "1"}}));
}

// An engine entered in Datamain changes how the other referrers are named too, as the expected
// Google row shows.
TEST(SearchStatistics, TheEnginesOfDatamainBeforeTheShippedList) {
  EngineFixture f;
  {
    // The engine has to be in the table before Merge. The block ends the use of the database and
    // table here, so the engine opens them afterwards on its own.
    auto db = shared::OpenDatamain(f.install_folder());
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    auto t = xbase::Table::Open(**db, "sengine");
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    // A new record is appended, filled field by field and then posted; without Post the values
    // would still be pending when the table is closed.
    ASSERT_TRUE((*t)->Append().ok());
    ASSERT_TRUE((*t)->SetString("ENGINE", "Intranet Search").ok());
    ASSERT_TRUE((*t)->SetString("ID", "search.intranet.example").ok());
    ASSERT_TRUE((*t)->SetString("INDICATOR1", "terms").ok());
    ASSERT_TRUE((*t)->Post().ok());
    ASSERT_TRUE((*t)->Close().ok());
  }
  f.Merge(
      Ncsa("1.1.1.1", "10:00:00", "/a.htm", 200,
           "http://search.intranet.example/find?lang=en&terms=holiday+plans", kAgent) +
      Ncsa("2.2.2.2", "10:01:00", "/a.htm", 200, "http://www.google.com/search?q=widgets", kAgent));
  EXPECT_EQ(f.Q("SELECT SRCHENGINE FROM SearchEn ORDER BY SRCENNDX"),
            (Rows{{"Intranet Search"}, {"google.com"}}));
  // The phrase of the entered engine is read from its own parameter, "terms". That of Google is
  // still found through q, although the engine has lost its name.
  EXPECT_EQ(f.Q("SELECT KEYWORD FROM srcphrases ORDER BY rowid"),
            (Rows{{""}, {"holiday plans"}, {"widgets"}}));
}

// The phrase can come from the referrer or from the landing page's own query, and the name of the
// parameter decides which one counts.
TEST(SearchStatistics, QueryParametersAgainstTheReferrersPhrase) {
  struct Case {
    const char* name;
    const char* request;
    const char* phrase;
  };
  const Case cases[] = {
      {"a q parameter replaces the phrase of the referrer", "/s.htm?q=blue+shoes", "blue shoes"},
      {"a search parameter does not", "/s.htm?search=green+shoes", "red shoes"},
      {"without a query the referrer's phrase counts", "/s.htm", "red shoes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture f;
    f.Merge(Ncsa("1.1.1.1", "10:00:00", c.request, 200, "http://www.google.com/search?q=red+shoes",
                 kAgent));
    // Index 1 belongs to the record of the empty phrase, so 2 is the first real one, and it holds
    // the phrase that won.
    EXPECT_EQ(f.V("SELECT KEYWORD FROM srcphrases WHERE KEYSINDEX = '2'"), c.phrase);
  }
}

// A visit counts as paid by a parameter named exactly "source" in the request itself. The same
// name in the referrer's query, or a longer name such as "resource", leaves it Organic.
TEST(SearchStatistics, OnlyTheLandingPagesOwnSourceMakesAVisitPaid) {
  struct Case {
    const char* name;
    const char* request;
    const char* referrer;
    const char* pay_type;
  };
  const Case cases[] = {
      {"a search engine's own source parameter", "/a.htm",
       "https://www.google.com/url?sa=t&source=web&rct=j&q=blue+shoes", "Organic"},
      {"another site's source parameter", "/a.htm", "http://www.example.com/p?source=newsletter",
       "Organic"},
      {"a parameter whose name only ends in source", "/a.htm?resource=manual", "-", "Organic"},
      {"the landing page's source parameter", "/a.htm?source=google",
       "https://www.google.com/search?q=blue+shoes", "Paid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture f;
    f.Merge(Ncsa("1.1.1.1", "10:00:00", c.request, 200, c.referrer, kAgent));
    // Each case merges one line into a new fixture, so SearchEn holds one record and the query
    // needs no condition.
    EXPECT_EQ(f.V("SELECT PAYTYPE FROM SearchEn"), c.pay_type);
  }
}

// A paid source on a later page of a visit goes to the referrer record of the visit's day that
// the visit came from, however the case of its referrer differs from the record's; the record's
// other texts of few values stay as the visits gave them.
TEST(ReferrerStatistics, APaidSourceLaterInTheVisitMarksItsReferrer) {
  EngineFixture f;
  f.Merge(Ncsa("2.2.2.2", "10:00:00", "/a.htm", 200, "http://www.EXAMPLE.com/x.htm", kAgent) +
          Ncsa("1.1.1.1", "10:01:00", "/a.htm", 200, "http://www.example.com/y.htm", kAgent) +
          Ncsa("3.3.3.3", "10:01:30", "/a.htm", 200, "http://other.example.net/z.htm", kAgent) +
          Ncsa("4.4.4.4", "10:01:40", "/a.htm?source=overture", 200,
               "http://www.google.com/search?q=red+shoes", kAgent) +
          Ncsa("1.1.1.1", "10:02:00", "/b.htm?source=google", 200, "-", kAgent) +
          Ncsa("5.5.5.5", "10:03:00", "/b.htm", 200, "-", kAgent));
  // "PPC google" lands on the EXAMPLE record, not on Unknown, and adds no visit: CLIENTS stays at
  // 2. Capitals sort before small letters here, which puts Unknown first.
  EXPECT_EQ(f.Q("SELECT REFERER, CLIENTS, COUNTRYCOD, REFTYPE, trim(PPCSERVICE) FROM Referer "
                "ORDER BY REFERER"),
            (Rows{{"Unknown", "1", "Unknown", "Direct", ""},
                  {"http://other.example.net", "1", "Unknown", "Referer", ""},
                  {"http://www.EXAMPLE.com", "2", "Unknown", "Referer", "PPC google"},
                  {"http://www.google.com", "1", "Unknown", "SEngine", "PPC overture"}}));
}

// Which parameters are present decides whether a line is a conversion at all, and under which
// source it is filed.
TEST(CampaignValues, FromTheQueryString) {
  EngineFixture f;
  // The lines are, in turn, a paid source with an empty campaign, a revenue alone, a trial with a
  // cost, and a product with a quantity. The last has neither a revenue nor a type, so it stays
  // ordinary traffic under "Unknown".
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/landing.htm?campaign=&source=overture", 200, "-", kAgent) +
          Ncsa("2.2.2.2", "10:01:00", "/thanks.htm?revenue=12.5", 200, "-", kAgent) +
          Ncsa("3.3.3.3", "10:02:00", "/buy.htm?zztype=trial&product=Blue+Widget;x&cost=2.25", 200,
               "-", kAgent) +
          Ncsa("4.4.4.4", "10:03:00", "/page.htm?product=Nothing&quantity=3", 200, "-", kAgent));
  // A conversion is counted under its campaign source ("NotSpec" when the query names none).
  EXPECT_EQ(f.Q("SELECT SRCHENGINE, PAYTYPE FROM SearchEn ORDER BY SRCENNDX"),
            (Rows{{"PPC overture", "Paid"}, {"NotSpec", "Organic"}, {"Unknown", "Organic"}}));
  // A revenue alone makes an order; the amounts are fixed point in memory, money in the table.
  EXPECT_EQ(f.Q("SELECT SEARCHENG, HITS, ORDERS, TRIALS, COST, REVENUE FROM KeyWords "
                "ORDER BY SEARCHENG"),
            (Rows{{"NotSpec", "2", "1", "1", "2.25", "12.5"},
                  {"PPC overture", "1", "0", "0", "0.0", "0.0"},
                  {"Unknown", "1", "0", "0", "0.0", "0.0"}}));
}

}  // namespace
}  // namespace orv::merge::testing
