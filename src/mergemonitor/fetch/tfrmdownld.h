#pragma once
// TfrmDownLd: fetches a profile's log files from an FTP server into Sites/<profile>/UnProcessed
// before the breakdown. The per-profile driver owns one and calls DownloadLogs; progress goes to
// the driver's progress messages (1179 file name, 1194 transfer size, 1174 status with the byte
// counts), and the status and command lines go to the log list. The form of the original ran
// hidden; its hand-driven browsing is kept as calls (ConnectButtonClick, ChangeDir, ...).
//
// Outside input: remote listing names become local files by base name only, and only entries
// listed as regular files are fetched (folders, links and other kinds are passed over with a log
// line). The password is masked in every log line (see platform/net).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "mergemonitor/fetch/fetch_driver.h"
#include "platform/net/ftp_client.h"

namespace orv::merge {

// What the download of one profile is given (the driver fills it from the profile row).
struct FtpDownloadSettings {
  std::string host;          // Address
  int port = 21;             // FTPPort; 0 means 21
  std::string login;         // Login
  std::string password;      // MyPassword in clear; never logged
  std::string remote_list;   // ";"-separated entries, each a remote folder and a mask
  std::string start_folder;  // HLoginDir
  bool passive = false;      // FTPPassive
  bool use_tls = false;      // explicit FTPS (AUTH TLS)
  long connect_timeout_ms = 30000;
  long reply_timeout_s = 60;
  long low_speed_time_s = 60;  // a transfer below 1 byte/s this long is given up
};

// One line of a remote listing read for hand browsing (TfrmDownLd.ParseListLine).
struct ListLine {
  std::string name;
  bool is_folder = false;
};

class TfrmDownLd {
 public:
  // Expands the name macros of a remote-list entry for the profile (the shared macro routine);
  // without one the entries are used as they are.
  using ExpandMacros = std::function<std::string(std::string_view entry, std::string_view profile)>;

  // The driver and the log list (when given) must outlive the form.
  explicit TfrmDownLd(FetchDriver& driver, LineSink* log_list = nullptr);
  ~TfrmDownLd();
  TfrmDownLd(const TfrmDownLd&) = delete;
  TfrmDownLd& operator=(const TfrmDownLd&) = delete;

  // Remembers the install folder (for FtpHost.ini) and the profile (for the name macros). Reads
  // the last host of FtpHost.ini into host().
  void Bind(std::string install_folder, std::string profile);
  void SetExpandMacros(ExpandMacros expand) { expand_ = std::move(expand); }
  // The log list the lines go to (the engine's list when the driver gives one).
  void SetLogList(LineSink* log_list) { log_list_ = log_list; }

  // The download of one profile into `target_folder`: connect and log in, enter the start
  // folder, walk the remote list, disconnect. Returns the first failure (connection, login, a
  // folder that cannot be entered, a transfer); what was fetched before it stays. A target folder
  // that does not exist fetches nothing (NotFound).
  Status DownloadLogs(const FtpDownloadSettings& settings, const std::string& target_folder);

  // Hand-driven steps. ConnectButtonClick uses the settings given by the last DownloadLogs or
  // SetConnection; on success the host is written to FtpHost.ini.
  void SetConnection(const FtpDownloadSettings& settings);
  Status ConnectButtonClick();
  void DisconnectClick();
  void AbortButtonClick() { abort_ = true; }
  // Enters a remote folder (relative to the current one, or absolute) and lists it.
  Status ChangeDir(std::string_view folder);
  Status BackButtonClick() { return ChangeDir(".."); }

  // Reads a Unix or DOS listing line as the hand browser does: name and whether it is a folder.
  static ListLine ParseListLine(std::string_view line);

  bool connected() const { return client_ != nullptr && client_->connected(); }
  const std::string& host() const { return host_; }
  const std::string& current_dir() const { return current_dir_; }         // CurrentDirEdit
  const std::vector<net::FtpEntry>& listing() const { return listing_; }  // DirectoryListBox
  const std::string& status_text() const { return status_text_; }         // status panel
  const std::vector<std::string>& log_lines() const { return log_lines_; }
  bool aborted() const { return abort_; }
  int files_fetched() const { return files_fetched_; }
  std::uint64_t bytes_fetched() const { return bytes_fetched_; }

 private:
  class Trace;

  void AddLog(std::string_view line);
  Status DownloadList(const std::string& remote_list, const std::string& target_folder);
  Status DownloadFolder(const std::string& target_folder, const std::string& mask);
  Status FetchFile(const net::FtpEntry& entry, const std::string& local_path);
  bool OnWork(const net::FtpProgress& progress);

  FetchDriver& driver_;
  LineSink* log_list_;
  std::unique_ptr<Trace> trace_;
  ExpandMacros expand_;
  std::string install_folder_;
  std::string profile_;
  FtpDownloadSettings settings_;
  std::string host_;
  std::unique_ptr<net::FtpClient> client_;
  std::string current_dir_ = "/";
  std::string start_dir_;  // the remote folder after the start folder was entered
  std::vector<net::FtpEntry> listing_;
  std::string status_text_;
  std::vector<std::string> log_lines_;

  bool abort_ = false;
  bool busy_ = false;
  std::uint64_t expected_bytes_ = 0;
  std::uint64_t progress_max_ = 0;
  std::uint64_t last_reported_bytes_ = 0;
  std::int64_t transfer_start_ms_ = 0;
  std::int64_t last_report_ms_ = 0;
  double speed_kbps_ = 0;
  int files_fetched_ = 0;
  std::uint64_t bytes_fetched_ = 0;
};

// "0.00"-style text of a speed in KB/s ("12.34 KB/s").
std::string FormatSpeed(double kbps);

}  // namespace orv::merge
