// The browser recogniser on real agents, and the browser statistics through the engine.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/browser_rules.h"
#include "mergemonitor/aggregators/engine_fixture.h"
#include "mergemonitor/aggregators/tfrmplatform.h"

namespace orv::merge::testing {
namespace {

TEST(BrowserRecogniser, CurrentAndOldBrowsersAndRobots) {
  // The rows show how the type is used: '1' for robots, '3' for desktop browsers and for an
  // unknown agent, '4' for mobile browsers, '5' for Lynx, '6' for tools such as curl, '9' for WAP
  // devices.
  struct Case {
    const char* agent;
    const char* browser;
    const char* short_name;
    const char* flags;  // frames, VBScript, JavaScript, Java applets, ActiveX
    char type;
  };
  // The rows also fix where a version comes from and how much of it is kept. Chrome, Edge and
  // Firefox keep the major number alone, while Safari keeps 17.2, read from Version/17.2 and not
  // from Safari/605.1.15. Opera/9.80 is reported as 12.02 for the same reason, and the Trident
  // agent without an MSIE token gets 11.0 from rv:11.0. NewThingBot/0.3 gives the bare name,
  // whereas Googlebot/2.1 keeps its number.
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
       '9'},  // a WAP device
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
  // One record serves all rows, so a field that the recogniser fails to set shows the previous
  // agent's value. MSIE 2.0 expects "00000" right after MSIE 11.0 with "11111", which would catch
  // flags left over.
  agg::BrowserInfo info;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.agent);
    agg::RecogniseBrowser(c.agent, &info);
    EXPECT_EQ(info.browser, c.browser);
    EXPECT_EQ(info.short_name, c.short_name);
    // The flags are characters, joined here in the order of Case::flags. Netscape 4.76 gives
    // "10110": frames, JavaScript and Java applets, but neither VBScript nor ActiveX.
    const std::string flags{info.has_frames, info.has_vbscript, info.has_javascript,
                            info.has_java_applets, info.has_activex};
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(info.type, c.type);
  }
}

// Agent text to browser family, type, platform and spider flag at once: the recogniser's spider
// type and the client's spider flag agree. Real agents of ../shared/realdata among them.
TEST(AgentTable, BrowserTypePlatformAndSpiderAgree) {
  // There is no column for the spider flag: it is derived from the type, so the two cannot be set
  // to disagree in a row.
  struct Case {
    const char* agent;
    const char* short_name;
    char type;
    const char* platform;
  };
  // Several agents hold a misleading system name. Android agents also say Linux, the iPhone says
  // "like Mac OS X" yet is iOS, and "Windows 98; Win 9x 4.90" is Windows ME. Darwin/21.5.95 ends
  // in 95 but is no Windows 95, so it stays Unknown. Type and platform are independent:
  // HeadlessChrome is a spider and still runs on Linux.
  const Case cases[] = {
      // From the real logs.
      {"Mozilla/4.0+(compatible;+MSIE+7.0;+Windows+NT+5.1;+Trident/4.0;+.NET+CLR+1.1.4322)", "MSIE",
       '3', "Windows XP"},
      {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/535.11 (KHTML, like Gecko) "
       "Chrome/17.0.963.56 Safari/535.11",
       "Chrome", '3', "Linux"},
      {"Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.17 (KHTML, like Gecko) "
       "Chrome/24.0.1312.57 Safari/537.17",
       "Chrome", '3', "Windows 7"},
      {"Mozilla/5.0 (Linux; Android 4.4.4; SM-G900V Build/KTU84P) AppleWebKit/537.36 (KHTML, like "
       "Gecko) Chrome/39.0.2171.59 Mobile Safari/537.36",
       "Chrome Mobile", '4', "Android"},
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_10_1) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/41.0.2227.1 Safari/537.36",
       "Chrome", '3', "Macintosh"},
      // Windows written with blanks, and numbers that are no Windows version.
      {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)", "MSIE", '3', "Windows XP"},
      {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2)", "MSIE", '3', "Windows 2003"},
      {"Mozilla/4.0 (compatible; MSIE 5.5; Windows 98; Win 9x 4.90)", "MSIE", '3', "Windows ME"},
      {"Mozilla/5.0 (X11; Linux i686) AppleWebKit/535.7 (KHTML, like Gecko) Chrome/16.0.912.63 "
       "Safari/535.7",
       "Chrome", '3', "Linux"},
      {"MobileSafari/604.1 CFNetwork/978.0.7 Darwin/18.6.0", "Mobile Safari", '4', "Unknown"},
      {"Podcasts/1650.20 CFNetwork/1333.0.4 Darwin/21.5.95", "Podcasts", '3', "Unknown"},
      {"Mozilla/5.0 (Intel) Darwin/16.7.0 Safari/603.3.8", "Safari", '3', "Unknown"},
      // Today's systems.
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/131.0.0.0 Safari/537.36",
       "Chrome", '3', "Windows 10/11"},
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 18_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
       "Gecko) Version/18.1 Mobile/15E148 Safari/604.1",
       "Mobile Safari", '4', "iOS"},
      {"Mozilla/5.0 (X11; Ubuntu; Linux x86_64; rv:133.0) Gecko/20100101 Firefox/133.0", "Firefox",
       '3', "Linux"},
      // WAP devices.
      {"Nokia6230/2.0 (04.44) Profile/MIDP-2.0 Configuration/CLDC-1.1", "Nokia", '9', "Unknown"},
      {"SAMSUNG-SGH-E250/1.0 Profile/MIDP-2.0 Configuration/CLDC-1.1 UP.Browser/6.2.3.3.c.1.101 "
       "(GUI) MMP/2.0",
       "WAP", '9', "Unknown"},
      // Crawlers, feed fetchers, validators and scanners are not browsers.
      {"Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)", "Googlebot", '1',
       "Unknown"},
      {"Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)", "bingbot", '1',
       "Unknown"},
      {"Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; GPTBot/1.2; "
       "+https://openai.com/gptbot)",
       "GPTBot", '1', "Unknown"},
      {"Feedfetcher-Google; (+http://www.google.com/feedfetcher.html)", "Feedfetcher-Google", '1',
       "Unknown"},
      {"W3C_Validator/1.3 http://validator.w3.org/services", "W3C_Validator", '1', "Unknown"},
      {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "HeadlessChrome/120.0.0.0 Safari/537.36",
       "HeadlessChrome", '1', "Linux"},
      {"ZmEu", "ZmEu", '1', "Unknown"},
      {"masscan/1.3 (https://github.com/robertdavidgraham/masscan)", "masscan", '1', "Unknown"},
      {"Mozilla/5.0 zgrab/0.x", "zgrab", '1', "Unknown"},
      {"Mozilla/5.00 (Nikto/2.1.6) (Evasions:None) (Test:Port Check)", "Nikto", '1', "Unknown"},
      {"Mozilla/5.0 (compatible; InternetSeer.com)", "InternetSeer", '1', "Unknown"},
      {"Mozilla/4.0 (compatible; Marvin v0.3; MedHunt)", "Marvin", '1', "Unknown"},
  };
  agg::BrowserInfo info;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.agent);
    agg::RecogniseBrowser(c.agent, &info);
    EXPECT_EQ(info.short_name, c.short_name);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(agg::TfrmPlatform::IdentifyPlatform(c.agent), c.platform);
    // This call gets only the agent text, not the record filled above, so it is a second opinion.
    // It must be true for type '1' and false for the browsers and WAP devices.
    EXPECT_EQ(agg::IsSpiderAgent(c.agent), c.type == '1');
  }
}

// A crawler whose first request of the day failed is a spider all the same, and so is one whose
// record an earlier statistic made without the sign that its later request shows.
TEST(SpiderFlag, AppliesHoweverTheClientRecordWasMade) {
  const std::string crawler =
      "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)";
  const std::string plain = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120.0";
  EngineFixture f;
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/robots.txt", 404, "-", crawler) +
          Ncsa("1.1.1.1", "10:00:05", "/a.htm", 200, "-", crawler) +
          Ncsa("2.2.2.2", "10:01:00", "/missing.htm", 404, "-", crawler) +
          Ncsa("3.3.3.3", "10:02:00", "/gone.htm", 404, "-", plain) +
          Ncsa("3.3.3.3", "10:02:30", "/robots.txt", 200, "-", plain) +
          Ncsa("4.4.4.4", "10:03:00", "/missing.htm", 404, "-", plain) +
          Ncsa("4.4.4.4", "10:03:10", "/a.htm", 200, "-", plain));
  EXPECT_EQ(f.Q("SELECT IP, SPIDER FROM IPMain ORDER BY IP"),
            (Rows{{"1.1.1.1", "1"}, {"2.2.2.2", "1"}, {"3.3.3.3", "1"}, {"4.4.4.4", "0"}}));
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
  // HITS counts visits here: Chrome has 2, not 3. The index follows the order in which the
  // browsers first appear, so Chrome is 1 and Googlebot 2.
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

// The browsers are recognised for the counted lines alone, in their order: a failed request's
// agent is not recognised (the agents are known by their first 200 characters, so an agent first
// met in a failed request would decide the browser of a longer agent that begins alike).
TEST(BrowserStatistics, AFailedRequestsAgentIsNotRecognised) {
  // The head is 32 + 180 + 2 = 214 characters long, so both agents below are alike in their first
  // 200 and differ only after them.
  const std::string head = "Mozilla/5.0 (X11; Linux x86_64; " + std::string(180, 'x') + ") ";
  const std::string chrome = head + "AppleWebKit/537.36 Chrome/120.0.0.0 Safari/537.36";
  const std::string firefox = head + "Gecko/20100101 Firefox/115.0";
  EngineFixture f;
  // The order matters: the failed Firefox request comes before the counted Chrome one, so it would
  // claim the shared beginning if it were recognised.
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/gone.htm", 404, "-", firefox) +
          Ncsa("2.2.2.2", "10:01:00", "/a.htm", 200, "-", chrome) +
          Ncsa("3.3.3.3", "10:02:00", "/b.htm", 200, "-", firefox));
  // The Chrome request is the first one recognised, and the later Firefox request shares its first
  // 200 characters, so both visits fall to Chrome 120. A Firefox row here would mean that the
  // failed request had been recognised.
  EXPECT_EQ(f.Q("SELECT BROWSER, HITS FROM Browser ORDER BY BROWSERNDX"),
            (Rows{{"Chrome 120", "2"}}));
}

}  // namespace
}  // namespace orv::merge::testing
