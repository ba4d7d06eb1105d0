#pragma once
// The request a page writer serves, and the flags of the page it is writing.
//
// WriterRequest is filled by its caller (the report server object or a report run) before the
// first entry operation; the folders are the host's own, never a caller's text. PageFlags are the
// writer's run state of one page.

#include <cstdint>
#include <string>

#include "platform/datetime/datetime.h"
#include "reportserver/data/sql_fragment.h"

namespace orv::writer {

struct WriterRequest {
  std::string base_folder{};        // installation base folder
  std::string output_folder{};      // prefix of every image, style-sheet and support-file link
  std::string output_abs_folder{};  // replaces base_folder when the site folder is formed
  std::string site_name{};          // the profile's Descript
  std::string auth_user{};
  std::string url_param_query{};  // settings of the "URL Parameter Query Phase2" report
  dt::DateTime start_date = 0;
  dt::DateTime end_date = 0;
  bool called_from_schedule = false;
  std::int64_t start_at = 1;
  std::int64_t show_count = 30;
  std::int64_t start_at_group = 1;
  std::int64_t show_count_group = 30;
  int must_have_header = 1;  // 1: pages get the HTML head and the BODY tag
  bool asp_mode = false;     // chart images through the image page, support images in ./images/
  std::string file_index{};  // the drill-down item, every "'" removed
  // The user name, client address or category that a page of one user's, client's or
  // category's requests shows (the item the list page linked to); bound, never command text.
  std::string chosen_item{};
  std::string drill_key{};
  report::SqlFragment drill_filter{};  // condition the report query appends, values bound
  bool has_drill = false;
  bool drill_is_file = false;  // drill_key is a file's MyIndex
  bool overview_mode = false;
  bool overview_images = false;
  std::string session_stamp{};  // session id + random number; empty in report runs
  bool trend_wanted = true;
  bool show_trend = false;
  bool no_trend_links = false;
};

// The state of the page being written (reset per page by the page assembly).
struct PageFlags {
  bool page_open = false;
  bool rewrite = false;
  bool query_ok = true;
  bool single_report = false;
  bool data_done = false;
  bool frame_bottom = false;
  // Frames opened on the page (WriteStartTable) and not closed yet (WriteEndTable).
  int open_frames = 0;
  bool sortable = false;
  bool all_reports_written = false;
  int image_width = 0;
  int graph_height = 0;
  std::string last_report_key{};
};

}  // namespace orv::writer
