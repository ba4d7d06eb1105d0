#pragma once
// The two sides of one profile's merge: the per-profile driver (TfrmProcessBrkdown) and the
// breakdown engine (TfrmBreakdown) it owns. Each reaches the other only through these interfaces,
// so either can be tested with a stand-in for the other.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"
#include "shared/site_folders.h"

namespace orv::merge {

// What the engine asks of its driver.
class BreakdownDriver {
 public:
  virtual ~BreakdownDriver() = default;
  // Install folder with a trailing "/", the profile's name and its folders.
  virtual const std::string& InstallFolder() const = 0;
  virtual const std::string& ProfileName() const = 0;
  virtual const shared::SiteFolders& Folders() const = 0;
  // The driver's stop flag: once set, the engine ends its loops at the next check.
  virtual bool Stopped() const = 0;
  virtual void SetStopped() = 0;
  // Sends a progress message with `code` (progress_codes.h) and the text as its argument; when
  // the receiver answers "stop", the driver stops and reports code 1202. Returns the answer.
  virtual int SendProgress(std::string_view text, int code) = 0;
  // The driver's status line (code 1174), with the two numbers of a progress bar.
  virtual void ShowStatus(std::string_view text, std::int64_t done = 0, std::int64_t total = 0) = 0;
  // The driver logs failures to the day log (it always does in the merge run).
  virtual bool LogsErrors() const = 0;
  // A failure the profile's LastError must show at the end of its merge.
  virtual void ReportProfileError(std::string_view text) = 0;
};

// What the driver asks of the engine.
class BreakdownEngine {
 public:
  virtual ~BreakdownEngine() = default;
  // Per-profile settings the driver passes on before a run.
  virtual void SetAutomatic(bool automatic) = 0;
  virtual void SetQuiet(bool quiet) = 0;
  virtual void SetCountImages(bool count_images) = 0;
  virtual void ClearLineCounter() = 0;
  // Drops every sum held in memory.
  virtual void ResetAggregators() = 0;
  // Breaks one log file down from its resume position. Result: negative when the file could not
  // be read (the walk ends), 0 when nothing was read, otherwise the number of lines read (the
  // driver then saves).
  virtual std::int64_t ProcessFile(const std::string& path, int number, int count) = 0;
  // The save step: every sum and the resume positions of the files read, in one transaction.
  virtual void SaveData() = 0;
  // The end of a profile's files: "Ready" unless stopped.
  virtual void FinishProfile() = 0;
  // Saves the cookie list to Sites/<profile>/Data/Cookie.txt.
  virtual void SaveCookies() = 0;
  // Lets go of everything that refers to the open statistics tables (before they are closed):
  // sums not saved are dropped.
  virtual void ReleaseTables() = 0;
  // The resume rows, for following a rotated access log: whether the file at `path` has a row,
  // and moving the row of the file named `from` to the file named `to` (saved with the next
  // positions). Rename gives NotFound when there is no row under `from`.
  virtual bool HasResumeRow(const std::string& path) = 0;
  virtual Status RenameResumeRow(const std::string& from, const std::string& to) = 0;
};

}  // namespace orv::merge
