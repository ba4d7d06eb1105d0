#pragma once
// File and folder helpers: copies, sizes, the clean-up of report folders, listings, the folder
// tree removal and the day log.
//
// Folders given as std::filesystem::path are real paths that the caller has already resolved
// under the base folder (platform/paths); routines that build a path from a stored or outside
// name take the base folder and confine the result to it themselves.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/datetime/clock.h"

namespace orv::shared {

namespace fs = std::filesystem;

// Copies one file. With fail_if_exists an existing target is refused (Code::kRefused); otherwise
// it is overwritten. Io with the system's message on failure.
Status CopyOneFile(const fs::path& source, const fs::path& target, bool fail_if_exists);
// Size in bytes; Io when the file cannot be read.
Result<std::int64_t> FileSizeOf(const fs::path& file);
// Creates the folder with all missing parents; Io with the system's message on failure.
Status EnsureDirectory(const fs::path& folder);
// Writes `bytes` as the whole file: first into a file of its own beside it (named for this
// process and thread), then renamed over the target, so that a reader never sees half a file and
// two writers of the same file at once never mix or rename each other's copy. Io with the
// system's message on failure (the target is then unchanged and no partial file is left).
Status WriteFileReplacing(const fs::path& file, std::string_view bytes);
// Copies every file directly in `source` into `target`. With keep_existing, files already in the
// target are left; otherwise they are overwritten. Nothing when the source does not exist.
// Io on the first copy that fails.
Status CopyFolderFiles(const fs::path& source, const fs::path& target, bool keep_existing);

// The clean-up family. Each lists the files directly in `folder` (no subfolders) and deletes those
// that match; nothing happens when the folder is blank or missing; a file that cannot be deleted
// is left. The result is the number of files deleted.
int DeleteFolderFiles(const fs::path& folder);
// All but those whose lower-case name contains "swatch", "content.", "campaign" or "conversion".
int DeleteFolderFilesKeepSettings(const fs::path& folder);
// The command server's temporary tables: names beginning "ZA" or "ZB" (any case), extension ".DBF",
// last written more than 0.001 day before `now`.
int DeleteFilteredFiles(const fs::path& folder, std::chrono::system_clock::time_point now =
                                                    std::chrono::system_clock::now());
int DeleteHtmFiles(const fs::path& folder);  // extension ".HTM", any case
int DeletePngFiles(const fs::path& folder);  // extension ".PNG", any case
int DeleteDocFiles(const fs::path& folder);  // extension ".DOC", any case
int DeleteFilesContaining(const fs::path& folder,
                          std::string_view text);  // names that contain text

// Deletes the folder `folder` (a Windows-style path under `base`) with everything below it.
// Links are removed, never followed. Refused when the path leaves the base folder or is the base
// folder itself; Io with the system's message when an entry cannot be removed (what could be
// removed is gone). A missing folder is not an error.
Status DeleteFolderTree(const fs::path& base, std::string_view folder);

// The names of the folder's entries (files and folders), sorted without regard to case; empty
// when the folder is missing.
std::vector<std::string> ListFolderSorted(const fs::path& folder);
// The names of the files (not folders) in `folder` that match `mask` ("*" and "?", without regard
// to case, as the file dialogs matched), in folder order; empty when the folder is missing.
std::vector<std::string> ListFilesToListBox(const fs::path& folder, std::string_view mask);
// True when `name` matches the mask ("*.log", "ex??????.log"), without regard to case.
bool MatchesMask(std::string_view name, std::string_view mask) noexcept;

// Appends "<hh:mm:ssAM/PM>: <line>" to <base>/Logs/<yyyy_mm_dd>.log, creating the folder and the
// file when missing. Io when it cannot be written.
Status WriteDailyLog(const fs::path& base, std::string_view line, const dt::Clock& clock);

}  // namespace orv::shared
