#pragma once
// The folder tree of a profile: <base>/Sites/<profile>/{Data,HTML,LogFiles,UnProcessed,Extract}
// and the statistics database in its Data folder. This is the one place where a profile's paths
// are made: every folder is resolved through the path helper (existing folders matched without
// case, the rest spelled as below) and stays under the base folder; a profile name that could
// leave it is refused.

#include <array>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "base/status.h"

namespace orv::shared {

inline constexpr std::string_view kSitesFolder = "Sites";
inline constexpr std::array<std::string_view, 5> kSiteSubfolders = {"Data", "HTML", "LogFiles",
                                                                    "UnProcessed", "Extract"};

// Every path of one profile, as found on the disk when it was resolved. The folders need not
// exist; a missing one is spelled as kSitesFolder and kSiteSubfolders spell it.
struct SiteFolders {
  std::filesystem::path site;         // <base>/Sites/<profile>
  std::filesystem::path data;         // the statistics tables, the cookie list
  std::filesystem::path html;         // the profile's report pages
  std::filesystem::path log_files;    // the kept log files
  std::filesystem::path unprocessed;  // fetched log files waiting for the merge
  std::filesystem::path extract;      // unpacked archives
  std::filesystem::path statistics;   // <data>/statistics.db
};

// The longest profile name: the width of the profile table's DESCRIPT field.
inline constexpr std::size_t kProfileNameWidth = 40;

// The one check of a profile name, made by every program before it writes anything under that
// name. Refused (Code::kRefused) with a message for people when the name is empty, longer than
// kProfileNameWidth, holds "/" or "\", "..", a control character or one of " < > | * ? : (which
// no folder of a Windows-made backup, no page link and no report command could carry), or
// begins with ".".
Status CheckProfileName(std::string_view profile);

// The paths of `profile` under `base`, resolved without case. Refused for a bad profile name or a
// path that leaves the base folder; Io when the disk cannot be read.
Result<SiteFolders> ResolveSiteFolders(const std::filesystem::path& base, std::string_view profile);

// Creates Sites, Sites/<profile> and its five subfolders (existing ones, in whatever case, are
// used), then copies every file of <base>/Data (the template files, when there are any) into the
// profile's Data folder: with keep_existing, files already there are left; otherwise they are
// overwritten. Result: the profile's paths; Refused as ResolveSiteFolders; Io when a folder cannot
// be made or a file cannot be copied.
Result<SiteFolders> CreateSiteFolders(const std::filesystem::path& base, std::string_view profile,
                                      bool keep_existing);

}  // namespace orv::shared
