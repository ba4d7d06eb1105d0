/*
 * Turns the addresses in a finished page into plain file names by text search, each step working
 * on the result of the one before. Matching is case-sensitive, so it relies on the lower-case tags
 * the page writer emits for the image page.
 */
#include "reportserver/writer/link_rewrite.h"

#include "reportserver/writer/report_texts.h"

namespace orv::writer {

std::string StripSiteFolderLinks(std::string_view text) {
  std::string out(text);
  std::size_t from = 0;
  while (true) {
    const std::size_t at = out.find("/sites/", from);
    if (at == std::string::npos) break;
    const std::size_t html = out.find("html/", at + 7);
    if (html == std::string::npos) break;
    // "/sites/shop/html/a.htm" becomes "/a.htm". The search resumes at the new slash, since that
    // slash may begin another "/sites/".
    out.replace(at, html + 5 - at, "/");
    from = at;
  }
  return out;
}

namespace {

// Replaces the pattern until it no longer occurs.
std::string ReplaceUntilGone(std::string_view text, std::string_view pattern, std::string_view by) {
  // A replacement can form the pattern again: "/images/images/" leaves "/images/". The
  // replacements used are shorter than their patterns, so the loop ends.
  std::string out(text);
  while (out.find(pattern) != std::string::npos) out = ReplaceAll(out, pattern, by);
  return out;
}

}  // namespace

std::string StripImageFolderLinks(std::string_view text) {
  return ReplaceUntilGone(text, "/images/", "/");
}

std::string StripImageServerLinks(std::string_view text) {
  return ReplaceUntilGone(text, "imageserver.asp?filename=", "");
}

std::string StripImageStamps(std::string_view text) {
  std::string out(text);
  std::size_t from = 0;
  while (true) {
    const std::size_t at = out.find(".png?", from);
    if (at == std::string::npos) break;
    const std::size_t quote = out.find('"', at + 5);
    if (quote == std::string::npos) break;
    // Erases from the question mark up to the quote, so pages.png?77 becomes pages.png.
    out.erase(at + 4, quote - (at + 4));
    from = at + 4;
  }
  return out;
}

std::string RewriteForSavedPage(std::string_view page) {
  std::string out = StripSiteFolderLinks(page);
  out = StripImageFolderLinks(out);
  out = StripImageServerLinks(out);
  out = StripImageStamps(out);
  out = ReplaceAll(out, "<img border=\"0\" src=./eye.gif>", "&nbsp;");
  return ReplaceAll(out, "<img border=0  src=./userinfo.gif align=absmiddle>", "&nbsp;");
}

}  // namespace orv::writer
