/*
 * Lists, copies, moves and deletes log files through the non-throwing filesystem calls and turns
 * each error code into an Io status naming the paths involved. The two folder-emptying functions
 * share DeleteFiles, which works from SortedFileNames and removes through RemoveLogFile, so files
 * go in name order.
 */
#include "mergemonitor/run/log_file_moves.h"

#include <algorithm>
#include <system_error>

#include "base/ascii.h"

namespace orv::merge {
namespace fs = std::filesystem;
namespace {

Status Failed(std::string text, const std::error_code& ec) {
  return Status::Io(std::move(text) + ": " + ec.message(), ec.value());
}

// The files of the folder that `doomed` picks are deleted; the first failure is returned.
template <typename Doomed>
Status DeleteFiles(const fs::path& folder, Doomed doomed) {
  auto names = SortedFileNames(folder);
  if (!names.ok()) return names.status();
  Status first;
  for (const std::string& name : *names) {
    if (!doomed(name)) continue;
    Status removed = RemoveLogFile(folder / name);
    // Later failures are dropped, but the loop goes on, so one locked file does not keep the rest
    // from being deleted.
    if (!removed.ok() && first.ok()) first = std::move(removed);
  }
  return first;
}

}  // namespace

Result<std::vector<std::string>> SortedFileNames(const fs::path& folder) {
  std::vector<std::string> names;
  if (ascii::Trim(folder.string()).empty()) return names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // These two errors count as an empty folder; any other, such as denied access, must be reported
  // or the folder would pass for one without logs.
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return names;
  if (ec) return Failed("Could not read the folder " + folder.string(), ec);
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    // Kept apart from ec, so an entry whose type cannot be read is left out without failing the
    // whole listing.
    std::error_code type_ec;
    if (it->is_regular_file(type_ec)) names.push_back(it->path().filename().string());
  }
  // A failed increment turns the iterator into the end iterator, so the loop ends as if complete;
  // only this check tells a broken listing from a full one.
  if (ec) return Failed("Could not read the folder " + folder.string(), ec);
  std::sort(names.begin(), names.end());
  return names;
}

Status DeleteFolderFiles(const fs::path& folder) {
  return DeleteFiles(folder, [](const std::string&) { return true; });
}

Status DeleteFolderFilesKeepSettings(const fs::path& folder,
                                     std::initializer_list<std::string_view> also_keep) {
  return DeleteFiles(folder, [&](const std::string& name) {
    const std::string lower = ascii::Lower(name);
    for (const char* kept : {"swatch", "content.", "campaign", "conversion"})
      if (lower.find(kept) != std::string::npos) return false;
    for (std::string_view kept : also_keep)
      if (lower.rfind(kept, 0) == 0) return false;
    return true;
  });
}

Status CopyLogFile(const fs::path& file, const fs::path& folder, bool overwrite) {
  const fs::path target = folder / file.filename();
  std::error_code ec;
  if (!overwrite && fs::exists(target, ec)) return Status::Ok();
  // Still set here if the existence test itself failed; the copy is then not tried and that error
  // is reported.
  if (!ec) {
    fs::copy_file(file, target,
                  overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec);
  }
  if (ec) return Failed("Could not copy " + file.string() + " to " + folder.string(), ec);
  return Status::Ok();
}

Status MoveLogFile(const fs::path& file, const fs::path& folder) {
  const fs::path target = folder / file.filename();
  std::error_code ec;
  // Removing a target that does not exist sets no error. If an existing one cannot be removed, the
  // rename is skipped and the source stays in place.
  fs::remove(target, ec);
  if (!ec) fs::rename(file, target, ec);
  if (ec) return Failed("Could not move " + file.string() + " to " + folder.string(), ec);
  return Status::Ok();
}

Status RemoveLogFile(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  if (ec) return Failed("Could not delete " + file.string(), ec);
  return Status::Ok();
}

Status ReplaceFolder(const fs::path& by, const fs::path& folder) {
  std::error_code ec;
  // The old folder must go first, since a rename does not replace a directory that still has
  // content.
  fs::remove_all(by, ec);
  if (ec) return Failed("Could not delete " + by.string(), ec);
  fs::rename(folder, by, ec);
  if (ec) return Failed("Could not move " + folder.string() + " to " + by.string(), ec);
  return MakeFolder(folder);
}

Status MakeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Failed("Could not create the folder " + folder.string(), ec);
  return Status::Ok();
}

}  // namespace orv::merge
