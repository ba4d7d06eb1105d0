/*
 * Turns a user agent into a name, version, type digit and capability flags by plain substring
 * searches. RecogniseBrowser tries the robot table, then the general robot signs, then the browser
 * table, then the "Mozilla/" forms, and at last falls back to the agent's first word; the first
 * stage that matches fills the result through Fill and ends the search. The order of the stages
 * and of the rows within a table is therefore part of the logic. IsSpiderAgent runs the same path
 * and looks only at the type.
 */
#include "mergemonitor/aggregators/browser_rules.h"

#include <span>

#include "base/ascii.h"

namespace orv::agg {

namespace {

// Capability sets: frames, VBScript, JavaScript, Java applets, ActiveX.
struct Caps {
  // Each is the character '0' or '1', copied as it is into the BrowserInfo flags by Fill.
  char frames, vbscript, javascript, java, activex;
};
constexpr Caps kNone = {'0', '0', '0', '0', '0'};
constexpr Caps kModern = {'1', '0', '1', '0', '0'};   // current browsers: no plug-ins
constexpr Caps kIe = {'1', '1', '1', '1', '1'};       // Internet Explorer 3 and later
constexpr Caps kClassic = {'1', '0', '1', '1', '0'};  // Netscape, old Mozilla, Opera, Konqueror

// Says how much VersionAfter keeps: kMajor stops at the first dot, kMinor at the second.
enum class Version : unsigned char {
  kNoVersion,  // no version
  kMajor,      // "120" of "Chrome/120.0.6099.109"
  kMinor,      // "6.0" of "MSIE 6.0"
};

// One row of a table. ApplyRules takes the first row whose token is found anywhere in the agent,
// so a token that is part of another, or that other browsers also carry, must stand below the more
// specific row. The type may still be changed there for mobile and WAP agents.
struct Rule {
  std::string_view token;       // occurs in the agent (letter case as written)
  std::string_view short_name;  // the browser-type list's name
  char type;
  Caps caps;
  Version version;
  // Searched from the start of the agent, so it may stand before `token`. If the agent lacks it,
  // the version stays empty; there is no fallback to the text after `token`.
  std::string_view version_token;  // the version follows this token (default: `token`)
  bool no_case = false;            // the token is matched without regard to case
};

// Tried before everything else, so these rows win over any browser token in the same agent.
// "Googlebot-Image" must stay above "Googlebot", which it contains, and "HeadlessChrome" has to be
// in this table because "HeadlessChrome/" contains the "Chrome/" of the browser table. Rows of
// type '6' and '7' are here too: a download tool whose agent also shows a robot sign such as
// "+http" is matched before LooksLikeRobot could make it a spider.
constexpr Rule kRobotRules[] = {
    // --- robots: search engines, archives, SEO tools, monitors ---------------------------
    {"Googlebot-Image", "Googlebot-Image", '1', kNone, Version::kMinor, {}},
    {"Google-InspectionTool", "Google-InspectionTool", '1', kNone, Version::kMinor, {}},
    {"AdsBot-Google", "AdsBot-Google", '1', kNone, Version::kNoVersion, {}},
    {"Mediapartners-Google", "Mediapartners-Google", '1', kNone, Version::kNoVersion, {}},
    {"Feedfetcher-Google", "Feedfetcher-Google", '1', kNone, Version::kNoVersion, {}},
    {"Googlebot", "Googlebot", '1', kNone, Version::kMinor, {}},
    {"BingPreview", "BingPreview", '1', kNone, Version::kMinor, {}},
    {"bingbot", "bingbot", '1', kNone, Version::kMinor, {}},
    {"msnbot", "msnbot", '1', kNone, Version::kMinor, {}},
    {"Yahoo! Slurp", "Slurp", '1', kNone, Version::kNoVersion, {}},
    {"Slurp", "Slurp", '1', kNone, Version::kNoVersion, {}},
    {"DuckDuckBot", "DuckDuckBot", '1', kNone, Version::kMinor, {}},
    {"Baiduspider", "Baiduspider", '1', kNone, Version::kMinor, {}},
    {"YandexImages", "YandexImages", '1', kNone, Version::kMinor, {}},
    {"YandexBot", "YandexBot", '1', kNone, Version::kMinor, {}},
    {"Sogou web spider", "Sogou web spider", '1', kNone, Version::kMinor, {}},
    {"360Spider", "360Spider", '1', kNone, Version::kNoVersion, {}},
    {"Yeti", "Yeti", '1', kNone, Version::kMinor, {}},
    {"SeznamBot", "SeznamBot", '1', kNone, Version::kMinor, {}},
    {"Qwantify", "Qwantify", '1', kNone, Version::kMinor, {}},
    {"Exabot", "Exabot", '1', kNone, Version::kMinor, {}},
    {"Applebot", "Applebot", '1', kNone, Version::kMinor, {}},
    {"facebookexternalhit", "facebookexternalhit", '1', kNone, Version::kMinor, {}},
    {"Twitterbot", "Twitterbot", '1', kNone, Version::kMinor, {}},
    {"LinkedInBot", "LinkedInBot", '1', kNone, Version::kMinor, {}},
    {"Pinterestbot", "Pinterestbot", '1', kNone, Version::kMinor, {}},
    {"ia_archiver", "ia_archiver", '1', kNone, Version::kNoVersion, {}},
    {"archive.org_bot", "archive.org_bot", '1', kNone, Version::kNoVersion, {}},
    {"AhrefsBot", "AhrefsBot", '1', kNone, Version::kMinor, {}},
    {"SemrushBot", "SemrushBot", '1', kNone, Version::kMinor, {}},
    {"MJ12bot", "MJ12bot", '1', kNone, Version::kMinor, {}},
    {"DotBot", "DotBot", '1', kNone, Version::kMinor, {}},
    {"PetalBot", "PetalBot", '1', kNone, Version::kNoVersion, {}},
    {"MojeekBot", "MojeekBot", '1', kNone, Version::kMinor, {}},
    {"CCBot", "CCBot", '1', kNone, Version::kMinor, {}},
    {"GPTBot", "GPTBot", '1', kNone, Version::kMinor, {}},
    {"ClaudeBot", "ClaudeBot", '1', kNone, Version::kMinor, {}},
    {"Bytespider", "Bytespider", '1', kNone, Version::kNoVersion, {}},
    {"Amazonbot", "Amazonbot", '1', kNone, Version::kMinor, {}},
    {"DataForSeoBot", "DataForSeoBot", '1', kNone, Version::kMinor, {}},
    {"BLEXBot", "BLEXBot", '1', kNone, Version::kMinor, {}},
    {"rogerbot", "rogerbot", '1', kNone, Version::kMinor, {}},
    {"Screaming Frog SEO Spider", "Screaming Frog SEO Spider", '1', kNone, Version::kMinor, {}},
    {"UptimeRobot", "UptimeRobot", '1', kNone, Version::kMinor, {}},
    {"Pingdom", "Pingdom", '1', kNone, Version::kNoVersion, {}},
    {"MSIECrawler", "MSIECrawler", '7', kNone, Version::kNoVersion, {}},
    {"MS Search", "MS Search", '1', kNone, Version::kMinor, {}},
    {"MS+Search", "MS Search", '1', kNone, Version::kMinor, {}},
    {"Scooter", "Scooter", '1', kNone, Version::kMinor, {}},
    {"Mercator", "Mercator", '1', kNone, Version::kMinor, {}},
    {"FAST-WebCrawler", "FAST-WebCrawler", '1', kNone, Version::kMinor, {}},
    {"Gigabot", "Gigabot", '1', kNone, Version::kMinor, {}},
    {"Ask Jeeves", "Ask Jeeves", '1', kNone, Version::kNoVersion, {}},
    {"Teoma", "Teoma", '1', kNone, Version::kNoVersion, {}},
    {"ArchitextSpider", "ArchitextSpider", '1', kNone, Version::kNoVersion, {}},
    {"Lycos_Spider", "Lycos_Spider", '1', kNone, Version::kNoVersion, {}},
    {"Inktomi", "Inktomi", '1', kNone, Version::kNoVersion, {}},
    {"Girafabot", "Girafabot", '1', kNone, Version::kNoVersion, {}},
    {"Girabot", "Girabot", '1', kNone, Version::kNoVersion, {}},
    {"InfoSeek Sidewinder", "InfoSeek Sidewinder", '1', kNone, Version::kMinor, {}},
    {"Gulliver", "Gulliver", '1', kNone, Version::kMinor, {}},
    {"ZyBorg", "ZyBorg", '1', kNone, Version::kMinor, {}},
    {"NetMechanic", "NetMechanic", '1', kNone, Version::kMinor, {}},
    {"InternetSeer", "InternetSeer", '1', kNone, Version::kNoVersion, {}},
    {"infospider", "infospider", '1', kNone, Version::kNoVersion, {}},
    // --- scanners that name themselves: robots, not browsers -------------------------------
    {"ZmEu", "ZmEu", '1', kNone, Version::kNoVersion, {}},
    {"masscan", "masscan", '1', kNone, Version::kMinor, {}},
    {"zgrab", "zgrab", '1', kNone, Version::kMinor, {}},
    {"Nmap Scripting Engine", "Nmap", '1', kNone, Version::kNoVersion, {}},
    {"sqlmap", "sqlmap", '1', kNone, Version::kMinor, {}},
    {"Nikto", "Nikto", '1', kNone, Version::kMinor, {}},
    {"CensysInspect", "CensysInspect", '1', kNone, Version::kMinor, {}},
    {"Morfeus", "Morfeus", '1', kNone, Version::kNoVersion, {}},
    // --- tools: download managers, offline browsers, libraries, feed readers ----------------
    {"curl/", "curl", '6', kNone, Version::kMinor, {}},
    {"Wget/", "Wget", '6', kNone, Version::kMinor, {}},
    {"GetRight", "GetRight", '6', kNone, Version::kMinor, {}},
    {"Go!Zilla", "Go!Zilla", '6', kNone, Version::kMinor, {}},
    {"FlashGet", "FlashGet", '6', kNone, Version::kMinor, {}},
    {"Teleport Pro", "Teleport Pro", '7', kNone, Version::kMinor, {}},
    {"WebCopier", "WebCopier", '7', kNone, Version::kMinor, {}},
    {"HTTrack", "HTTrack", '7', kNone, Version::kMinor, {}},
    {"WebZIP", "WebZIP", '7', kNone, Version::kMinor, {}},
    {"Offline Explorer", "Offline Explorer", '7', kNone, Version::kMinor, {}},
    {"python-requests", "python-requests", '6', kNone, Version::kMinor, {}},
    {"Python-urllib", "Python-urllib", '6', kNone, Version::kMinor, {}},
    {"Go-http-client", "Go-http-client", '6', kNone, Version::kMinor, {}},
    {"okhttp", "okhttp", '6', kNone, Version::kMinor, {}},
    {"libwww-perl", "libwww-perl", '6', kNone, Version::kMinor, {}},
    {"Apache-HttpClient", "Apache-HttpClient", '6', kNone, Version::kMinor, {}},
    {"Java/", "Java", '6', kNone, Version::kMinor, {}},
    {"W3C_Validator", "W3C_Validator", '1', kNone, Version::kMinor, {}},
    {"W3C-checklink", "W3C-checklink", '1', kNone, Version::kMinor, {}},
    {"Feedly", "Feedly", '1', kNone, Version::kMinor, {}},
    {"NewsGator", "NewsGator", '1', kNone, Version::kMinor, {}},
    {"HeadlessChrome", "HeadlessChrome", '1', kModern, Version::kMajor, {}},
};

// Reached only by agents that neither matched the robot table nor showed a robot sign. Rows are
// ordered from the special to the general: "ELinks" contains "Links", "Opera Mini" contains
// "Opera", and "Safari/" comes after the Chrome rows because Chrome's agents carry it as well. A
// new browser built on Chrome's engine belongs above "Chrome/", or it is counted as Chrome.
constexpr Rule kBrowserRules[] = {
    // --- text browsers ---------------------------------------------------------------------
    {"Lynx", "Lynx", '5', kNone, Version::kMinor, {}},
    {"ELinks", "ELinks", '5', kNone, Version::kMinor, {}},
    {"Links", "Links", '5', kNone, Version::kMinor, {}},
    {"w3m", "w3m", '5', kNone, Version::kMinor, {}},
    // --- browsers that carry other browsers' tokens ----------------------------------------
    {"EdgA/", "Edge", '4', kModern, Version::kMajor, {}},
    {"EdgiOS/", "Edge", '4', kModern, Version::kMajor, {}},
    {"Edg/", "Edge", '3', kModern, Version::kMajor, {}},
    {"Edge/", "Edge", '3', kModern, Version::kMajor, {}},
    {"Opera Mini", "Opera Mini", '4', kNone, Version::kMinor, {}},
    {"Opera Mobi", "Opera Mobile", '4', kModern, Version::kMinor, "Version/"},
    {"OPR/", "Opera", '3', kModern, Version::kMajor, {}},
    {"OPiOS/", "Opera", '4', kModern, Version::kMajor, {}},
    {"SamsungBrowser/", "Samsung Internet", '4', kModern, Version::kMinor, {}},
    {"YaBrowser/", "Yandex Browser", '3', kModern, Version::kMajor, {}},
    {"Vivaldi/", "Vivaldi", '3', kModern, Version::kMinor, {}},
    {"UCBrowser/", "UC Browser", '4', kModern, Version::kMinor, {}},
    {"SeaMonkey/", "SeaMonkey", '3', kClassic, Version::kMinor, {}},
    {"Konqueror", "Konqueror", '3', kClassic, Version::kMinor, {}},
    {"Firefly", "Firefly", '3', kClassic, Version::kMinor, {}},
    {"Opera", "Opera", '3', kClassic, Version::kMinor, {}},
    {"IEMobile", "IEMobile", '4', kModern, Version::kMinor, {}},
    {"MSPIE", "Pocket Internet Explorer", '4', kModern, Version::kMinor, {}},
    {"Microsoft Pocket Internet Explorer",
     "Pocket Internet Explorer",
     '4',
     kModern,
     Version::kMinor,
     {}},
    // --- the browsers of today -------------------------------------------------------------
    {"FxiOS/", "Firefox Mobile", '4', kModern, Version::kMajor, {}},
    {"Firefox/", "Firefox", '3', kModern, Version::kMajor, {}},
    {"CriOS/", "Chrome Mobile", '4', kModern, Version::kMajor, {}},
    {"Chromium/", "Chromium", '3', kModern, Version::kMajor, {}},
    {"Chrome/", "Chrome", '3', kModern, Version::kMajor, {}},
    // Old phones name their maker before a Safari token of their engine.
    {"BlackBerry", "BlackBerry", '4', kNone, Version::kMinor, {}},
    {"Nokia", "Nokia", '4', kNone, Version::kNoVersion, {}},
    {"Safari/", "Safari", '3', kModern, Version::kMinor, "Version/"},
    // --- Internet Explorer and the old browsers ----------------------------------------------
    {"MSIE ", "MSIE", '3', kIe, Version::kMinor, {}},
    {"MSIE+", "MSIE", '3', kIe, Version::kMinor, {}},
    {"Microsoft Internet Explorer", "MSIE", '3', kIe, Version::kMinor, {}},
    {"Trident/", "MSIE", '3', kIe, Version::kMinor, "rv:"},
    {"Netscape6/", "Netscape", '3', kClassic, Version::kMinor, {}},
    {"Netscape/", "Netscape", '3', kClassic, Version::kMinor, {}},
    {"Netscape ", "Netscape", '3', kClassic, Version::kMinor, {}},
    {"netscape", "Netscape", '3', kClassic, Version::kMinor, {}},
    {"Navigator/", "Netscape", '3', kClassic, Version::kMinor, {}},
    {"WAP", "WAP", '9', kNone, Version::kNoVersion, {}},
    {"UP.Browser", "WAP", '9', kNone, Version::kNoVersion, {}},
};

// The version after `at` in `agent`: optional "/", " " or "+", then digits and dots; `parts`
// dot-separated parts at most. Empty when none follows.
std::string_view VersionAfter(std::string_view agent, std::size_t at, Version parts) {
  // Rules without a version stop here, even when digits follow the token.
  if (parts == Version::kNoVersion) return {};
  std::size_t i = at;
  while (i < agent.size() && (agent[i] == '/' || agent[i] == ' ' || agent[i] == '+')) ++i;
  // `at` must not exceed agent.size(), since substr below throws for a start beyond the end. Equal
  // to the size is fine and gives an empty version, which ApplyRules uses for a missing version
  // token.
  const std::size_t start = i;
  int dots = 0;
  while (i < agent.size() && (ascii::IsDigit(agent[i]) || agent[i] == '.')) {
    if (agent[i] == '.') {
      // For "/120.0.6099.109" kMajor breaks at the first dot and gives "120"; kMinor passes one
      // dot, breaks at the second and gives "120.0".
      if (parts == Version::kMajor || dots == 1) break;
      ++dots;
    }
    ++i;
  }
  // The text may end in a dot with no digit after it, as "6." from "6.;" or "6..1"; the loop below
  // cuts it to "6".
  std::string_view v = agent.substr(start, i - start);
  while (!v.empty() && v.back() == '.') v.remove_suffix(1);
  return v;
}

// The signs are matched in the letter case written here. ApplyRules uses the answer to turn a
// browser or mobile browser into type '9', whichever rule matched.
bool IsWapAgent(std::string_view agent) {
  for (std::string_view sign : {"WAP", "UP.Browser", "UP.Link", "Openwave", "Profile/MIDP"})
    if (agent.find(sign) != std::string_view::npos) return true;
  return false;
}

// Either word is enough, so an Android agent without "Mobile" counts as mobile too.
bool IsMobileAgent(std::string_view agent) {
  return agent.find("Mobile") != std::string_view::npos ||
         agent.find("Android") != std::string_view::npos;
}

// Sets every field of *info, so a BrowserInfo used for one agent after another keeps nothing from
// the agent before. The views passed in may point into the agent, as the texts are copied here.
void Fill(BrowserInfo* info, std::string_view name, std::string_view version, char type,
          const Caps& caps) {
  // Without a "(" find gives npos and substr keeps the whole name. Names can come straight from
  // the agent through FirstWord or RobotName, which is why the length is limited here and not left
  // to the tables.
  info->short_name.assign(name.substr(0, name.find('(')));
  if (info->short_name.size() > 40) info->short_name.resize(40);
  // Built from the name already cut to 40, so with a full-length name and the blank 19 characters
  // remain for the version before the limit of 60 cuts it.
  info->browser.assign(info->short_name);
  if (!version.empty()) {
    info->browser.push_back(' ');
    info->browser.append(version);
  }
  if (info->browser.size() > 60) info->browser.resize(60);
  info->has_frames = caps.frames;
  info->has_vbscript = caps.vbscript;
  info->has_javascript = caps.javascript;
  info->has_java_applets = caps.java;
  info->has_activex = caps.activex;
  info->type = type;
}

// The agent's first word (up to a "/", blank or "("), for agents no rule names.
std::string_view FirstWord(std::string_view agent) {
  // Also stops at ";" and "+". An agent that begins with one of these characters gives an empty
  // word, so a caller has to expect that.
  const std::size_t end = agent.find_first_of("/ (;+");
  return ascii::Trim(agent.substr(0, end));
}

// The words of robots that no rule names (the one list of them: the client's spider flag uses it
// through IsSpiderAgent). "bot" counts as a sign only as the end of a word.
constexpr std::string_view kRobotWords[] = {"spider",  "crawl",   "slurp",        "robot",
                                            "scooter", "inktomi", "internetseer", "marvin"};

// The robot's name: the word that holds "bot" or a robot word, else the agent's first word.
std::string_view RobotName(std::string_view agent) {
  std::size_t pos = 0;
  while (pos < agent.size()) {
    const std::size_t end = agent.find_first_of(" ;()+,", pos);
    std::string_view word =
        agent.substr(pos, end == std::string_view::npos ? agent.npos : end - pos);
    // The sign is looked for in the part before the "/", which keeps the version out of the name.
    // Neighbouring separators, as in "; ", give empty words that are passed over.
    const std::string_view name = word.substr(0, word.find('/'));
    if (!name.empty() && ascii::FindIgnoreCase(name, "bot") != std::string_view::npos) return name;
    for (std::string_view sign : kRobotWords)
      if (ascii::FindIgnoreCase(name, sign) != std::string_view::npos && !name.empty()) return name;
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  // Reached when the sign was not in a word's name, for example an agent accepted only for its
  // "+http" address; "Foo/1.0 (+http...)" then gives "Foo".
  return FirstWord(agent);
}

// The first rule of `rules` whose token occurs in the agent fills *info; false when none does.
bool ApplyRules(std::span<const Rule> rules, std::string_view a, BrowserInfo* info) {
  for (const Rule& r : rules) {
    const std::size_t at = r.no_case ? ascii::FindIgnoreCase(a, r.token) : a.find(r.token);
    if (at == std::string_view::npos) continue;
    // By default the version is looked for right behind the token. Tokens such as "Chrome/"
    // include the slash; for others, such as "Googlebot", VersionAfter skips it.
    std::size_t vat = at + r.token.size();
    if (!r.version_token.empty()) {
      // Searching the whole agent matters for Safari: in "Version/17.4 Safari/605.1.15" the
      // version stands before the token, and the result is "17.4", not the engine's number.
      const std::size_t v = a.find(r.version_token);
      vat = v == std::string_view::npos ? a.size() : v + r.version_token.size();
    }
    std::string_view version = VersionAfter(a, vat, r.version);
    // Opera 10 and later kept "Opera/9.80" and give their version after "Version/".
    if (r.short_name == "Opera" && version == "9.80") {
      // "Opera/9.80 (...) Version/12.16" first gives "9.80" and here becomes "12.16"; the 8 is the
      // length of "Version/". Without that token "9.80" stays.
      const std::size_t v = a.find("Version/");
      if (v != std::string_view::npos) version = VersionAfter(a, v + 8, Version::kMinor);
    }
    std::string_view name = r.short_name;
    char type = r.type;
    // The mobile builds of the desktop browsers have their own names in the type list.
    if (type == '3' && IsMobileAgent(a)) {
      if (name == "Chrome")
        name = "Chrome Mobile";
      else if (name == "Firefox")
        name = "Firefox Mobile";
      else if (name == "Safari")
        name = "Mobile Safari";
      // A renamed browser becomes mobile, and so do Edge and Opera, which keep one name for both.
      // Other desktop rows, Vivaldi for example, stay '3' on a phone. This has to precede the WAP
      // test, which may override the '4' set here.
      if (name != r.short_name || name == "Edge" || name == "Opera") type = '4';
    }
    // Phones of the WAP age (a WAP browser, or the Java profile of a feature phone) are WAP
    // devices, whoever made them.
    if ((type == '3' || type == '4') && IsWapAgent(a)) type = '9';
    // The test below reads the first digit only when the major version is a single digit: "2.0"
    // has a dot at index 1 and '2' is below '3', so it gets kNone, while "10.0" has '0' there and
    // keeps the set of its rule.
    Caps caps = r.caps;
    // Internet Explorer 1 and 2 had none of the capabilities.
    if (name == "MSIE" && !version.empty() && (version.size() == 1 || version[1] == '.') &&
        version.front() < '3')
      caps = kNone;
    Fill(info, name, version, type, caps);
    return true;
  }
  return false;
}

// Signs a robot shows even when no rule names it.
bool LooksLikeRobot(std::string_view agent) {
  // "bot" needs one of these endings, so "FooBot 2.1", with a blank after it, is no sign by
  // itself. An agent that ends in "bot" is caught by the last test of this function.
  for (std::string_view sign : {"bot/", "bot;", "bot)", "+http"})
    if (ascii::FindIgnoreCase(agent, sign) != std::string_view::npos) return true;
  for (std::string_view sign : kRobotWords)
    if (ascii::FindIgnoreCase(agent, sign) != std::string_view::npos) return true;
  return agent.size() >= 3 && ascii::EndsWithIgnoreCase(agent, "bot");
}

}  // namespace

void RecogniseBrowser(std::string_view agent, BrowserInfo* info) {
  // All later searches and offsets refer to this trimmed view, not to `agent`.
  const std::string_view a = ascii::Trim(agent);
  // Agents with no information get the default browser type '3', so IsSpiderAgent does not count
  // them as robots.
  if (a.empty() || a == "Unknown" || a == "-") {
    Fill(info, "Unknown", {}, '3', kNone);
    return;
  }
  if (ApplyRules(kRobotRules, a, info)) return;
  // Must come before the browser table: a robot that imitates a browser, with "Chrome/" and
  // "+http" in one agent, would otherwise be taken for Chrome. The name is taken from the agent
  // and no version is given.
  if (LooksLikeRobot(a)) {
    Fill(info, RobotName(a), {}, '1', kNone);
    return;
  }
  if (ApplyRules(kBrowserRules, a, info)) return;
  // Mozilla-compatible agents no rule names: Gecko builds, Netscape 2 to 4, other browsers.
  if (a.rfind("Mozilla/", 0) == 0) {
    // Also finds the "rv:" inside "+rv:", so an agent with the plus form and "Gecko" is already
    // handled by the first test.
    const std::size_t rv = a.find("rv:");
    const std::size_t rv_plus = a.find("+rv:");
    // "Mozilla/5.0 (X11; U; rv:1.7.13) Gecko/..." gives "Mozilla 1.7"; the 3 added to the position
    // is the length of "rv:".
    if (a.find("Gecko") != std::string_view::npos && (rv != std::string_view::npos)) {
      Fill(info, "Mozilla", VersionAfter(a, rv + 3, Version::kMinor), '3', kClassic);
      return;
    }
    // The form with "+" in place of blanks is accepted without the word "Gecko".
    if (rv_plus != std::string_view::npos) {
      Fill(info, "Mozilla", VersionAfter(a, rv_plus + 4, Version::kMinor), '3', kClassic);
      return;
    }
    // "compatible" marks a browser that only claims to be like Netscape, so only agents without it
    // are named Netscape.
    if (a.find("compatible") == std::string_view::npos) {
      // "Mozilla/4.76 [en] (X11; U; Linux)", "Mozilla/3.01Gold (Win95; I)", "(WinNT; U ;Nav)".
      const std::string_view version = VersionAfter(a, 8, Version::kMinor);
      // "4.76" starts with '4' and gets kClassic; "1.22" or a missing version gets kNone.
      // "3.01Gold" ends at the "G" and gives "3.01".
      Fill(info, "Netscape", version, '3',
           version.size() > 0 && version.front() >= '2' ? kClassic : kNone);
      return;
    }
    // A "compatible" agent that no rule named keeps the number after "Mozilla/": "Mozilla/4.0
    // (compatible; Foo)" gives "Mozilla 4.0".
    Fill(info, "Mozilla", VersionAfter(a, 8, Version::kMinor), '3', kClassic);
    return;
  }
  // The agent is trimmed, so the word starts at offset 0 and its size is where the version search
  // begins: "Foo/1.2.3 (x)" gives "Foo 1.2". An agent such as "(x)" has no first word and becomes
  // "Unknown". Nothing is known of these agents' abilities, hence kNone.
  const std::string_view word = FirstWord(a);
  Fill(info, word.empty() ? std::string_view("Unknown") : word,
       VersionAfter(a, word.size(), Version::kMinor), '3', kNone);
}

bool IsSpiderAgent(std::string_view agent) {
  // Runs the full recognition, filling texts that are then dropped; a caller that already has a
  // BrowserInfo for the agent can compare its type instead. Tools of type '6' and '7', such as
  // curl or HTTrack, are not spiders here, while headless Chrome is.
  BrowserInfo info;
  RecogniseBrowser(agent, &info);
  return info.type == '1';
}

}  // namespace orv::agg
