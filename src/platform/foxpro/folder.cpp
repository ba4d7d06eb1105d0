/*
 * Turns a folder text into a canonical directory path and picks the database file inside a folder.
 * With a base folder, the path rules of platform/paths decide and their answer is only
 * canonicalised here; without one, the text is walked one component at a time from the root or the
 * current folder. Both ways end with a check that the path is a directory. The database choice
 * goes by file names and neither opens nor creates anything.
 */
#include "platform/foxpro/folder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "platform/foxpro/messages.h"
#include "platform/paths/paths.h"

namespace orv::foxpro {
namespace fs = std::filesystem;

Result<std::string> ResolveFolder(std::string_view folder, std::string_view base_folder) {
  if (!base_folder.empty()) {
    // Confined to the base folder: the installation's path rules.
    auto resolved = paths::Resolve(fs::path(std::string(base_folder)), folder);
    if (!resolved.ok()) {
      if (resolved.status().code() == Code::kRefused)
        return Status::Refused(msg::FolderRefused(folder) + ": " + resolved.status().message());
      return resolved.status();
    }
    std::error_code ec;
    fs::path canon = fs::canonical(*resolved, ec);
    if (ec || !fs::is_directory(canon, ec)) return Status::NotFound(msg::FolderNotFound(folder));
    return canon.string();
  }
  std::string text(folder);
  for (char& c : text)
    if (c == '\\') c = '/';
  // An empty text has no components to walk, so without this test it would resolve to the current
  // folder.
  if (text.empty()) return Status::NotFound(msg::FolderNotFound(folder));
  std::error_code ec;
  fs::path cur = text.front() == '/' ? fs::path("/") : fs::current_path(ec);
  if (ec) return Status::Io("cannot read the current folder: " + ec.message());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find('/', i);
    if (j == std::string::npos) j = text.size();
    const std::string comp = text.substr(i, j - i);
    i = j + 1;
    if (comp.empty() || comp == ".") continue;
    // Drops the last component of the path walked so far; links in it are not resolved yet, as
    // canonical runs only at the end.
    if (comp == "..") {
      cur = cur.parent_path();
      continue;
    }
    // The exact spelling wins over a scan: with DATA and data both present, "data" gives data,
    // while "Data" gives whichever the iterator lists first.
    if (fs::exists(cur / comp, ec)) {
      cur /= comp;
      continue;
    }
    bool found = false;
    for (fs::directory_iterator it(cur, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (ascii::EqualsIgnoreCase(name, comp)) {
        cur /= name;
        found = true;
        break;
      }
    }
    if (!found) return Status::NotFound(msg::FolderNotFound(folder));
  }
  fs::path canon = fs::canonical(cur, ec);
  if (ec || !fs::is_directory(canon, ec)) return Status::NotFound(msg::FolderNotFound(folder));
  return canon.string();
}

std::string FolderDatabase(const std::string& folder) {
  const fs::path dir(folder);
  std::error_code ec;
  if (fs::exists(dir / "statistics.db", ec)) return (dir / "statistics.db").string();
  std::vector<fs::path> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && ascii::EqualsIgnoreCase(it->path().extension().string(), ".db"))
      found.push_back(it->path());
  }
  // Several candidates count as none: a.db beside b.db gives the path of statistics.db.
  if (found.size() == 1) return found[0].string();
  return (dir / "statistics.db").string();
}

}  // namespace orv::foxpro
