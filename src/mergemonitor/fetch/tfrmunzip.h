#pragma once
// TfrmUnzip: unpacks a log archive (".ZIP", ".GZ", ".Z"; a gzip or compress stream may hold a tar
// archive) into Sites/<profile>/Extract before the breakdown, copies a plain file there instead,
// and packs a processed log into a zip archive. Every event is sent as one text to the receiving
// window (a LineSink here); extraction never fails to the caller: it gives the first file of the
// target folder, or "" when there is none. What went wrong stays readable in last_status().
//
// The archive is outside input (see platform/archive): entries become files by base name only,
// regular files only, inside the target folder, within a byte cap; each refused entry is sent
// with its reason and kept in refused().

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "mergemonitor/fetch/fetch_driver.h"
#include "platform/archive/archive.h"

namespace orv::merge {

class TfrmUnzip {
 public:
  // The longest text one message carries (the message block holds 256 bytes).
  static constexpr std::size_t kMaxTextBytes = 255;

  TfrmUnzip() = default;
  // The window that receives the texts (not owned; may be null: the texts are then dropped).
  void SetReceiver(LineSink* receiver) { receiver_ = receiver; }
  void SetLimits(const archive::ExtractLimits& limits) { limits_ = limits; }

  // Set by the caller before each extraction.
  std::string archive_file;
  std::string target_folder;

  // Unpacks archive_file into target_folder (or copies a file that is not ".GZ", ".ZIP" or ".Z"
  // there, overwriting). Result: the path of the first file in the target folder (files only, in
  // name order), "" when it holds none or when the archive or the folder is missing.
  std::string Extract();
  // The same with the two paths given.
  std::string Extract(const std::string& archive, const std::string& folder) {
    archive_file = archive;
    target_folder = folder;
    return Extract();
  }

  // Opens (or creates) the zip archive and adds the one file to it, replacing an entry of that
  // name. The failure is also sent as a text.
  Status AddToZip(const std::string& archive, const std::string& file);

  // Sends a text to the receiving window (cut to kMaxTextBytes).
  void SendText(std::string_view text);

  // The outcome of the last Extract: Ok, or the failure (missing archive or folder, an archive
  // that could not be read or broke off, refused entries, a copy that failed).
  const Status& last_status() const { return last_status_; }
  const std::vector<archive::RefusedEntry>& refused() const { return refused_; }

 private:
  class Events;

  std::string FirstFileOf(const std::string& folder) const;
  Status CopyInto(const std::string& file, const std::string& folder) const;

  LineSink* receiver_ = nullptr;
  archive::ExtractLimits limits_;
  Status last_status_;
  std::vector<archive::RefusedEntry> refused_;
};

}  // namespace orv::merge
