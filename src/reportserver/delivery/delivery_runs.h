#pragma once
// DeliveryRuns: the report runs of a page writer (its ReportRuns seam) — the all-reports run with
// its status messages, the overview pages with their gallery, the no-data page, the static site's
// index pages and All Reports body, the checked logo, and the delivery of the finished run. The
// support files of a page keep the writer's own copy.

#include <string>
#include <vector>

#include "platform/instance/instance_lock.h"
#include "platform/registry/registry.h"
#include "reportserver/delivery/report_delivery.h"
#include "reportserver/delivery/site_catalogue.h"
#include "reportserver/delivery/status_channel.h"
#include "reportserver/writer/report_runs.h"

namespace orv::delivery {

struct RunOptions {
  StatusReceiver* receiver = nullptr;       // the caller's status receiver; null: none
  const reg::Registry* settings = nullptr;  // ExportRoots, DeliveryKey
  std::vector<MenuEntry> catalogue;         // the report menu (DefaultReportMenu when empty)
  // Test hooks of the delivery.
  std::function<bool()> internet_connected;
  std::string office_program;
  net::FtpOptions ftp_client_options;
};

// One report run of a profile at a time: the run holds <site folder>/run.lock from its first
// page to the end of its delivery; a second run of the same profile is refused (Busy), never
// left to overwrite the pages or the archive of the first.
Result<instance::InstanceLock> LockReportRun(const std::filesystem::path& site_folder,
                                             std::string_view site_name);

class DeliveryRuns final : public writer::RunsNotBuilt {
 public:
  DeliveryRuns(std::string site_name, RunOptions options);

  Status WriteAllReports(writer::TfrmReporter& writer) override;
  Result<std::string> WriteOverviewPage(writer::TfrmReporter& writer, std::string_view name,
                                        std::string_view theme, std::string_view language) override;
  void WriteOverviewGallery(writer::TfrmReporter& writer, std::string_view name) override;
  void WriteNoDetailPage(writer::TfrmReporter& writer, std::string_view key) override;
  Status DeliverReport(writer::TfrmReporter& writer, std::int64_t schedule_number) override;
  void WriteAllReportsBody(writer::TfrmReporter& writer) override;
  std::string CopySiteLogo(writer::TfrmReporter& writer) override;

  StatusChannel& channel() { return channel_; }
  // The outcome of the last delivery (the start page of a screen output).
  const DeliveryOutcome& outcome() const { return outcome_; }

 private:
  RunOptions options_;
  StatusChannel channel_;
  DeliveryOutcome outcome_;
  instance::InstanceLock run_lock_;
};

}  // namespace orv::delivery
