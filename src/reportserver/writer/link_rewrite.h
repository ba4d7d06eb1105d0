#pragma once
// The links of a page rewritten for the saved page: the web page's links through the image page
// and the site folders become direct file names beside the saved page.

#include <string>
#include <string_view>

namespace orv::writer {

// "/sites/" up to and including the next "html/" becomes "/".
std::string StripSiteFolderLinks(std::string_view text);
// "/images/" becomes "/".
std::string StripImageFolderLinks(std::string_view text);
// "imageserver.asp?filename=" is removed.
std::string StripImageServerLinks(std::string_view text);
// The text between ".png" and the next double quote after a ".png?" is removed.
std::string StripImageStamps(std::string_view text);
// The four steps in order, and the eye and user-info icons replaced by "&nbsp;".
std::string RewriteForSavedPage(std::string_view page);

}  // namespace orv::writer
