/*
 * Builds link and text markup for table cells, escaping the href and plain texts but inserting
 * text_markup as given, so callers must pass it already escaped.
 */
#include "reportserver/writer/tables/link_markup.h"

#include "reportserver/writer/tables/text_rules.h"
#include "shared/html/html_out.h"

namespace orv::report::tables {

std::string WindowLink(std::string_view href, std::string_view text_markup,
                       std::string_view fallback_text) {
  // A refused href drops text_markup too, leaving only the fallback.
  if (!MayLink(href)) return html::EscapeText(fallback_text);
  return "<a href=\"" + html::EscapeText(href) + "\" TARGET=\"window_name\">" +
         std::string(text_markup) + "</a>";
}

std::string TextOrNbsp(std::string_view text) {
  return text.empty() ? std::string("&nbsp;") : html::EscapeText(text);
}

}  // namespace orv::report::tables
