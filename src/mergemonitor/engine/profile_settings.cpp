/*
 * Turns stored lookup tables and a profile's fields into the plain settings structures that a
 * merge run works from. The extension lists come first, because the profile reader copies the
 * download, document, media, spider and kept-query lists out of them into the parser and run
 * settings. Reading the lists has fallbacks for some failed lookups, so it returns a usable result
 * and reports trouble through an optional message. The list test is a separate helper that relies
 * on the dotted form of those lists.
 */
#include "mergemonitor/engine/profile_settings.h"

#include "base/ascii.h"
#include "mergemonitor/status/status_values.h"
#include "shared/tmdm.h"

namespace orv::merge {
namespace {

std::string Trimmed(const ProfileTable& sites, std::string_view field) {
  return std::string(ascii::Trim(sites.GetString(field)));
}

}  // namespace

// Returns lists even when lookups fail. `failure` may be null; otherwise it receives a message
// only while it is empty, so the first failure reported is the one kept and a caller should pass
// in an empty string.
ExtensionLists ReadExtensionLists(const std::string& install_folder, std::string* failure) {
  ExtensionLists lists;
  shared::TMDM lookups(install_folder);
  auto take = [&](std::string_view type, std::string* out) {
    auto dots = lookups.GetExtensionDots(type);
    if (dots.ok()) {
      *out = std::move(*dots);
    } else if (failure != nullptr && failure->empty()) {
      *failure = dots.status().message();
    }
  };
  take("document", &lists.document);
  take("file", &lists.file);
  std::string audio, video;
  take("audio", &audio);
  take("video", &video);
  // These defaults cover a failed lookup as well as an empty one, and must be set before the media
  // list is joined from the document list. Audio and video have no default and then add nothing.
  if (lists.document.empty()) lists.document = ".htm.html.shtml.asp.aspx.php.jsp.cfm.cgi.pl.";
  if (lists.file.empty()) lists.file = ".exe.zip.gz.tgz.tar.rar.7z.msi.dmg.iso.pdf.";
  lists.media = lists.document + audio + video;
  if (auto spiders = lookups.GetSpiderNames(); spiders.ok()) lists.spiders = std::move(*spiders);
  if (const Status ads = lookups.LoadAdViewTable(); ads.ok()) {
    const shared::MemTable& t = lookups.TableAdView();
    const int click = t.FieldIndex("ClickString");
    // A negative field index ends the loop before the first row, so no cell is read from a column
    // that was not found.
    for (std::size_t row = 0; click >= 0 && row < t.RecordCount(); ++row) {
      const std::string_view page = t.Trimmed(row, click);
      if (!page.empty()) lists.keep_query_pages.push_back(ascii::Upper(page));
    }
  } else if (failure != nullptr && failure->empty()) {
    *failure = ads.message();
  }
  return lists;
}

// The leading dot in `file_type` matters: "tml" would match the tail of ".html.", while ".tml"
// does not.
bool IsTypeInList(std::string_view file_type, std::string_view dots) {
  // ".htm" is in ".htm.html." when ".htm." occurs in it (the list's own form of the test).
  if (file_type.empty() || file_type.size() + 1 > dots.size()) return false;
  // The bound keeps the index of the closing dot inside `dots`. With ".htm.html.", ".htm" matches
  // at 0 and finds the dot at 4; ".ht" also matches at 0 but finds "m" at 3, so it is refused.
  for (std::size_t at = 0; at + file_type.size() < dots.size(); ++at) {
    if (ascii::EqualsIgnoreCase(dots.substr(at, file_type.size()), file_type) &&
        dots[at + file_type.size()] == '.')
      return true;
  }
  return false;
}

ProfileSettings ReadProfileSettings(const ProfileTable& sites,
                                    const std::filesystem::path& data_folder,
                                    const ExtensionLists& lists) {
  ProfileSettings s;
  s.method = Trimmed(sites, "Method");
  s.interactive = ascii::EqualsIgnoreCase(Trimmed(sites, "SiteType"), "Interactive");
  const std::string profile_type = Trimmed(sites, "ProfilType");
  s.e_commerce_only = ascii::EqualsIgnoreCase(profile_type, "eCommerce Only");
  s.multi_logs = sites.GetLogical("MultiLogs");
  s.filter_scripts = sites.GetLogical("XScripts");
  s.report_line =
      status::ProgressInterval(static_cast<std::int64_t>(sites.GetNumber("ReportLine")));

  ParserSettings& p = s.parser;
  p.time_zone_hours = static_cast<int>(sites.GetNumber("TimeZone"));
  p.date_format = Trimmed(sites, "DateFormat");
  if (p.date_format.empty()) p.date_format = "Auto-detect";
  p.log_fil_flds = Trimmed(sites, "LogFilFlds");
  p.def_page = Trimmed(sites, "DefPage");
  p.keep_all_queries = sites.GetLogical("AspSepar");
  p.uses_cookies = sites.GetLogical("XUseCookie");
  p.unique_date_times = s.interactive;
  p.download_extensions = lists.file;
  p.keep_query_pages = lists.keep_query_pages;
  s.page_types = lists.document;
  p.cookie_file = (data_folder / "Cookie.txt").string();

  agg::RunSettings& r = s.run;
  r.interactive = s.interactive;
  // Any other type, including an empty one or "eCommerce Only", gives 1.
  r.profile_kind = ascii::EqualsIgnoreCase(profile_type, "Proxy")   ? 2
                   : ascii::EqualsIgnoreCase(profile_type, "Media") ? 3
                                                                    : 1;
  r.spider_names = lists.spiders;
  r.document_media_exts = lists.media;  // as RunSettings::TakeLookupLists joins them

  ProfileFilterValues& f = s.filters;
  // Unlike the fields read through Trimmed, the filter texts are passed on just as GetString
  // returns them.
  f.InclFile = sites.GetString("InclFile");
  f.InclIP = sites.GetString("InclIP");
  f.InclDomain = sites.GetString("InclDomain");
  f.InclSIP = sites.GetString("InclSIP");
  f.InclSPort = sites.GetString("InclSPort");
  f.InclRef = sites.GetString("InclRef");
  f.InclAuthUs = sites.GetString("InclAuthUs");
  f.InclKeyw = sites.GetString("InclKeyw");
  f.ExclFile = sites.GetString("ExclFile");
  f.ExclIP = sites.GetString("ExclIP");
  f.ExclDomain = sites.GetString("ExclDomain");
  f.ExclSIP = sites.GetString("ExclSIP");
  f.ExclSPort = sites.GetString("ExclSPort");
  f.ExclRef = sites.GetString("ExclRef");
  f.ExclAuthUs = sites.GetString("ExclAuthUs");
  f.ExclKeyw = sites.GetString("ExclKeyw");
  return s;
}

}  // namespace orv::merge
