#pragma once
// The all-reports run (TfrmReporter.WriteAllReports): every report of the catalogue that applies
// to the profile, written one after the other into the emptied HTML folder, with its progress and
// cancellation on the status channel, then the All Reports page and the index pages.
//
// The page writer does the writing; this walk decides what is written, in which order, and what
// the status receiver is told.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "reportserver/delivery/site_catalogue.h"
#include "reportserver/delivery/status_channel.h"

namespace orv::delivery {

// True when the catalogue entry serves a profile of this type and site type.
bool IsReportForProfile(const MenuEntry& entry, std::string_view profile_type,
                        std::string_view site_type);
// The reports that need a parameter and are not written by a run (exact names).
bool IsParameterReport(std::string_view report_name);

// What the walk asks of the page writer.
class ReportPageMaker {
 public:
  virtual ~ReportPageMaker() = default;
  // Writes one report's page (and its charts) with the entry's row counts.
  virtual Status CreateReportFile(const MenuEntry& entry) = 0;
  // The All Reports page and the index pages (frame page, toc.htm).
  virtual Status CreateAllReportsPage() = 0;
  // True when the report's page is in the HTML folder.
  virtual bool PageExists(const MenuEntry& entry) = 0;
  // Waits between looks for a page file (500 ms in a run).
  virtual void Pause() = 0;
};

struct AllReportsResult {
  int written = 0;  // pages asked for
  int missing = 0;  // of those, pages that did not appear
  bool cancelled = false;
  std::vector<std::string> failures;  // "<report>: <reason>"
};

// The walk. Status: Cancelled when the receiver stopped the run (nothing more is written), the
// All Reports page's failure, else Ok (single report failures are listed in the result).
Result<AllReportsResult> WriteAllReports(const std::vector<MenuEntry>& catalogue,
                                         std::string_view profile_type, std::string_view site_type,
                                         StatusChannel& channel, ReportPageMaker& maker);

}  // namespace orv::delivery
