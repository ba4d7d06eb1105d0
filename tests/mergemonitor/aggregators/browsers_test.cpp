// The browser recogniser on real agents, and the browser statistics through the engine.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/browser_rules.h"
#include "mergemonitor/aggregators/engine_fixture.h"

namespace orv::merge::testing {
namespace {

TEST(BrowserRecogniser, CurrentAndOldBrowsersAndRobots) {
  struct Case {
    const char* agent;
    const char* browser;
    const char* short_name;
    const char* flags;  // frames, VBScript, JavaScript, Java applets, ActiveX
    char type;
  };
  const Case cases[] = {
      // Today's browsers.
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/120.0.0.0 Safari/537.36",
       "Chrome 120", "Chrome", "10100", '3'},
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/120.0.0.0 Safari/537.36 Edg/120.0.2210.91",
       "Edge 120", "Edge", "10100", '3'},
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:121.0) Gecko/20100101 Firefox/121.0",
       "Firefox 121", "Firefox", "10100", '3'},
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "Version/17.2 Safari/605.1.15",
       "Safari 17.2", "Safari", "10100", '3'},
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/120.0.0.0 Safari/537.36 OPR/106.0.0.0",
       "Opera 106", "Opera", "10100", '3'},
      {"Mozilla/5.0 (Linux; Android 13; SM-S911B) AppleWebKit/537.36 (KHTML, like Gecko) "
       "SamsungBrowser/23.0 Chrome/115.0.0.0 Mobile Safari/537.36",
       "Samsung Internet 23.0", "Samsung Internet", "10100", '4'},
      {"Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/120.0.6099.144 Mobile Safari/537.36",
       "Chrome Mobile 120", "Chrome Mobile", "10100", '4'},
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
       "Gecko) Version/17.2 Mobile/15E148 Safari/604.1",
       "Mobile Safari 17.2", "Mobile Safari", "10100", '4'},
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
       "Gecko) CriOS/120.0.6099.119 Mobile/15E148 Safari/604.1",
       "Chrome Mobile 120", "Chrome Mobile", "10100", '4'},
      {"Mozilla/5.0 (Android 14; Mobile; rv:121.0) Gecko/121.0 Firefox/121.0", "Firefox Mobile 121",
       "Firefox Mobile", "10100", '4'},
      {"Mozilla/5.0 (Linux; Android 10; HD1913) AppleWebKit/537.36 Chrome/120.0 Mobile "
       "Safari/537.36 EdgA/120.0.2210.115",
       "Edge 120", "Edge", "10100", '4'},
      // The old ones.
      {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)", "MSIE 6.0", "MSIE", "11111", '3'},
      {"Mozilla/4.0+(compatible;+MSIE+5.5;+Windows+98)", "MSIE 5.5", "MSIE", "11111", '3'},
      {"Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko", "MSIE 11.0", "MSIE",
       "11111", '3'},
      {"Mozilla/1.22 (compatible; MSIE 2.0; Windows 95)", "MSIE 2.0", "MSIE", "00000", '3'},
      {"Mozilla/4.76 [en] (Windows NT 5.0; U)", "Netscape 4.76", "Netscape", "10110", '3'},
      {"Mozilla/4.08 [en] (WinNT; U ;Nav)", "Netscape 4.08", "Netscape", "10110", '3'},
      {"Mozilla/3.01Gold (Win95; I)", "Netscape 3.01", "Netscape", "10110", '3'},
      {"Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.7.12) Gecko/20050915", "Mozilla 1.7",
       "Mozilla", "10110", '3'},
      {"Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.0.2) Gecko/20030208 Netscape/7.02",
       "Netscape 7.02", "Netscape", "10110", '3'},
      {"Opera/9.80 (Windows NT 6.1; U; en) Presto/2.10.289 Version/12.02", "Opera 12.02", "Opera",
       "10110", '3'},
      {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; en) Opera 8.50", "Opera 8.50", "Opera",
       "10110", '3'},
      {"Mozilla/5.0 (compatible; Konqueror/3.5; Linux) KHTML/3.5.10 (like Gecko)", "Konqueror 3.5",
       "Konqueror", "10110", '3'},
      {"Lynx/2.8.9rel.1 libwww-FM/2.14 SSL-MM/1.4.1", "Lynx 2.8", "Lynx", "00000", '5'},
      {"Mozilla/4.0 (compatible; MSIE 4.01; Windows CE; PPC; 240x320)", "MSIE 4.01", "MSIE",
       "11111", '3'},
      {"Nokia6230/2.0 (04.44) Profile/MIDP-2.0 Configuration/CLDC-1.1", "Nokia", "Nokia", "00000",
       '4'},
      // Robots and tools.
      {"Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)", "Googlebot 2.1",
       "Googlebot", "00000", '1'},
      {"Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; bingbot/2.0; "
       "+http://www.bing.com/bingbot.htm) Chrome/116.0.1938.76 Safari/537.36",
       "bingbot 2.0", "bingbot", "00000", '1'},
      {"Mozilla/5.0 (compatible; YandexBot/3.0; +http://yandex.com/bots)", "YandexBot 3.0",
       "YandexBot", "00000", '1'},
      {"Mozilla/5.0 (compatible; Baiduspider/2.0; +http://www.baidu.com/search/spider.html)",
       "Baiduspider 2.0", "Baiduspider", "00000", '1'},
      {"DuckDuckBot/1.1; (+http://duckduckgo.com/duckduckbot.html)", "DuckDuckBot 1.1",
       "DuckDuckBot", "00000", '1'},
      {"Mozilla/5.0 (compatible; AhrefsBot/7.0; +http://ahrefs.com/robot/)", "AhrefsBot 7.0",
       "AhrefsBot", "00000", '1'},
      {"Mozilla/5.0 (compatible; SemrushBot/7~bl; +http://www.semrush.com/bot.html)",
       "SemrushBot 7", "SemrushBot", "00000", '1'},
      {"msnbot/1.1 (+http://search.msn.com/msnbot.htm)", "msnbot 1.1", "msnbot", "00000", '1'},
      {"Mozilla/5.0 (compatible; Yahoo! Slurp; http://help.yahoo.com/help/us/ysearch/slurp)",
       "Slurp", "Slurp", "00000", '1'},
      {"Mozilla/5.0 (compatible; NewThingBot/0.3; +https://example.org/bot)", "NewThingBot",
       "NewThingBot", "00000", '1'},
      {"curl/8.5.0", "curl 8.5", "curl", "00000", '6'},
      {"Wget/1.21.3", "Wget 1.21", "Wget", "00000", '6'},
      {"python-requests/2.31.0", "python-requests 2.31", "python-requests", "00000", '6'},
      {"Unknown", "Unknown", "Unknown", "00000", '3'},
  };
  agg::BrowserInfo info;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.agent);
    agg::RecogniseBrowser(c.agent, &info);
    EXPECT_EQ(info.browser, c.browser);
    EXPECT_EQ(info.short_name, c.short_name);
    const std::string flags{info.has_frames, info.has_vbscript, info.has_javascript,
                            info.has_java_applets, info.has_activex};
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(info.type, c.type);
  }
}

TEST(BrowserStatistics, VisitsPerBrowserAndDayWithFlagsOfTheFirstVisit) {
  const std::string chrome =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120.0.0.0 Safari/537.36";
  const std::string bot =
      "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)";
  EngineFixture f;
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/a.htm", 200, "-", chrome) +
          Ncsa("1.1.1.1", "10:01:00", "/b.htm", 200, "-", chrome) +
          Ncsa("2.2.2.2", "10:02:00", "/a.htm", 200, "-", chrome) +
          Ncsa("3.3.3.3", "10:03:00", "/robots.txt", 200, "-", bot));
  EXPECT_EQ(f.Q("SELECT BROWSERNDX, BROWSER, BROWSHORT, HITS, CLIENTS, HASFRAMES, HASVBSCR, "
                "HASJAVASCR, HASJAVAAPP, HASACTIVEX, BRTYPE FROM Browser ORDER BY BROWSERNDX"),
            (Rows{{"1", "Chrome 120", "Chrome", "2", "2", "1", "0", "1", "0", "0", "3"},
                  {"2", "Googlebot 2.1", "Googlebot", "1", "1", "0", "0", "0", "0", "0", "1"}}));
  // The short name makes the client a spider (the spider names of the browser-type list).
  EXPECT_EQ(
      f.Q("SELECT IP, BROWSHORT, SPIDER FROM IPMain ORDER BY IP"),
      (Rows{
          {"1.1.1.1", "Chrome", "0"}, {"2.2.2.2", "Chrome", "0"}, {"3.3.3.3", "Googlebot", "1"}}));
  EXPECT_EQ(f.Q("SELECT DTIME, BROWSERNDX FROM Complete ORDER BY DTIME"),
            (Rows{{"10:00:00", "1"}, {"10:01:00", ""}, {"10:02:00", "1"}, {"10:03:00", "2"}}));
}

}  // namespace
}  // namespace orv::merge::testing
