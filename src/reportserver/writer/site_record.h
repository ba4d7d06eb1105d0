#pragma once
// The profile record a page is written for: the fields of the profile table (sSite) that the
// page writer reads, taken from the current record of the profile query.

#include <string>

#include "base/status.h"
#include "platform/datetime/datetime.h"
#include "platform/xbase/table.h"

namespace orv::writer {

struct SiteRecord {
  std::string descript{};
  std::string site_desc{};
  std::string profil_type{};
  std::string site_type{};
  std::string theme{};
  std::string language{};
  std::string incl_file{}, incl_ip{}, incl_ref{};
  std::string excl_file{}, excl_ip{}, excl_ref{};
  std::string image_type = "png";
  std::string show_logo{};
  std::string logo_name{};
  std::string graph_panel{};
  std::string rep_format{};
  std::string rep_on_gen{};
  std::string output_to{};
  std::string website_url{};
  bool incl_images = false;
  bool show_on_rep = false;
  bool ref_avail = true;  // the logs carry referrers
  bool show_hits = true, show_page_vw = true, show_client = true, show_bandw = true;
  dt::DateTime first_date = 0;
  dt::DateTime last_date = 0;
  int time_zone = 0;
};

// The fields of the table's current record (trimmed texts; a field the table lacks keeps its
// default).
SiteRecord ReadSiteRecord(const xbase::Table& site);

}  // namespace orv::writer
