#pragma once
// The folder tree of one profile under the install folder.

#include <string>
#include <string_view>

#include "base/status.h"

namespace orv::merge {

// True when `profile` can name a folder below Sites/: not empty, no "/" or "\", not "." or "..",
// no control character, no leading ".".
bool IsSafeProfileFolderName(std::string_view profile);

// Makes sure Sites/<profile>/ and its subfolders Data, HTML, LogFiles, UnProcessed and Extract
// exist below `install_folder`, creating what is missing and keeping what is there. Refused for a
// profile name that cannot name a folder; Io with the system's message when a folder cannot be
// made.
Status EnsureSiteFolders(const std::string& install_folder, std::string_view profile);

}  // namespace orv::merge
