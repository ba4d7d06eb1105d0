#pragma once
// The pieces the per-profile driver hands work to, each behind a small interface: the
// statistics table set of the profile, the FTP download of its logs and the archive extractor.

#include <string>
#include <string_view>

#include "base/status.h"

namespace orv::merge {

class ProgressSink;

// The statistics tables of one profile (Sites/<profile>/Data).
class StatisticsTables {
 public:
  virtual ~StatisticsTables() = default;
  // Opens the whole set in `data_folder`. A failure leaves every table closed.
  virtual Status OpenAll(const std::string& data_folder) = 0;
  virtual bool IsOpen() const = 0;
  // Empties every table of the set (a rebuild). A table that cannot be emptied is returned with
  // its name; the rebuild must then stop.
  virtual Status EmptyAll() = 0;
  virtual void CloseAll() = 0;
};

// What the download is given for one profile.
struct DownloadRequest {
  std::string host;
  std::string login;
  int port = 21;
  std::string target_folder;   // Sites/<profile>/UnProcessed
  std::string remote_list;     // ";"-separated folder/mask entries
  std::string start_folder;    // HLoginDir
  std::string password;        // never logged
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

class ArchiveExtractor {
 public:
  virtual ~ArchiveExtractor() = default;
  // Unpacks `archive` (zip, gzip, tar, compress) into `target_folder`, entries by base name
  // only, regular files only, within the size cap. Result: the path of the first file
  // extracted ("" when the archive held none); a refused entry or a broken archive is returned
  // as a failure after what could be extracted safely.
  virtual Result<std::string> Extract(const std::string& archive, const std::string& target_folder) = 0;
};

}  // namespace orv::merge
