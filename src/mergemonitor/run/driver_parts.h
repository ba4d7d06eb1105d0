#pragma once
// The pieces the per-profile driver hands work to, each behind a small interface: the FTP
// download of its logs and the archive extractor.

#include <string>
#include <string_view>

#include "base/status.h"
#include "mergemonitor/core/archive_extractor.h"
#include "mergemonitor/core/statistics_tables.h"

namespace orv::merge {

class ProgressSink;

// What the download is given for one profile.
struct DownloadRequest {
  std::string host;
  std::string login;
  int port = 21;
  std::string target_folder;  // Sites/<profile>/UnProcessed
  std::string remote_list;    // ";"-separated folder/mask entries
  std::string start_folder;   // HLoginDir
  std::string password;       // never logged
  bool passive = false;
};

class LogDownloader {
 public:
  virtual ~LogDownloader() = default;
  // Fetches the profile's new log files into the target folder, reporting through the driver's
  // progress messages. A failure (connection, login, listing, transfer) is returned with a
  // message that never holds the password; what was fetched before it stays.
  virtual Status DownloadLogs(const DownloadRequest& request) = 0;
};

}  // namespace orv::merge
