#pragma once
// The settings of a profile row that the engine reads once per profile run.

#include <cstdint>
#include <string>

#include "mergemonitor/aggregators/run_context.h"
#include "mergemonitor/core/profile_table.h"
#include "mergemonitor/filters/profile_filters.h"
#include "mergemonitor/parser/line_parser.h"

namespace orv::merge {

struct ProfileSettings {
  std::string method;            // Method, trimmed
  bool interactive = false;      // SiteType "Interactive" (a site-type-1 engine)
  bool e_commerce_only = false;  // ProfilType "eCommerce Only"
  bool multi_logs = false;       // MultiLogs
  bool filter_scripts = false;   // XScripts: lines carrying script or object tags are skipped
  std::int64_t report_line = 500;  // ReportLine; 500 when 0 or below
  ParserSettings parser;
  agg::RunSettings run;
  ProfileFilterValues filters;
};

// Reads the current row of `sites`. `site_folder` is Sites/<profile> (for the cookie file).
ProfileSettings ReadProfileSettings(const ProfileTable& sites, const std::string& site_folder);

// True for the file types that count as page views (documents and scripts that make a page).
bool IsPageType(std::string_view file_type);

}  // namespace orv::merge
