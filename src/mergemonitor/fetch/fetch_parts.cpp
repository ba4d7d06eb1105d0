/*
 * Wraps the FTP download form and the unzip form as a LogDownloader and an ArchiveExtractor, so
 * that callers hold only those interfaces. The download form reaches the driver's progress
 * messages, status line and stop flag through a thin adapter, while the extractor calls the driver
 * itself, to report an archive that came out in part. The driver is held by reference throughout
 * and must outlive the objects made here.
 */
#include "mergemonitor/fetch/fetch_parts.h"

#include <utility>

#include "mergemonitor/fetch/tfrmunzip.h"

namespace orv::merge {
namespace {

// The driver as the fetch steps see it.
class DriverAdapter final : public FetchDriver {
 public:
  explicit DriverAdapter(BreakdownDriver& driver) : driver_(driver) {}
  int SendProgress(std::string_view text, int code) override {
    return driver_.SendProgress(text, code);
  }
  void ShowStatus(std::string_view text, std::int64_t done, std::int64_t total) override {
    driver_.ShowStatus(text, done, total);
  }
  bool Stopped() const override { return driver_.Stopped(); }

 private:
  BreakdownDriver& driver_;
};

class FtpLogDownloader final : public LogDownloader {
 public:
  FtpLogDownloader(BreakdownDriver& driver, TfrmDownLd::ExpandMacros expand, LineSink* log_list)
      : driver_(driver), adapter_(driver), form_(adapter_, log_list) {
    form_.SetExpandMacros(std::move(expand));
  }

  Status DownloadLogs(const DownloadRequest& request) override {
    // Folder and profile name are asked of the driver at each download, not kept from
    // construction, so a change of profile between two calls is followed.
    form_.Bind(driver_.InstallFolder(), driver_.ProfileName());
    FtpDownloadSettings settings;
    settings.host = request.host;
    settings.port = request.port;
    settings.login = request.login;
    settings.password = request.password;
    settings.remote_list = request.remote_list;
    settings.start_folder = request.start_folder;
    settings.passive = request.passive;
    return form_.DownloadLogs(settings, request.target_folder);
  }

 private:
  BreakdownDriver& driver_;
  // Must stay declared before form_: members are built in this order, and the form's constructor
  // is handed a reference to the adapter.
  DriverAdapter adapter_;
  TfrmDownLd form_;
};

class LogArchiveExtractor final : public ArchiveExtractor {
 public:
  LogArchiveExtractor(BreakdownDriver& driver, const archive::ExtractLimits& limits,
                      LineSink* texts)
      : driver_(driver) {
    form_.SetLimits(limits);
    form_.SetReceiver(texts);
  }

  Result<std::string> Extract(const std::string& archive,
                              const std::string& target_folder) override {
    std::string first = form_.Extract(archive, target_folder);
    const Status& outcome = form_.last_status();
    if (outcome.ok()) return first;
    // An error with an empty result goes back as the error. An error with a name, say "a.log", is
    // reported to the driver and the name returned as a success, so the caller cannot tell from
    // the result that files are lacking.
    if (first.empty()) return outcome;
    driver_.ReportProfileError("Could not extract all of " + archive + ": " + outcome.message());
    return first;
  }

 private:
  BreakdownDriver& driver_;
  TfrmUnzip form_;
};

}  // namespace

std::unique_ptr<LogDownloader> MakeFtpLogDownloader(BreakdownDriver& driver,
                                                    TfrmDownLd::ExpandMacros expand,
                                                    LineSink* log_list) {
  return std::make_unique<FtpLogDownloader>(driver, std::move(expand), log_list);
}

std::unique_ptr<ArchiveExtractor> MakeLogArchiveExtractor(BreakdownDriver& driver,
                                                          const archive::ExtractLimits& limits,
                                                          LineSink* texts) {
  return std::make_unique<LogArchiveExtractor>(driver, limits, texts);
}

}  // namespace orv::merge
