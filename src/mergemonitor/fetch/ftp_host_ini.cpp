/*
 * Reads and updates one key of a small settings file. Reading and writing share the same line
 * parser, so both take the first key line inside a matching section, whatever its letter case.
 * Writing edits the lines in memory, puts them in a temporary file beside the target and renames
 * that over it.
 */
#include "mergemonitor/fetch/ftp_host_ini.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/ascii.h"

namespace orv::merge {
namespace {

constexpr std::string_view kSection = "Server";
constexpr std::string_view kKey = "FTPHOST";

std::string IniPath(const std::string& install_folder) {
  std::string path = install_folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + "FtpHost.ini";
}

// A file that cannot be opened gives no lines, which is how a missing file reads as "" and is
// created on the first write. The '\r' is stripped here and every line is written back with
// "\r\n", so a file with bare '\n' ends is converted.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// "[Server]" -> "Server"; "" for a line that is no section header.
std::string_view SectionOf(std::string_view line) {
  line = ascii::Trim(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return {};
  return ascii::Trim(line.substr(1, line.size() - 2));
}

bool IsKeyLine(std::string_view line, std::string_view* value) {
  // Only the first '=' splits the line: " ftphost = a=b" matches the key and gives the value
  // "a=b".
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  if (!ascii::EqualsIgnoreCase(ascii::Trim(line.substr(0, eq)), kKey)) return false;
  if (value != nullptr) *value = ascii::Trim(line.substr(eq + 1));
  return true;
}

}  // namespace

std::string ReadFtpHost(const std::string& install_folder) {
  bool in_section = false;
  for (const std::string& line : ReadLines(IniPath(install_folder))) {
    std::string_view section = SectionOf(line);
    if (!section.empty()) {
      in_section = ascii::EqualsIgnoreCase(section, kSection);
      continue;
    }
    std::string_view value;
    if (in_section && IsKeyLine(line, &value)) return std::string(value);
  }
  return {};
}

Status WriteFtpHost(const std::string& install_folder, std::string_view host) {
  const std::string path = IniPath(install_folder);
  std::vector<std::string> lines = ReadLines(path);
  const std::string key_line = std::string(kKey) + "=" + std::string(host);
  bool in_section = false;
  bool written = false;
  std::size_t section_end = lines.size();  // where a missing key goes
  bool section_seen = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view section = SectionOf(lines[i]);
    if (!section.empty()) {
      // With "[Server]", "X=1", "[Other]" this sets section_end to 2, so a missing key goes in
      // between "X=1" and "[Other]".
      if (in_section) section_end = i;
      in_section = ascii::EqualsIgnoreCase(section, kSection);
      if (in_section) section_seen = true;
      continue;
    }
    if (in_section && IsKeyLine(lines[i], nullptr)) {
      lines[i] = key_line;
      written = true;
      break;
    }
  }
  if (!written) {
    if (!section_seen) {
      std::string header(1, '[');
      header.append(kSection).push_back(']');
      lines.push_back(std::move(header));
      lines.push_back(key_line);
    } else {
      // In the section: before the next section header, or at the end when it is the last.
      if (in_section) section_end = lines.size();
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section_end), key_line);
    }
  }
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
    // Flushed before the test, so that a write error still held in the buffer shows in the stream
    // state and the old file is not replaced by a short one.
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      return Status::Io("Could not write " + temp);
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    // Saved first because std::remove may change errno.
    const int err = errno;
    std::remove(temp.c_str());
    return Status::Io("Could not replace " + path, err);
  }
  return Status::Ok();
}

}  // namespace orv::merge
