#include "shared/site_folders.h"

#include "platform/paths/paths.h"
#include "shared/file_helpers.h"

namespace orv::shared {

Status CheckProfileName(std::string_view profile) {
  return paths::CheckComponentName(profile, "profile name");
}

Result<std::filesystem::path> SiteFolder(const std::filesystem::path& base,
                                         std::string_view profile, std::string_view sub) {
  ORV_RETURN_IF_ERROR(CheckProfileName(profile));
  std::string rel = paths::Join(paths::Join(kSitesFolder, profile), sub);
  return paths::Resolve(base, rel);
}

Status CreateSiteFolders(const std::filesystem::path& base, std::string_view profile,
                         bool keep_existing) {
  ORV_RETURN_IF_ERROR(CheckProfileName(profile));
  const std::string site = paths::Join(kSitesFolder, profile);
  for (std::string_view sub : kSiteSubfolders) {
    auto made = paths::MakeFolders(base, paths::Join(site, sub));
    if (!made.ok()) return made.status();
  }
  auto templates = paths::Resolve(base, "Data");
  if (!templates.ok()) return templates.status();
  auto data = paths::Resolve(base, paths::Join(site, "Data"));
  if (!data.ok()) return data.status();
  return CopyFolderFiles(*templates, *data, keep_existing);
}

}  // namespace orv::shared
