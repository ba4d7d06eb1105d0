#pragma once
// The static report site of a run: the frame page, the menu page toc.htm, the body of the All
// Reports page, and the images, script and style sheets copied beside the pages from the base
// folder, so that the HTML folder opens from disk or from any web server with no broken link.
//
// Every text from the catalogue or a language table reaches these pages escaped. Support files
// are named by this program only; the logo is a bare image file name (see delivery_settings.h),
// never any other file of the server (a site is mailed and uploaded whole).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "reportserver/delivery/site_catalogue.h"

namespace orv::delivery {

namespace fs = std::filesystem;

struct SitePages {
  fs::path base_folder;
  fs::path html_folder;      // <site folder>/HTML
  std::string start_page;    // the profile's DefPage, checked ("default.htm" when unfit)
  std::string profile_type;  // "Traffic", "eCommerce Only", ...
  std::string theme;         // the profile's Theme ("base.thm" or "base")
  std::string logo_name;     // the profile's LogoName
  bool web_mode = false;     // AspMode: no search-engine logos
  std::vector<MenuEntry> catalogue;
  const SiteTexts* texts = nullptr;
};

// The profile-type filter of the menu: the entry's flag of the profile's type.
bool PassesProfileTypeFilter(const MenuEntry& entry, std::string_view profile_type);

// <folder>/<start page>: the frame set of logo, menu, picture and detail frames. The detail frame
// shows summarystatistics.htm, else the first written page of the menu; when no page was
// written, noreports.htm, written to say so.
Status WriteFrameSetPage(const SitePages& site);
// <html folder>/toc.htm: the collapsible menu of the pages that exist, grouped by heading; also
// copies the logo and the support files.
Status WriteTocPage(const SitePages& site);
// The lines of the All Reports page's body (the list of the written pages by heading).
std::vector<std::string> AllReportsBody(const SitePages& site);

// The logo and the support files copied into the HTML folder (the page writer's copy, with the
// logo name checked first); the logo's file name, "" when there is none.
std::string CopySiteFiles(const SitePages& site);

}  // namespace orv::delivery
