#pragma once
// The delivery of a finished report run (TfrmReporter.DeliverReport): the pages of the profile's
// HTML folder go to the output that the schedule (scheduled run) or the profile (direct run)
// names: a Word document first when the report format says so, then an e-mail of the zipped
// pages, an FTP upload, a copy into a folder, or the screen.
//
// Results are reported with the system's texts: to the day log of the base folder in a scheduled
// run, as status 1199 on the status channel in a direct run. A failed delivery is reported as a
// failure and also returned as one; the HTML folder's files are deleted only after a delivery
// that succeeded (a failed upload or mail leaves the pages for another try).
//
// On a server there is no screen: the screen output reports the start page's path and opens
// nothing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/status.h"
#include "platform/datetime/clock.h"
#include "platform/net/smtp_client.h"
#include "platform/registry/registry.h"
#include "platform/xbase/table.h"
#include "reportserver/delivery/delivery_settings.h"
#include "reportserver/delivery/site_catalogue.h"
#include "reportserver/delivery/status_channel.h"
#include "reportserver/delivery/tfrmautoftp.h"

namespace orv::delivery {

namespace fs = std::filesystem;

// What a delivery reads of its run. Tables and objects are lent; they must outlive the call.
struct DeliveryContext {
  std::string site_name;
  fs::path base_folder;
  fs::path site_folder;  // the resolved Sites/<site> folder (HTML and Extract below it)
  bool called_from_schedule = false;
  StatusChannel* channel = nullptr;  // the run's status channel (no receiver: nothing is sent)
  const dt::Clock* clock = nullptr;
  const reg::Registry* settings = nullptr;  // ExportRoots, DeliveryKey
  const xbase::Table* profile = nullptr;    // on the profile's record
  xbase::Table* schedule = nullptr;         // the schedule table (scheduled runs)
  const xbase::Table* global = nullptr;     // the one-row global table; null: defaults
  std::vector<MenuEntry> catalogue;         // for the Word document
  const SiteTexts* texts = nullptr;
  // Clears the profile record's lock (TDMASP.UnlockSite).
  std::function<void()> unlock_site;
  // The machine's connection test (the default route); tests replace it.
  std::function<bool()> internet_connected;
  // Programs: LibreOffice ("" = found on PATH) and sendmail.
  std::string office_program;
  std::string sendmail_program = "/usr/sbin/sendmail";
  // Test hooks of the network clients.
  net::FtpOptions ftp_client_options;
  bool smtp_tls_verify_peer = true;
  std::string smtp_tls_ca_file;
};

struct DeliveryOutcome {
  Status status;            // Ok: delivered (or nothing to deliver)
  std::string start_page;   // screen output: the path of the start page
  std::string result_text;  // the text reported (day log or status 1199); "" when none
};

class ReportDelivery {
 public:
  explicit ReportDelivery(DeliveryContext context);

  // Delivers the pages; schedule number 0 keeps the current schedule record of a scheduled run.
  DeliveryOutcome DeliverReport(std::int64_t schedule_number);

  // The connection check of e-mail and FTP delivery.
  bool CheckConnection(bool* dialled);
  // The day log (scheduled run) or status 1199 (direct run).
  void ReportError(std::string_view text);
  void ReportSuccess(std::string_view text);
  void Progress(std::string_view text);

  const DeliverySettings& settings() const { return settings_; }
  fs::path HtmlFolder() const;

 private:
  DeliveryOutcome Screen();
  DeliveryOutcome CopyToFolder();
  DeliveryOutcome Upload();
  DeliveryOutcome Email();
  Status MakeWordDocument();
  Status ZipPages(const fs::path& archive);
  void Unlock();

  DeliveryContext ctx_;
  DeliverySettings settings_;
  std::string last_text_;
  TfrmAutoFTP ftp_;
};

// The archive name of a day: "ov" + yymmdd + ".zip".
std::string ArchiveNameOf(dt::DateTime now);

}  // namespace orv::delivery
