// Platforms, authenticated users and the proxy visit tables through the engine.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/engine_fixture.h"
#include "mergemonitor/aggregators/tfrmplatform.h"

namespace orv::merge::testing {
namespace {

// Checks how a user agent becomes a platform name, then how platforms, users and proxy visits are
// counted when whole log texts go through the engine. Ncsa builds one log line, Merge runs the
// joined lines as a file, and Q or V reads the resulting tables back as text. PLATFORNDX and
// AUTHINDEX are looked up in the Complete log as well, since they tie its lines to the platform
// and user records. A second Merge on the same fixture plays a later file and has to build on the
// stored rows.
TEST(PlatformRules, NamesTheSystemOfAnAgent) {
  struct Case {
    const char* agent;
    const char* platform;
  };
  // Order matters where one agent fits several names: the Android agent also contains Linux, the
  // Chrome OS one X11, the iPhone one Mac OS X, and the Windows ME one says Windows 98 before its
  // 4.90. A rule moved ahead of a narrower one changes these results.
  const Case cases[] = {
      // The rule table, in its order (the "+" forms are how some servers log blanks).
      {"Mozilla/4.0+(compatible;+MSIE+5.5;+Windows+NT+5.0)", "Windows 2000"},
      {"Mozilla/4.0+(compatible;+MSIE+6.0;+Windows+NT+5.2)", "Windows 2003"},
      {"Mozilla/4.0+(compatible;+MSIE+6.0;+Windows+NT+5.1)", "Windows XP"},
      {"Mozilla/4.0 (compatible; MSIE 6.0; Windows XP)", "Windows XP"},
      {"Mozilla/4.0 (compatible; MSIE 5.5; Windows ME)", "Windows ME"},
      {"Mozilla/4.0+(compatible;+MSIE+5.0;+Windows+2000)", "Windows 2000"},
      {"Mozilla/4.0+(compatible;+MSIE+5.0;+Windows+98;+Win+9x+4.90)", "Windows ME"},
      {"Mozilla/4.0 (compatible; MSIE 4.01; Windows CE; PPC)", "Windows CE"},
      {"Mozilla/2.0 (compatible; MSIE 3.0; Windows 3.1; Win16)", "Windows 3.x"},
      {"Mozilla/4.0 (compatible; MSIE 4.0; Windows 95)", "Windows 95"},
      {"Mozilla/4.0 (compatible; MSIE 5.0; Windows 98)", "Windows 98"},
      {"Mozilla/4.0 (compatible; MSIE 5.0; WinNT)", "Windows NT"},
      {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)", "Windows XP"},  // with blanks too
      {"Mozilla/4.0 (compatible; MSIE 5.0; Windows NT 5.0)", "Windows 2000"},
      {"Mozilla/4.0 (compatible; MSIE 4.0; Windows NT)", "Windows NT"},
      {"Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0", "Linux"},
      {"Mozilla/4.0 (compatible; MSIE 5.0; HP-UX B.11.00 9000/785)", "Hewlett Packard Unix"},
      {"Mozilla/4.61 [en] (OS/2; U)", "OS/2"},
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.2 "
       "Safari/605.1.15",
       "Macintosh"},
      {"Mozilla/4.7 [en] (X11; U; SunOS 5.8 sun4u)", "SunOS"},
      {"Mozilla/3.0 (X Window System)", "X Window"},
      {"Lynx/2.8.4 (Unix)", "Unix"},
      {"Mozilla/4.0 (compatible; Win32)", "Win32"},
      {"Mozilla/4.0 (compatible; MSIE 5.0; Mac_PowerPC)", "Mac PowerPC"},
      {"Mozilla/3.0 WebTV/1.2 (compatible; MSIE 2.0)", "WebTV"},
      {"Mozilla/4.76 [en] (PalmOS; U; WebPro/3.0.1a; Palm-Arz1)", "PalmOS"},
      {"", "Unknown"},
      {"Googlebot/2.1 (+http://www.google.com/bot.html)", "Unknown"},
      // Current systems, named before the loose digit tests of the old rules can misname them.
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/116.0.0.0 Safari/537.36",
       "Windows 10/11"},
      {"Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko", "Windows 7"},
      {"Mozilla/5.0 (Windows NT 6.3; Win64; x64) Chrome/95.0", "Windows 8.1"},
      {"Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/120.0 Mobile "
       "Safari/537.36",
       "Android"},
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148",
       "iOS"},
      {"Mozilla/5.0 (iPad; CPU OS 16_6 like Mac OS X) AppleWebKit/605.1.15", "iOS"},
      {"Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 Chrome/120.0", "Chrome OS"},
      {"Mozilla/4.0 (compatible; MSIE 6.0; Microsoft Windows NT 5.0)", "Windows 2000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.agent);
    EXPECT_EQ(agg::TfrmPlatform::IdentifyPlatform(c.agent), c.platform);
  }
}

// Two agents of different platforms, so a test picks the platform of a line by the agent alone.
constexpr const char* kWin10 = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120.0";
constexpr const char* kLinux = "Mozilla/5.0 (X11; Linux x86_64) Firefox/121.0";

// HITS and CLIENTS of Platform count visits, not lines: three Windows lines from two clients give
// 2 and 2.
TEST(PlatformStatistics, VisitsPerPlatformAndDayWithStableIndexes) {
  EngineFixture f;
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/a.htm", 200, "-", kWin10) +
          Ncsa("1.1.1.1", "10:05:00", "/b.htm", 200, "-", kWin10) +  // same visit: not counted
          Ncsa("2.2.2.2", "10:06:00", "/a.htm", 200, "-", kWin10) +
          Ncsa("3.3.3.3", "10:07:00", "/a.htm", 200, "-", kLinux));
  // Indexes are given in the order platforms are first seen (Windows 1, Linux 2), while the rows
  // are stored in another order, so a row's position says nothing about its index.
  EXPECT_EQ(
      f.Q("SELECT PLATFORNDX, PLATFORM, DDATE, HITS, CLIENTS FROM Platform ORDER BY rowid"),
      (Rows{{"2", "Linux", MarchDay(4), "1", "1"}, {"1", "Windows 10/11", MarchDay(4), "2", "2"}}));
  // The visit lines carry the index into the complete log.
  EXPECT_EQ(f.Q("SELECT DTIME, PLATFORNDX FROM Complete ORDER BY DDATETIME"),
            (Rows{{"10:00:00", "1"}, {"10:05:00", ""}, {"10:06:00", "1"}, {"10:07:00", "2"}}));
  // A later file: the same platform and day keeps its index; a new day gets the next one.
  f.Merge(Ncsa("4.4.4.4", "09:00:00", "/a.htm", 200, "-", kWin10) +
              Ncsa("4.4.4.4", "09:00:00", "/a.htm", 200, "-", kWin10, "-", 1000, "05"),
          "access2.log");
  // On 4 March the stored 2 visits grow by one to 3 under the old index 1. 5 March needs a new
  // record, and it gets 3 because Linux holds 2: the index belongs to a platform and day, not to
  // the platform.
  EXPECT_EQ(f.Q("SELECT PLATFORNDX, DDATE, HITS, CLIENTS FROM Platform WHERE PLATFORM LIKE "
                "'Windows%' ORDER BY rowid"),
            (Rows{{"1", MarchDay(4), "3", "3"}, {"3", MarchDay(5), "1", "1"}}));
}

// Unlike Platform, AuthUser counts lines: alice's two requests within one visit give 2 hits.
TEST(AuthenticatedUsers, PerUserAndDay) {
  EngineFixture f;
  // The second line differs from the first in the case of the user name, the third has no user,
  // and the last is alice again with 500 bytes a day later.
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/a.htm", 200, "-", kWin10, "alice") +
          Ncsa("1.1.1.1", "10:01:00", "/b.htm", 200, "-", kWin10, "ALICE") +
          Ncsa("2.2.2.2", "10:02:00", "/a.htm", 200, "-", kWin10, "-") +
          Ncsa("1.1.1.1", "10:00:00", "/a.htm", 200, "-", kWin10, "alice", 500, "05"));
  // Names are matched without regard to case and the first spelling is kept. The line without a
  // user makes no record. NKB adds the byte counts as they are, so 1000 + 1000 is stored as
  // 2000.0.
  EXPECT_EQ(f.Q("SELECT AUTHINDEX, USERNAME, DDATE, HITS, PAGEVIEWS, NKB FROM AuthUser "
                "ORDER BY rowid"),
            (Rows{{"1", "alice", MarchDay(4), "2", "2", "2000.0"},
                  {"2", "alice", MarchDay(5), "1", "1", "500.0"}}));
  // Here each line of a known user carries the index, not just the one that opens the visit as
  // with PLATFORNDX; the line without a user leaves it empty.
  EXPECT_EQ(f.Q("SELECT DDATE, AUTHINDEX FROM Complete ORDER BY DDATETIME"),
            (Rows{{"20240304", "1"}, {"20240304", "1"}, {"20240304", ""}, {"20240305", "2"}}));
}

// The same log runs under two profiles, so the profile type is the one thing that can explain a
// difference in the tables.
TEST(ProxyVisits, PerClientAndUserAndFileForProxyProfilesOnly) {
  const std::string log = Ncsa("1.1.1.1", "10:00:00", "/a.htm", 200, "-", kWin10, "bob") +
                          Ncsa("1.1.1.1", "10:00:30", "/a.htm", 200, "-", kWin10, "bob") +
                          Ncsa("1.1.1.1", "10:01:00", "/b.htm", 200, "-", kWin10, "bob");
  {
    EngineFixture f(Profile{{"ProfilType", "Proxy"}});
    f.Merge(log);
    // One client gives two rows because the file is part of the key: /a.htm was asked for twice,
    // /b.htm once.
    EXPECT_EQ(f.Q("SELECT DDATE, IP, HITS FROM VisitIP ORDER BY HITS DESC"),
              (Rows{{MarchDay(4), "1.1.1.1", "2"}, {MarchDay(4), "1.1.1.1", "1"}}));
    // Both rows have AUTHINDEX 1, as there is one user on one day; again the file splits them,
    // with 2 x 1000 bytes and 1 x 1000 bytes.
    EXPECT_EQ(f.Q("SELECT AUTHINDEX, HITS, NKB FROM VisitAuth ORDER BY HITS DESC"),
              (Rows{{"1", "2", "2000.0"}, {"1", "1", "1000.0"}}));
  }
  {
    // Without the proxy type both tables stay empty even though the log names a user.
    EngineFixture f;
    f.Merge(log);
    EXPECT_EQ(f.V("SELECT count(*) FROM VisitIP"), "0");
    EXPECT_EQ(f.V("SELECT count(*) FROM VisitAuth"), "0");
  }
}

}  // namespace
}  // namespace orv::merge::testing
