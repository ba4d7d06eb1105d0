/*
 * Turns a LOGINDIR text into checked entries and back into one text to store. SplitEntries cuts
 * and trims the entries, CheckLogSources finds a folder and a mask for each and counts the
 * matching files, and JoinLogSources builds the stored form from that result. The disk is only
 * read.
 */
#include "tools/orvprofile/log_sources.h"

#include <system_error>

#include "base/ascii.h"

namespace orv::tools {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitEntries(std::string_view login_dir) {
  std::vector<std::string> entries;
  std::string current;
  auto flush = [&] {
    const std::string_view trimmed = ascii::Trim(current);
    if (!trimmed.empty()) entries.emplace_back(trimmed);
    current.clear();
  };
  for (char c : login_dir) {
    if (c == ';' || c == '\r' || c == '\n') {
      flush();
    } else {
      current += c == '\\' ? '/' : c;
    }
  }
  flush();
  return entries;
}

bool MaskMatches(std::string_view name, std::string_view mask) {
  // "*.*" is every file, with a dot in its name or without.
  if (mask == "*.*") return true;
  return ascii::MatchesWildcardIgnoreCase(name, mask);
}

}  // namespace

bool ReadsLocalFolders(std::string_view method) {
  method = ascii::Trim(method);
  // These names must match whole; the test after the loop takes a prefix.
  for (std::string_view remote : {"AutoFTP", "ManualFTP", "AutoResumeFTP", "odbc", "http"})
    if (ascii::EqualsIgnoreCase(method, remote)) return false;
  return !ascii::StartsWithIgnoreCase(method, "Brindle");
}

Result<std::vector<LogSource>> CheckLogSources(std::string_view login_dir, const fs::path& base) {
  std::vector<LogSource> sources;
  for (std::string& entry : SplitEntries(login_dir)) {
    LogSource source;
    // The folder stays empty, which is how CheckLoginDir knows an entry that was not counted.
    if (ascii::StartsWithIgnoreCase(entry, "http")) {
      source.entry = entry;
      sources.push_back(std::move(source));
      continue;
    }
    const fs::path given(entry);
    const fs::path on_disk = given.is_absolute() ? given : base / given;
    std::error_code ec;
    if (fs::is_directory(on_disk, ec)) {
      // A folder alone: every file in it.
      if (!entry.ends_with('/')) entry += '/';
      entry += '*';
      source.folder = on_disk;
      source.mask = "*";
    } else {
      // The last path part is the mask: /var/log/nginx/access.log* gives /var/log/nginx and
      // access.log*.
      source.folder = on_disk.parent_path();
      source.mask = on_disk.filename().string();
    }
    if (!fs::is_directory(source.folder, ec))
      return Status::NotFound("the log folder " + source.folder.string() + " does not exist");
    for (const auto& file : fs::directory_iterator(source.folder, ec)) {
      std::error_code type_ec;
      if (file.is_regular_file(type_ec) &&
          MaskMatches(file.path().filename().string(), source.mask))
        ++source.matching_files;
    }
    // A relative entry stays relative; only source.folder carries the base.
    source.entry = entry;
    sources.push_back(std::move(source));
  }
  return sources;
}

std::string JoinLogSources(const std::vector<LogSource>& sources) {
  std::string joined;
  for (const LogSource& s : sources) {
    if (!joined.empty()) joined += ';';
    joined += s.entry;
  }
  return joined;
}

}  // namespace orv::tools
