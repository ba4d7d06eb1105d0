#include "shared/site_folders.h"

#include <string>

#include "platform/paths/paths.h"
#include "shared/file_helpers.h"
#include "shared/statistics/statistics_catalogue.h"

namespace orv::shared {

namespace {

std::string SiteRelative(std::string_view profile, std::string_view sub = "") {
  return paths::Join(paths::Join(kSitesFolder, profile), sub);
}

}  // namespace

Status CheckProfileName(std::string_view profile) {
  ORV_RETURN_IF_ERROR(paths::CheckComponentName(profile, "profile name"));
  auto refuse = [&](const std::string& why) {
    return Status::Refused("The profile name \"" + std::string(profile) +
                           "\" cannot be used: " + why + ".");
  };
  if (profile.size() > kProfileNameWidth)
    return refuse("it is longer than " + std::to_string(kProfileNameWidth) + " characters");
  if (const std::size_t at = profile.find_first_of("\"<>|*?:"); at != std::string_view::npos)
    return refuse("it holds the character " + std::string(1, profile[at]));
  return Status::Ok();
}

Result<SiteFolders> ResolveSiteFolders(const std::filesystem::path& base,
                                       std::string_view profile) {
  ORV_RETURN_IF_ERROR(CheckProfileName(profile));
  SiteFolders folders;
  struct Slot {
    std::string_view sub;
    std::filesystem::path SiteFolders::*path;
  };
  static constexpr Slot kSlots[] = {
      {"", &SiteFolders::site},
      {kSiteSubfolders[0], &SiteFolders::data},
      {kSiteSubfolders[1], &SiteFolders::html},
      {kSiteSubfolders[2], &SiteFolders::log_files},
      {kSiteSubfolders[3], &SiteFolders::unprocessed},
      {kSiteSubfolders[4], &SiteFolders::extract},
  };
  for (const Slot& slot : kSlots) {
    auto resolved = paths::Resolve(base, SiteRelative(profile, slot.sub));
    if (!resolved.ok()) return resolved.status();
    folders.*slot.path = std::move(*resolved);
  }
  auto statistics =
      paths::Resolve(base, paths::Join(SiteRelative(profile, kSiteSubfolders[0]), kStatisticsFile));
  if (!statistics.ok()) return statistics.status();
  folders.statistics = std::move(*statistics);
  return folders;
}

Result<SiteFolders> CreateSiteFolders(const std::filesystem::path& base, std::string_view profile,
                                      bool keep_existing) {
  ORV_RETURN_IF_ERROR(CheckProfileName(profile));
  for (std::string_view sub : kSiteSubfolders) {
    auto made = paths::MakeFolders(base, SiteRelative(profile, sub));
    if (!made.ok()) return made.status();
  }
  auto folders = ResolveSiteFolders(base, profile);
  if (!folders.ok()) return folders.status();
  auto templates = paths::Resolve(base, "Data");
  if (!templates.ok()) return templates.status();
  ORV_RETURN_IF_ERROR(CopyFolderFiles(*templates, folders->data, keep_existing));
  return folders;
}

}  // namespace orv::shared
