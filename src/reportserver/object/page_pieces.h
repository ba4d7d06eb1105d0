#pragma once
// The page pieces the report server object's methods build their answers from: the page head,
// the message page, the table and tab elements, the list converters of form fields, and the
// pages a report request returns in place of a report.

#include <string>
#include <string_view>

namespace orv::object {

inline constexpr std::string_view kLineBreak = "\r\n";

// The head of an answer page, the body tag and the opening font.
std::string WritePageHead(std::string_view head_extra, std::string_view margin,
                          std::string_view bg_color, std::string_view head_tail,
                          std::string_view body_attributes, bool no_link_styles);
// A whole page with one message; " Error: " in front of an error. The message is text.
std::string WriteMessagePage(std::string_view message, bool is_error, std::string_view bg_color);
inline std::string TableStart() { return "<table border=\"0\" >"; }
inline std::string TableEnd() { return "</table>"; }
inline std::string PageEnd() { return "</font></p></body></html>"; }
std::string TabPaneStart(int n);
inline std::string TabPageStart() { return "<div class=\"tab-page\">"; }
// The title is text.
std::string TabTitle(std::string_view title);
inline std::string TabPageEnd() { return "</div>"; }
inline std::string TabPaneEnd() { return "</div>"; }

// Every CR becomes a blank and every LF a ";".
std::string LinesToList(std::string_view text);
// Every double blank becomes one (one pass), the text is trimmed, every blank becomes CR LF.
std::string BlanksToLines(std::string_view text);
// Every ";" becomes CR LF.
std::string ListToLines(std::string_view text);

// The pages a report request answers with in place of a report.
std::string SessionExpiredPage();
std::string NotECommercePage();
std::string UpdatingPage();
// `next_scan` is the Control value TimeBeforeNextScan ("120" when missing).
std::string WriteNoDataPage(std::string_view profile, std::string_view next_scan);
std::string WriteHostedNoDataPage(std::string_view profile, std::string_view next_scan);
inline constexpr std::string_view kRefreshText = "Please refresh your browser";

}  // namespace orv::object
