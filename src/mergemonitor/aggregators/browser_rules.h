#pragma once
// The browser recogniser: a user agent to a browser name with its version, a short name (the
// names of the browser-type list: "Chrome", "MSIE", "Googlebot", ...), five capability flags and
// a type digit.
//
// Type digits: "1" spider, robot, scanner, feed fetcher, validator or headless browser, "3" browser
// (the default), "4" mobile browser, "5" text browser, "6" download manager or HTTP library, "7"
// offline browser, "9" WAP device (a WAP browser or a feature phone's Java profile).
//
// The rules are a table tried in order; the first whose token occurs in the agent decides.
// Robots come first (many announce themselves inside a browser's agent), then the browsers
// that carry another browser's token ("Edg/" and "OPR/" agents also name Chrome and Safari,
// Chrome's names Safari, Opera's old ones name MSIE), then the rest. A robot not in the table is
// still recognised by the usual signs ("bot/", "spider", "crawler", a "+http" contact address).
//
// No allocation beyond the result's texts; no locale.

#include <cstddef>
#include <string>
#include <string_view>

namespace orv::agg {

struct BrowserInfo {
  std::string browser;     // name and version, at most 60 characters
  std::string short_name;  // at most 40 characters, cut before a "("
  char has_frames = '0';
  char has_vbscript = '0';
  char has_javascript = '0';
  char has_java_applets = '0';
  char has_activex = '0';
  char type = '3';
};

// Fills *info for `agent` (the texts are assigned, their storage reused).
void RecogniseBrowser(std::string_view agent, BrowserInfo* info);

// True when RecogniseBrowser gives the agent the spider type "1": a robot or scanner of the table,
// or an agent with a robot sign.
bool IsSpiderAgent(std::string_view agent);

}  // namespace orv::agg
