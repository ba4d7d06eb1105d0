/*
 * Checks a profile name before it becomes part of a path, then creates the profile's folders below
 * Sites.
 */
#include "mergemonitor/run/site_folders.h"

#include <filesystem>
#include <system_error>

namespace orv::merge {

bool IsSafeProfileFolderName(std::string_view profile) {
  // The test for a leading dot also covers "." and "..".
  if (profile.empty() || profile.front() == '.') return false;
  for (const char c : profile) {
    // Without the cast, UTF-8 bytes could be negative chars and count as control characters.
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127) return false;
  }
  return true;
}

Status EnsureSiteFolders(const std::string& install_folder, std::string_view profile) {
  if (!IsSafeProfileFolderName(profile))
    return Status::Refused("the profile name \"" + std::string(profile) + "\" cannot name a folder");
  const std::filesystem::path site =
      std::filesystem::path(install_folder) / "Sites" / std::string(profile);
  for (const char* sub : {"Data", "HTML", "LogFiles", "UnProcessed", "Extract"}) {
    std::error_code ec;
    // Creates missing parents too and accepts existing folders; the first failure ends the loop,
    // leaving earlier folders in place.
    std::filesystem::create_directories(site / sub, ec);
    if (ec) return Status::Io("cannot create " + (site / sub).string() + ": " + ec.message(), ec.value());
  }
  return Status::Ok();
}

}  // namespace orv::merge
