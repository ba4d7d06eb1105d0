/*
 * Turns a profile's source text into log file names. SourceList takes the text apart entry by
 * entry into folder and mask, AddTrailingSeparator prepares a folder for joining, and
 * ListSourceFiles lists what a FileMaskMatcher accepts there. AddBackupFolders works one stage
 * earlier, on the whole source text.
 */
#include "mergemonitor/run/source_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/ascii.h"
#include "shared/file_helpers.h"

namespace orv::merge {

void FileMaskMatcher::SetPattern(std::string_view mask) {
  // Taken literally, "*.*" would demand a dot and miss a name such as "access".
  pattern_ = std::string(mask == "*.*" ? std::string_view("*") : mask);
}

bool FileMaskMatcher::Matches(std::string_view name) const {
  return shared::MatchesMask(name, pattern_);
}

bool SourceList::Next() {
  folder_.clear();
  mask_.clear();
  if (rest_.empty()) return false;
  std::string entry;
  const std::size_t semi = rest_.find(';');
  if (semi == std::string::npos) {
    entry = std::move(rest_);
    rest_.clear();
  } else {
    entry = rest_.substr(0, semi);
    rest_.erase(0, semi + 1);
  }
  // Expanded after the cut at ";" and before the folder split: a ";" from a macro starts no new
  // entry, but a separator from one does count.
  if (expand_) entry = expand_(entry);
  if (entry.find('/') != std::string::npos) {
    const std::size_t cut = entry.find_last_of("/\\");
    // "/srv/logs/ex*.log" gives "/srv/logs" and "ex*.log", without the last "/". The other branch
    // turns "logs\access*" into "logs\" and "access*".
    folder_ = cut == 0 ? std::string(1, '/') : entry.substr(0, cut);
    mask_ = entry.substr(cut + 1, 200);
  } else {
    const std::size_t cut = entry.rfind('\\');
    if (cut == std::string::npos) {
      mask_ = entry;
    } else {
      folder_ = entry.substr(0, cut + 1);
      mask_ = entry.substr(cut + 1);
    }
  }
  return !folder_.empty() || !mask_.empty();
}

std::string AddTrailingSeparator(std::string_view folder) {
  std::string f(ascii::Trim(folder));
  if (f.empty()) return f;
  const char sep = f.find('\\') == std::string::npos ? '/' : '\\';
  if (f.back() != sep) f += sep;
  return f;
}

std::string AddBackupFolders(std::string_view sources) {
  std::string out;
  std::string_view rest = sources;
  while (true) {
    const std::size_t semi = rest.find(';');
    const std::string_view part = ascii::Trim(rest.substr(0, semi));
    if (!part.empty()) {
      if (!out.empty()) out += ';';
      out += part;
      const std::size_t cut = part.find_last_of("/\\");
      const std::string folder(cut == std::string_view::npos ? std::string_view()
                                                             : part.substr(0, cut + 1));
      const bool windows = part.find('/') == std::string_view::npos;
      out += ';';
      out += folder;
      out += windows ? "backup\\*.*" : "backup/*.*";
    }
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  return out;
}

// Names are appended directly to the folder, so it must already end in its separator.
std::vector<std::string> ListSourceFiles(const std::string& folder, std::string_view mask_text,
                                         const FileMaskMatcher& mask) {
  std::vector<std::string> files;
  if (ascii::StartsWithIgnoreCase(folder, "http")) {
    files.push_back(folder + std::string(mask_text));
    return files;
  }
  std::string disk_folder = folder;
  // Only this copy is changed for the disk; the returned names keep the folder's own separators.
  std::replace(disk_folder.begin(), disk_folder.end(), '\\', '/');
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(disk_folder, ec)) {
    std::error_code type_ec;
    if (!entry.is_regular_file(type_ec)) continue;
    std::string name = entry.path().filename().string();
    if (mask.Matches(name)) names.push_back(std::move(name));
  }
  // Directory order is unspecified, so sorting makes the reading order repeatable.
  std::sort(names.begin(), names.end());
  for (std::string& name : names) files.push_back(folder + name);
  return files;
}

}  // namespace orv::merge
