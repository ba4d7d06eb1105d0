/*
 * Hands out the built-in lookup lists and copies into an installation's DataMDM folder the ones it
 * does not have yet. InstallLookupLists resolves each target path, passes over a file that exists,
 * writes the others under a temporary name and renames them into place, stopping at the first
 * failure.
 */
#include "shared/lookup_lists.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/paths/paths.h"
#include "shared/lookup_lists_data.h"

namespace orv::shared {

std::span<const ShippedList> ShippedLookupLists() { return detail::kShippedLists; }

Result<std::vector<std::filesystem::path>> InstallLookupLists(const std::filesystem::path& base) {
  Result<std::filesystem::path> folder = paths::MakeFolders(base, "DataMDM");
  if (!folder.ok()) return folder.status();
  std::vector<std::filesystem::path> written;
  for (const ShippedList& list : ShippedLookupLists()) {
    Result<std::filesystem::path> target =
        paths::Resolve(base, paths::Join("DataMDM", list.file_name));
    if (!target.ok()) return target.status();
    std::error_code ec;
    if (std::filesystem::exists(*target, ec)) continue;
    std::filesystem::path temp = *target;
    // The process id keeps two processes that install at once off each other's temporary file;
    // lying beside the target, the file can be renamed without crossing file systems.
    temp += ".tmp" + std::to_string(::getpid());
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(list.content.data(), static_cast<std::streamsize>(list.content.size()));
      out.flush();
      if (!out) {
        const int err = errno;
        std::filesystem::remove(temp, ec);
        return Status::Io("The lookup list " + target->string() +
                              " cannot be written: " + std::generic_category().message(err) + ".",
                          err);
      }
    }
    std::filesystem::rename(temp, *target, ec);
    if (ec) {
      std::filesystem::remove(temp, ec);
      // Lists renamed into place before this failure stay on disk, and the next run passes over
      // them.
      return Status::Io(
          "The lookup list " + target->string() + " cannot be written: " + ec.message() + ".",
          ec.value());
    }
    written.push_back(*target);
  }
  return written;
}

}  // namespace orv::shared
