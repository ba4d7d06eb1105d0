#pragma once
// The folder tree of a profile: <base>/Sites/<profile>/{Data,HTML,LogFiles,UnProcessed,Extract}.
// Every path is built through the path helper (existing folders matched without case) and stays
// under the base folder; a profile name that could leave it is refused.

#include <array>
#include <filesystem>
#include <string_view>

#include "base/status.h"

namespace orv::shared {

inline constexpr std::string_view kSitesFolder = "Sites";
inline constexpr std::array<std::string_view, 5> kSiteSubfolders = {"Data", "HTML", "LogFiles",
                                                                    "UnProcessed", "Extract"};

// Refused (Code::kRefused) with a message for people when the profile name is empty, holds "/" or
// "\", "..", a control character, or begins with ".".
Status CheckProfileName(std::string_view profile);

// <base>/Sites/<profile>[/<sub>], resolved without case; the folders need not exist.
// Refused for a bad profile name or a path that leaves the base folder.
Result<std::filesystem::path> SiteFolder(const std::filesystem::path& base,
                                         std::string_view profile, std::string_view sub = "");

// Creates Sites, Sites/<profile> and its five subfolders, then copies every file of <base>/Data
// (the template files, when there are any) into the profile's Data folder: with keep_existing,
// files already there are left; otherwise they are overwritten. Refused as SiteFolder; Io when a
// folder cannot be made or a file cannot be copied.
Status CreateSiteFolders(const std::filesystem::path& base, std::string_view profile,
                         bool keep_existing);

}  // namespace orv::shared
