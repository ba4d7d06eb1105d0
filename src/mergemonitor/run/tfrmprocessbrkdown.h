#pragma once
// TfrmProcessBrkdown: the per-profile driver. For one profile it decides whether the statistics
// are rebuilt, added to or kept, empties the working folders, fetches the log files by the
// profile's log method (local folders, FTP, resumed FTP), unpacks archives and hands every log
// file to the breakdown engine, reporting its progress to a receiver.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "mergemonitor/core/breakdown_engine.h"
#include "mergemonitor/core/merge_context.h"
#include "mergemonitor/core/progress_sink.h"
#include "mergemonitor/run/driver_parts.h"

namespace orv::merge {

// What a schedule row's CHANGEDATA asks of a scheduled run (an empty one rebuilds).
inline constexpr std::string_view kChangeDataRebuild = "Rebuild database completely";
inline constexpr std::string_view kChangeDataAdd = "Add changes in log files to database";
inline constexpr std::string_view kChangeDataKeep = "Do not process log files";

class TfrmProcessBrkdown final : public BreakdownDriver {
 public:
  // How the driver gets the pieces it owns for its lifetime (made in LoadProfile).
  struct Parts {
    std::function<std::unique_ptr<BreakdownEngine>(BreakdownDriver& driver)> make_engine;
    std::function<std::unique_ptr<LogDownloader>(BreakdownDriver& driver)> make_downloader;
    std::function<std::unique_ptr<ArchiveExtractor>(BreakdownDriver& driver)> make_extractor;
    // Expands the name macros of a source entry for the profile.
    std::function<std::string(std::string_view entry, std::string_view profile)> expand_macros;
    // The profile's stored log-source password in clear (MyPassword unscrambled).
    std::function<std::string(std::string_view stored)> unscramble_password;
  };

  TfrmProcessBrkdown(MergeContext& ctx, StatisticsTables& tables, Parts parts);
  ~TfrmProcessBrkdown() override;
  TfrmProcessBrkdown(const TfrmProcessBrkdown&) = delete;
  TfrmProcessBrkdown& operator=(const TfrmProcessBrkdown&) = delete;

  // Set before LoadProfile: the profile and the receiver of the progress messages (not owned).
  void SetProfile(std::string profile) { profile_ = std::move(profile); }
  void SetReceiver(ProgressSink* receiver) { receiver_ = receiver; }
  // Seeks the profile row and creates the engine, the downloader and the extractor. NotFound when
  // the profile has no row.
  Status LoadProfile();

  // Options set by the caller before Run.
  bool scheduled = false;
  // The schedule row of a scheduled run: its CHANGEDATA (what is done with the logs) and its
  // OUTPUTTO.
  std::string schedule_change_data;
  std::string schedule_output_to;
  bool automatic = false;
  bool quiet = false;
  bool save_each_file = false;
  double last_update = 0;

  // The main step (see the algorithm in the source). `rebuild` asks for the statistics to be
  // rebuilt from the logs; a merge run passes false.
  void Run(bool rebuild);
  void SaveCookies();
  void CloseTables();
  // Keeps SchedLog.log of the install folder to its last `max_bytes` bytes.
  Status TrimSchedLog(std::int64_t max_bytes);
  // Starts the file viewer of the install folder; a missing program is reported.
  void StartFileViewer();

  // BreakdownDriver.
  const std::string& InstallFolder() const override { return ctx_.install_folder; }
  const std::string& ProfileName() const override { return profile_; }
  const shared::SiteFolders& Folders() const override { return folders_; }
  bool Stopped() const override { return stopped_; }
  void SetStopped() override { stopped_ = true; }
  int SendProgress(std::string_view text, int code) override;
  void ShowStatus(std::string_view text, std::int64_t done = 0, std::int64_t total = 0) override;
  bool LogsErrors() const override { return true; }
  void ReportProfileError(std::string_view text) override;

  // The last failure reported while the profile ran ("" when none).
  const std::string& profile_error() const { return profile_error_; }
  BreakdownEngine* engine() { return engine_.get(); }
  bool rebuild() const { return rebuild_; }
  bool add_to() const { return add_to_; }
  bool use_existing() const { return use_existing_; }

 private:
  // Finds the profile's folders on the disk (again: they may have been made or renamed since).
  Status ResolveFolders();
  void PrepareTables();
  void DownLdClick();
  bool CheckConnection(bool* dialled);
  void Download();
  void ProcessLocalFolders();
  void CollectFiles(const std::string& sources, const std::string& target, bool extract);
  void FollowRotatedAccessLog(const std::vector<std::string>& files);
  // The folder pass after a download: the kept logs join the downloaded ones, each downloaded
  // file is staged in the extract folder (unpacked, or copied with its split-log companions),
  // kept in the log folder or deleted as the log method says, and read; then the sums are saved.
  void ProcessDownloadedFiles();
  // Reads every file of the folder, in name order, and deletes each once read (not with
  // "AutoResumeFTP"); with split logs only the first.
  void ProcessFolder(const std::filesystem::path& folder);
  // A failed file step is reported as an error of the profile.
  void Report(const Status& status);
  std::string Method() const;
  std::string SourcePath(std::string_view path) const;

  MergeContext& ctx_;
  StatisticsTables& tables_;
  Parts parts_;
  std::string profile_;
  shared::SiteFolders folders_;
  ProgressSink* receiver_ = nullptr;
  std::unique_ptr<BreakdownEngine> engine_;
  std::unique_ptr<LogDownloader> downloader_;
  std::unique_ptr<ArchiveExtractor> extractor_;
  bool rebuild_ = true;
  bool add_to_ = false;
  bool use_existing_ = false;
  bool stopped_ = false;
  bool stop_reported_ = false;
  bool folder_pass_busy_ = false;  // ProcessDownloadedFiles is running
  std::string profile_error_;
};

}  // namespace orv::merge
