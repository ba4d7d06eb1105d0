/*
 * Empties a folder of its files on a best-effort basis: both public functions pass a keep test to
 * DeleteFiles, which skips subfolders and drops every deletion error, so callers learn nothing of
 * files that stayed.
 */
#include "mergemonitor/run/folder_cleanup.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/ascii.h"

namespace orv::merge {
namespace fs = std::filesystem;
namespace {

template <typename Keep>
void DeleteFiles(const std::string& folder, Keep keep) {
  if (ascii::Trim(folder).empty()) return;
  std::error_code ec;
  // Names are gathered first and deleted afterwards, so the folder does not change while it is
  // being listed.
  std::vector<fs::path> doomed;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code type_ec;
    if (entry.is_directory(type_ec)) continue;
    if (!keep(entry.path().filename().string())) doomed.push_back(entry.path());
  }
  for (const fs::path& file : doomed) {
    std::error_code rm_ec;
    fs::remove(file, rm_ec);
  }
}

}  // namespace

void DeleteFolderFiles(const std::string& folder) {
  DeleteFiles(folder, [](const std::string&) { return false; });
}

void DeleteFolderFilesKeepSettings(const std::string& folder,
                                   std::initializer_list<std::string_view> also_keep) {
  DeleteFiles(folder, [&](const std::string& name) {
    const std::string lower = ascii::Lower(name);
    for (const char* kept : {"swatch", "content.", "campaign", "conversion"})
      if (lower.find(kept) != std::string::npos) return true;
    // A prefix match against the lowered name, so entries must be given in lower case: "stats.db"
    // keeps "Stats.db-wal" too.
    for (std::string_view kept : also_keep)
      if (lower.rfind(kept, 0) == 0) return true;  // also its -wal and -shm companions
    return false;
  });
}

}  // namespace orv::merge
