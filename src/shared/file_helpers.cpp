#include "shared/file_helpers.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

#include "base/ascii.h"
#include "platform/datetime/format.h"
#include "platform/paths/paths.h"

namespace orv::shared {
namespace {

Status IoError(std::string_view what, const fs::path& p, const std::error_code& ec) {
  return Status::Io(std::string(what) + " " + p.string() + ": " + ec.message(), ec.value());
}

// Files directly in the folder (links to files included; the link itself is what gets deleted).
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return out;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    const fs::file_status st = it->symlink_status(sec);
    if (sec) continue;
    if (fs::is_regular_file(st) || (fs::is_symlink(st) && !fs::is_directory(it->path(), sec)))
      out.push_back(it->path());
  }
  return out;
}

// A trailing "\" or "/" of a folder given as text is dropped (the path type does that itself).
template <typename Pred>
int DeleteMatching(const fs::path& folder, Pred pred) {
  int deleted = 0;
  for (const fs::path& p : FilesIn(folder)) {
    if (!pred(p)) continue;
    std::error_code ec;
    if (fs::remove(p, ec)) ++deleted;  // a file that cannot be deleted is left
  }
  return deleted;
}

bool HasExtension(const fs::path& p, std::string_view ext) {
  return ascii::EqualsIgnoreCase(p.extension().string(), ext);
}

}  // namespace

Status CopyOneFile(const fs::path& source, const fs::path& target, bool fail_if_exists) {
  std::error_code ec;
  if (fail_if_exists && fs::exists(target, ec))
    return Status::Refused("the file " + target.string() + " exists");
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  if (ec) return IoError("cannot copy to", target, ec);
  return Status::Ok();
}

Result<std::int64_t> FileSizeOf(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return IoError("cannot read the size of", file, ec);
  return static_cast<std::int64_t>(size);
}

Status EnsureDirectory(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return IoError("cannot create the folder", folder, ec);
  return Status::Ok();
}

Status WriteFileReplacing(const fs::path& file, std::string_view bytes) {
  const fs::path part = file.string() + ".part." + std::to_string(::getpid()) + "." +
                        std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  std::error_code ec;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      fs::remove(part, ec);
      return Status::Io("cannot write " + file.string());
    }
  }
  fs::rename(part, file, ec);
  if (ec) {
    const Status failed = IoError("cannot write", file, ec);
    fs::remove(part, ec);
    return failed;
  }
  return Status::Ok();
}

Status CopyFolderFiles(const fs::path& source, const fs::path& target, bool keep_existing) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) return Status::Ok();
  for (const fs::path& p : FilesIn(source)) {
    const fs::path to = target / p.filename();
    if (keep_existing && fs::exists(to, ec)) continue;
    fs::copy_file(p, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return IoError("cannot copy to", to, ec);
  }
  return Status::Ok();
}

int DeleteFolderFiles(const fs::path& folder) {
  return DeleteMatching(folder, [](const fs::path&) { return true; });
}

int DeleteFolderFilesKeepSettings(const fs::path& folder) {
  return DeleteMatching(folder, [](const fs::path& p) {
    const std::string name = ascii::Lower(p.filename().string());
    for (std::string_view keep : {"swatch", "content.", "campaign", "conversion"})
      if (name.find(keep) != std::string::npos) return false;
    return true;
  });
}

int DeleteFilteredFiles(const fs::path& folder, std::chrono::system_clock::time_point now) {
  return DeleteMatching(folder, [&](const fs::path& p) {
    const std::string name = p.filename().string();
    if (!(ascii::StartsWithIgnoreCase(name, "ZA") || ascii::StartsWithIgnoreCase(name, "ZB")))
      return false;
    if (!HasExtension(p, ".DBF")) return false;
    std::error_code ec;
    const auto written = fs::last_write_time(p, ec);
    if (ec) return false;
    const auto written_sys = std::chrono::file_clock::to_sys(written);
    return std::chrono::duration<double>(now - written_sys).count() > 0.001 * 86400.0;
  });
}

int DeleteHtmFiles(const fs::path& folder) {
  return DeleteMatching(folder, [](const fs::path& p) { return HasExtension(p, ".HTM"); });
}
int DeletePngFiles(const fs::path& folder) {
  return DeleteMatching(folder, [](const fs::path& p) { return HasExtension(p, ".PNG"); });
}
int DeleteDocFiles(const fs::path& folder) {
  return DeleteMatching(folder, [](const fs::path& p) { return HasExtension(p, ".DOC"); });
}
int DeleteFilesContaining(const fs::path& folder, std::string_view text) {
  return DeleteMatching(folder, [&](const fs::path& p) {
    return p.filename().string().find(text) != std::string::npos;
  });
}

Status DeleteFolderTree(const fs::path& base, std::string_view folder) {
  auto resolved = paths::Resolve(base, folder);
  if (!resolved.ok()) return resolved.status();
  std::error_code ec;
  const fs::path base_abs = fs::weakly_canonical(fs::absolute(base), ec);
  const fs::path target = fs::weakly_canonical(*resolved, ec);
  if (ec || target == base_abs || target == target.root_path())
    return Status::Refused("the folder " + std::string(folder) +
                           " cannot be deleted: it is the base folder");
  if (!fs::exists(fs::symlink_status(*resolved, ec))) return Status::Ok();
  fs::remove_all(*resolved, ec);
  if (ec) return IoError("cannot delete", *resolved, ec);
  return Status::Ok();
}

std::vector<std::string> ListFolderSorted(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return out;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename().string());
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    const std::string la = ascii::Lower(a), lb = ascii::Lower(b);
    return la != lb ? la < lb : a < b;
  });
  return out;
}

bool MatchesMask(std::string_view name, std::string_view mask) noexcept {
  return ascii::MatchesWildcardIgnoreCase(name, mask);
}

std::vector<std::string> ListFilesToListBox(const fs::path& folder, std::string_view mask) {
  std::vector<std::string> out;
  for (const fs::path& p : FilesIn(folder)) {
    const std::string name = p.filename().string();
    if (MatchesMask(name, mask)) out.push_back(name);
  }
  return out;
}

Status WriteDailyLog(const fs::path& base, std::string_view line, const dt::Clock& clock) {
  auto logs = paths::MakeFolders(base, "Logs");
  if (!logs.ok()) return logs.status();
  const dt::DateTime now = clock.Now();
  const fs::path file = *logs / (dt::FormatDateTime(dt::kDayLogNameFormat, now) + ".log");
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (!out) return Status::Io("cannot open the day log " + file.string());
  out << dt::FormatDateTime(dt::kDayLogTimeFormat, now) << ": " << line << "\n";
  out.close();
  if (!out) return Status::Io("cannot write the day log " + file.string());
  return Status::Ok();
}

}  // namespace orv::shared
