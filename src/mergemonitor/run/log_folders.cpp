/*
 * Normalises the text of a profile's log source: line breaks to ";", an entry to its folder part,
 * and a path to one that starts at the root or the install folder.
 */
#include "mergemonitor/run/log_folders.h"

#include "base/ascii.h"

namespace orv::merge {

std::string JoinLogFolders(std::string_view login_dir) {
  std::string out;
  out.reserve(login_dir.size());
  for (std::size_t i = 0; i < login_dir.size(); ++i) {
    const char c = login_dir[i];
    if (c == '\r') {
      out += ';';
      // Skips the LF of a CR LF pair, so "a\r\nb" becomes "a;b" and not "a;;b".
      if (i + 1 < login_dir.size() && login_dir[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += ';';
    } else {
      out += c;
    }
  }
  return out;
}

std::string ExtractFolderPart(std::string_view entry) {
  const std::size_t slash = entry.find_last_of("/\\");
  if (slash == std::string_view::npos) return "";
  return std::string(entry.substr(0, slash + 1));
}

bool IsFtpMethod(std::string_view method) {
  method = ascii::Trim(method);
  return ascii::EqualsIgnoreCase(method, "AutoFTP") ||
         ascii::EqualsIgnoreCase(method, "ManualFTP") ||
         ascii::EqualsIgnoreCase(method, "AutoResumeFTP");
}

std::string ResolveSourcePath(std::string_view path, const std::string& install_folder) {
  std::string p(ascii::Trim(path));
  // Done before the prefix tests, so ".\logs\a.log" with install folder "/opt/x/" gives
  // "/opt/x/logs/a.log".
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.empty()) return p;
  if (p.rfind("./", 0) == 0) return install_folder + p.substr(2);
  if (p.front() == '/') return p;
  return install_folder + p;
}

}  // namespace orv::merge
