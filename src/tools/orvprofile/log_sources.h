#pragma once
// The log sources of a profile (its LOGINDIR) as orvprofile checks them before it stores them:
// each entry a folder and a file mask, a folder alone meaning every file in it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::tools {

struct LogSource {
  std::string entry;  // as stored: a folder alone gets "/*"
  std::filesystem::path folder;
  std::string mask;
  std::size_t matching_files = 0;  // files of the folder the mask matches now
};

// True for the log methods that read local folders ("File", empty, or any method that is not an
// FTP, ODBC, HTTP or log-collection-service method).
bool ReadsLocalFolders(std::string_view method);

// Checks the local LOGINDIR `login_dir` (entries separated by ";" or line breaks; a relative
// folder is read from `base`): every folder must exist. A URL entry is kept as given and not
// counted. NotFound "the log folder <folder> does not exist" for the first missing one.
Result<std::vector<LogSource>> CheckLogSources(std::string_view login_dir,
                                               const std::filesystem::path& base);

// The stored LOGINDIR of checked sources: the entries joined by ";".
std::string JoinLogSources(const std::vector<LogSource>& sources);

}  // namespace orv::tools
