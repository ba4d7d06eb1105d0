#pragma once
// Links of table cells. A data value becomes a link only when MayLink allows it (no active
// content, no scheme of its own other than http and https); otherwise the escaped text is written.
// Hrefs and texts are escaped here; query values are percent-encoded, script arguments
// script-escaped, by the callers through html::HtmlOut.

#include <string>
#include <string_view>

namespace orv::report::tables {

// <a href="href" TARGET="window_name">text_markup</a>; the escaped `fallback_text` when the href
// may not be linked.
std::string WindowLink(std::string_view href, std::string_view text_markup,
                       std::string_view fallback_text);

// The escaped text, or "&nbsp;" when the text is empty.
std::string TextOrNbsp(std::string_view text);

}  // namespace orv::report::tables
