#pragma once
// The report runs of a page writer: writing every report of a profile, the overview page of a
// report heading, the pages written around them (no-data page, all-reports list, overview
// gallery, the support files of a saved page), and the delivery of a run. The page writer calls
// these; RunsNotBuilt answers what is not built.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"

namespace orv::writer {

class TfrmReporter;

class ReportRuns {
 public:
  virtual ~ReportRuns() = default;
  // Every report of the profile and the All Reports page.
  virtual Status WriteAllReports(TfrmReporter& writer) = 0;
  // The overview page of one report heading; its page text.
  virtual Result<std::string> WriteOverviewPage(TfrmReporter& writer, std::string_view heading,
                                                std::string_view theme,
                                                std::string_view language) = 0;
  // Sends the written pages to their output (schedule number 0: none). Report requests of a
  // page or the command line never call it; report runs do.
  virtual Status DeliverReport(TfrmReporter& writer, std::int64_t schedule_number) = 0;
  // The page of a report without data (after the report title).
  virtual void WriteNoDetailPage(TfrmReporter& writer, std::string_view key) = 0;
  // The list of all reports (body of the "All Reports" page).
  virtual void WriteAllReportsBody(TfrmReporter& writer) = 0;
  // The body of an overview page.
  virtual void WriteOverviewGallery(TfrmReporter& writer, std::string_view heading) = 0;
  // Copies the support files of a page into the site's html folder; the BODY attribute of the
  // page's background.
  virtual std::string CopyPageResources(TfrmReporter& writer) = 0;
  // Copies the profile's logo into the html folder; its file name, empty when none.
  virtual std::string CopySiteLogo(TfrmReporter& writer) = 0;
};

// The runs of a writer whose run Parts are not there: entry operations answer "not available
// yet"; the no-data page and the support files get the writer's own plain forms.
class RunsNotBuilt : public ReportRuns {
 public:
  Status WriteAllReports(TfrmReporter& writer) override;
  Result<std::string> WriteOverviewPage(TfrmReporter& writer, std::string_view heading,
                                        std::string_view theme, std::string_view language) override;
  Status DeliverReport(TfrmReporter& writer, std::int64_t schedule_number) override;
  void WriteNoDetailPage(TfrmReporter& writer, std::string_view key) override;
  void WriteAllReportsBody(TfrmReporter& writer) override;
  void WriteOverviewGallery(TfrmReporter& writer, std::string_view heading) override;
  std::string CopyPageResources(TfrmReporter& writer) override;
  std::string CopySiteLogo(TfrmReporter& writer) override;
};

}  // namespace orv::writer
