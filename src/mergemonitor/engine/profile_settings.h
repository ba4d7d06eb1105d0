#pragma once
// The settings of a profile row that the engine reads once per profile run.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mergemonitor/aggregators/run_context.h"
#include "mergemonitor/core/profile_table.h"
#include "mergemonitor/filters/profile_filters.h"
#include "mergemonitor/parser/line_parser.h"

namespace orv::merge {

struct ProfileSettings {
  std::string method;              // Method, trimmed
  bool interactive = false;        // SiteType "Interactive" (a site-type-1 engine)
  bool e_commerce_only = false;    // ProfilType "eCommerce Only"
  bool multi_logs = false;         // MultiLogs
  bool filter_scripts = false;     // XScripts: lines carrying script or object tags are skipped
  std::int64_t report_line = 500;  // ReportLine; 500 when 0 or below
  ParserSettings parser;
  agg::RunSettings run;
  ProfileFilterValues filters;
  std::string page_types;  // ".htm.html.asp." ...
};

// The extension lists of the lookup module that the engine and the aggregators use, each
// ".ext1.ext2." (Exttypes of DataMDM), and the spider names of the browser types.
struct ExtensionLists {
  std::string document;  // page types: a line of one of them is a page view
  std::string file;      // downloads
  std::string media;     // document, audio and video together
  std::string spiders;   // "[name]" of every spider
  // The pages whose query is kept in the URL (upper case): the click strings of the advertisement
  // list, so every ad clicked through the same page stays its own request.
  std::vector<std::string> keep_query_pages;
};

// Reads the lists from <install>/DataMDM. A list that cannot be read falls back to a built-in
// one, and the failure is returned beside it in `failure` (the caller reports it).
ExtensionLists ReadExtensionLists(const std::string& install_folder, std::string* failure);

// Reads the current row of `sites`. `data_folder` is the profile's Data folder (for the cookie
// file).
ProfileSettings ReadProfileSettings(const ProfileTable& sites,
                                    const std::filesystem::path& data_folder,
                                    const ExtensionLists& lists);

// True when `file_type` (".htm") is one of the ".ext." list `dots`, without regard to case.
bool IsTypeInList(std::string_view file_type, std::string_view dots);

}  // namespace orv::merge
