#pragma once
// Log archives: telling an archive from a plain file, unpacking one into a folder safely, and
// adding a file to a zip archive. Built on Debian's libarchive.
//
// Formats read: zip, tar, and gzip or compress (.Z) streams, either holding a tar archive or a
// single file. An archive is outside input, so extraction is confined:
//   - every entry becomes a file directly in the target folder, under its base name only (the
//     stored folders are dropped); nothing is ever written anywhere else;
//   - only regular files are written; folders are passed over; links (symbolic and hard),
//     devices, pipes and sockets are refused;
//   - names that are absolute ("/x", "C:\x", "\\host\x"), that climb out of the archive's own
//     tree (".." past the top), that have no base name, or that hold control characters are
//     refused;
//   - the bytes written are capped (ExtractLimits); the entry that would pass the cap is refused,
//     its partial file removed, and extraction stops there;
//   - each file is written under a temporary name in the target folder and renamed into place
//     when complete, so a link already in the folder is replaced, never followed, and a broken
//     entry never leaves a half-written file under its name.
// Every refused entry is reported with its reason; nothing is refused silently.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::archive {

enum class ArchiveKind : std::uint8_t { kNone, kZip, kGzip, kCompress, kTar };

// "zip", "gzip", "compress", "tar" or "none".
const char* ArchiveKindName(ArchiveKind kind) noexcept;

// The kind by the file's first bytes. kNone for a file that is none of these (or too short).
// Fails with kNotFound / kIo when the file cannot be read.
Result<ArchiveKind> DetectArchiveByContent(const std::string& path);

// The kind by the name's extension, ignoring ASCII case: ".zip"; ".gz", ".tgz"; ".z"; ".tar".
ArchiveKind ArchiveKindByExtension(std::string_view name) noexcept;

// True when the file is an archive by its content; when its content cannot be read, by its name.
bool IsArchiveFile(const std::string& path);

struct ExtractLimits {
  std::uint64_t max_total_bytes = std::uint64_t{4} << 30;  // bytes written for one archive
  std::uint32_t max_entries = 100000;                      // entries looked at
};

struct ExtractedFile {
  std::string stored_name;  // the name in the archive
  std::string path;         // target folder + "/" + base name
  std::uint64_t size_bytes = 0;
};

struct RefusedEntry {
  std::string stored_name;
  std::string reason;  // e.g. "symbolic link", "name leads outside the folder"
};

struct ExtractReport {
  std::vector<ExtractedFile> files;  // in archive order; a later entry of the same base name
                                     // replaces the file of an earlier one (both listed)
  std::vector<RefusedEntry> refused;
  std::uint64_t total_bytes = 0;
  bool stopped_at_limit = false;  // the cap or the entry limit ended the extraction
  Status error;  // a read error part way through: what was extracted before it stays
};

// Told about each entry while an archive is unpacked. Every method has a default that does
// nothing, so an observer overrides what it shows.
class ExtractObserver {
 public:
  virtual ~ExtractObserver() = default;
  // An entry is about to be read (entry_number counts from 1, over all entries).
  virtual void OnEntryBegin(std::string_view /*stored_name*/, int /*entry_number*/) {}
  // An entry was written (extracted) or refused (reason given).
  virtual void OnEntryEnd(std::string_view /*stored_name*/, bool /*extracted*/,
                          std::string_view /*reason*/) {}
  // Progress: of the current file and of the whole archive, in percent (0..100).
  virtual void OnProgress(int /*file_percent*/, int /*archive_percent*/) {}
};

// Unpacks an archive into an existing folder, as described at the top of this file. A stream of
// gzip or compress data that holds no tar archive gives one file named after the archive without
// its ".gz" / ".z" extension (".tgz" gives ".tar").
// Fails (nothing written) with kNotFound when the archive or the folder is missing, kInvalid when
// the file is not an archive of a kind read here, kIo when it cannot be opened. A failure part
// way through comes back in ExtractReport::error, beside what was extracted before it.
Result<ExtractReport> ExtractArchive(const std::string& archive_path,
                                     const std::string& target_folder,
                                     const ExtractLimits& limits = {},
                                     ExtractObserver* observer = nullptr);

// Adds one file to a zip archive under its base name, creating the archive when it is missing
// and replacing an entry of the same name. Files whose extension marks them as already packed
// (".zip", ".gz", ".rar", ...) are stored, the others deflated. The archive is rewritten under a
// temporary name and renamed into place, so a failure leaves the old archive as it was.
// Fails with kNotFound (file missing), kInvalid (the existing archive is not a zip), kIo.
Status AddFileToZip(const std::string& zip_path, const std::string& file_path);

}  // namespace orv::archive
