#pragma once
// The one place where a merge run copies, moves and deletes log files and empties a profile's
// working folders. Every failure comes back as a Status (Io, with the system's message); a step
// over a whole folder goes on past a file that fails and returns the first failure. A blank or
// missing folder holds no files and is not an error.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::merge {

// The names of the regular files directly in the folder, sorted.
Result<std::vector<std::string>> SortedFileNames(const std::filesystem::path& folder);

// Deletes every file of the folder (no subfolders, no folder entries).
Status DeleteFolderFiles(const std::filesystem::path& folder);

// Deletes every file whose lower-case name contains none of "swatch", "content.", "campaign" and
// "conversion" (the kept settings files), and whose name does not begin with one of `also_keep`
// (which keeps a database's -wal and -shm companions with it).
Status DeleteFolderFilesKeepSettings(const std::filesystem::path& folder,
                                     std::initializer_list<std::string_view> also_keep = {});

// Copies `file` into `folder` under its own name. With `overwrite` a file of that name is
// replaced; without it an existing file is left as it is (Ok). "Could not copy <file> to
// <folder>: ..." on failure.
Status CopyLogFile(const std::filesystem::path& file, const std::filesystem::path& folder,
                   bool overwrite);

// Moves `file` into `folder` under its own name, replacing a file of that name. "Could not move
// <file> to <folder>: ..." on failure (the file then stays where it was).
Status MoveLogFile(const std::filesystem::path& file, const std::filesystem::path& folder);

// Deletes one file; a file that is not there is Ok.
Status RemoveLogFile(const std::filesystem::path& file);

// `folder` takes the place of `by`: `by` and everything in it is deleted, `folder` is renamed to
// `by`, and an empty `folder` is made again.
Status ReplaceFolder(const std::filesystem::path& by, const std::filesystem::path& folder);

// Creates the folder with its missing parents.
Status MakeFolder(const std::filesystem::path& folder);

}  // namespace orv::merge
