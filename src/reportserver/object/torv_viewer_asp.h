#pragma once
// TOrvViewerASP: the report server object behind every report and administration request. One
// object serves one caller at a time; it owns its profile module (TDMASP) and report data module
// (TDM3) and takes its base folder from its configuration, never from a caller. A report request
// creates its own page writer and lookup module and frees them when it returns; nothing of a
// request stays in the object, so two objects serve two requests at once on two threads.
//
// Methods answer with the page or text the web page embeds; a validation failure is such a page
// (or a short text), a failure of the call itself is a Status.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/datetime/clock.h"
#include "platform/registry/registry.h"
#include "reportserver/delivery/status_channel.h"
#include "reportserver/writer/tdm3.h"
#include "reportserver/writer/tfrmreporter.h"
#include "shared/tdmasp/tdmasp.h"

namespace orv::object {

// The host's configuration: the installation folder and the registry stand-in of it. The base
// folder is the Control value DataFromPath when it is set, else the installation folder.
struct ViewerConfig {
  std::filesystem::path install_root{};
  const reg::Registry* registry = nullptr;  // may be null: no registry values (defaults)
  const dt::Clock* clock = nullptr;         // null: the system clock
  // Makes the pieces of each request's page writer (tests swap the query server or the charts);
  // null: the report tables and the chart step. Called once per writer, so no piece is shared by
  // two requests.
  std::function<writer::WriterSeams()> seams{};
  // Receives the status messages of report runs (CreateAllReports); null: none are sent.
  delivery::StatusReceiver* status_receiver = nullptr;
};

// The arguments of CreateSingleReportASP that a caller gives. The folders, the comment window
// and the schedule values are the host's and not taken from a caller.
struct SingleReportArgs {
  std::string site_name{};
  std::string report_name{};
  std::string date_start{};  // mm-dd-yyyy
  std::string date_end{};
  std::string auth_user{};
  std::string cat_list{};
  int must_have_header = 1;
  std::string language{};
  std::string file_index{};
  std::string start_at = "1";
  std::string show_count = "30";
  std::string start_at_group = "1";
  std::string show_count_group = "30";
  std::string theme{};
  std::string session_id{};
  std::string profil_type{};
  // The host's output folders (the image-page prefix of every link; the absolute site root).
  std::string output_folder{};
  std::string output_abs_folder{};
};

class TOrvViewerASP {
 public:
  // Initialize: the base folder and the data modules, with one budget of 40 failures shared by
  // the steps (500 ms after each failure). A base folder that is not a folder fails the start.
  static Result<std::unique_ptr<TOrvViewerASP>> Create(ViewerConfig config);
  ~TOrvViewerASP();
  TOrvViewerASP(const TOrvViewerASP&) = delete;
  TOrvViewerASP& operator=(const TOrvViewerASP&) = delete;

  const std::filesystem::path& base_folder() const { return base_; }

  // --- report requests ---
  Result<std::string> CreateSingleReportASP(const SingleReportArgs& args);
  // A report run of every report of the profile, delivered as the profile says.
  Result<std::string> CreateAllReports(std::string_view site_name, dt::DateTime start,
                                       dt::DateTime end, bool called_from_schedule,
                                       std::int64_t schedule_number);
  std::string CreateAllMyReports() const { return "Test"; }

  // --- shared routines ---
  // The value under "SOFTWARE\Orvanta\Version 3.0.0.0\" + section, trimmed; the default when
  // missing.
  std::string ReadSetting(std::string_view section, std::string_view name,
                          std::string_view fallback) const;
  // True when the user type is "OrvantaUser" and the profile's ReadOnly flag is set.
  bool IsReadOnlyForUser(std::string_view profile, std::string_view user_type);

  // The profile's Descript as stored, found by trimmed name without case; NotFound otherwise.
  Result<std::string> FindProfile(std::string_view site_name);

 private:
  explicit TOrvViewerASP(ViewerConfig config);
  Status Start();
  // The pieces of one request's page writer: the report tables and the chart step.
  writer::WriterSeams Seams() const;
  // Seams() with the report runs of the delivery for `profile` (overview, no-data and
  // all-reports pages; a request from a page never delivers).
  writer::WriterSeams RunSeams(const std::string& profile) const;

  ViewerConfig config_;
  dt::SystemClock system_clock_{};
  const dt::Clock* clock_ = nullptr;
  std::filesystem::path base_{};
  std::unique_ptr<shared::TDMASP> dmasp_;
  std::unique_ptr<writer::Tdm3> dm3_;
};

// mm-dd-yyyy as a whole day; Invalid for a part that is no number or a day that does not exist.
// The writer's URL parameter query of a "URL Parameter Query Phase2" request: the page and the
// parameters of CatList ("name=page,n,text,n,text,n,text") as the engine's ";"-separated items
// (keys, group, condition, then the three parameter texts). Refused, with the reason, for a
// setting that is no such line, a page or parameter the query cannot take, or a text with ";".
Result<std::string> UrlParamQuery(std::string_view cat_list);
Result<dt::DateTime> ParseRequestDate(std::string_view text);
// True for [A-Za-z0-9]{1,64}.
bool IsValidSessionId(std::string_view id);
// True when the file name is a chart image or page marker of the session: its stem ends in the
// session id, 1 to 6 digits and an optional "2".
bool IsSessionFile(std::string_view file_name, std::string_view session_id);

}  // namespace orv::object
