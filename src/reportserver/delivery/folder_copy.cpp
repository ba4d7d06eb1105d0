#include "reportserver/delivery/folder_copy.h"

#include <optional>
#include <system_error>

#include "base/ascii.h"
#include "platform/paths/paths.h"
#include "platform/registry/services.h"
#include "shared/file_helpers.h"
#include "shared/funcs.h"
#include "shared/funcs_dates.h"

namespace orv::delivery {
namespace {

// The path of `inner` below `outer` when it lies there (textually, after normalising), else
// nothing. Both are absolute.
std::optional<std::string> RelativeBelow(const fs::path& outer, const fs::path& inner) {
  const fs::path o = outer.lexically_normal();
  const fs::path i = inner.lexically_normal();
  auto oi = o.begin();
  auto ii = i.begin();
  for (; oi != o.end(); ++oi, ++ii) {
    if (oi->empty()) continue;  // the empty last part of a folder written with "/"
    if (ii == i.end() || *oi != *ii) return std::nullopt;
  }
  std::string rest;
  for (; ii != i.end(); ++ii) {
    if (ii->empty()) continue;
    if (!rest.empty()) rest += '/';
    rest += ii->string();
  }
  return rest;
}

Result<fs::path> ResolveSourceFolder(const fs::path& base_folder, const std::string& folder) {
  const std::string slashed = paths::ToSlashes(folder);
  if (slashed.empty() || slashed.front() != '/') return paths::Resolve(base_folder, folder);
  const std::optional<std::string> below = RelativeBelow(base_folder, fs::path(slashed));
  if (!below) return Status::Refused("The folder " + folder + " lies outside the base folder");
  return paths::Resolve(base_folder, *below);
}

}  // namespace

std::vector<fs::path> ParseExportRoots(std::string_view text) {
  std::vector<fs::path> out;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t end = text.find(';', i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = ascii::Trim(text.substr(i, end - i));
    i = end + 1;
    if (part.empty() || part.front() != '/') continue;
    out.emplace_back(std::string(part));
  }
  return out;
}

ExportRules ReadExportRules(const fs::path& base_folder, const reg::Registry& registry) {
  return {base_folder,
          ParseExportRoots(reg::ReadSetting(registry, reg::kControl, kExportRootsSetting, ""))};
}

Result<fs::path> ResolveCopyTarget(const ExportRules& rules, std::string_view target) {
  const std::string text(ascii::Trim(target));
  if (text.empty()) return Status::Invalid("No target folder was given");
  const std::string slashed = paths::ToSlashes(text);
  if (slashed.front() != '/') {
    // Relative (or a drive path, which the path helper refuses).
    return paths::Resolve(rules.base_folder, text);
  }
  std::vector<fs::path> allowed = {rules.base_folder};
  allowed.insert(allowed.end(), rules.roots.begin(), rules.roots.end());
  for (const fs::path& root : allowed) {
    const std::optional<std::string> rest = RelativeBelow(root, fs::path(slashed));
    if (!rest) continue;
    return paths::Resolve(root, *rest);
  }
  return Status::Refused("The folder " + text +
                         " lies outside the folders a report may be copied to (the base folder "
                         "and Control\\ExportRoots)");
}

Status CopyFilesToFolder(std::string_view sources, const fs::path& target,
                         const fs::path& base_folder, std::string_view site_name, dt::DateTime now,
                         const std::function<void(const std::string&)>& progress) {
  Status result = Status::Ok();
  std::string_view rest = sources;
  while (true) {
    // NextCopySpec: the text up to the next ";", macros expanded, split into folder and mask.
    const std::size_t semi = rest.find(';');
    const std::string_view raw = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    const std::string entry = shared::ExpandNameMacros(ascii::Trim(raw), site_name, now);
    std::string folder;
    std::string mask;
    if (entry.find('/') != std::string::npos) {
      folder = shared::ExtractUrlDir(entry);
      mask = shared::ExtractUrlName(entry);
    } else {
      const std::size_t back = entry.rfind('\\');
      folder = back == std::string::npos ? "" : entry.substr(0, back + 1);
      mask = back == std::string::npos ? entry : entry.substr(back + 1);
    }
    if (folder.empty() && mask.empty()) {
      if (rest.empty()) break;
      continue;
    }
    // An absolute folder must lie under the base folder; a relative one is taken from there.
    const Result<fs::path> source = ResolveSourceFolder(base_folder, folder);
    if (!source.ok()) {
      if (result.ok()) result = source.status();
      if (rest.empty()) break;
      continue;
    }
    for (const std::string& file : shared::ListFilesToListBox(*source, mask.empty() ? "*" : mask)) {
      if (progress) progress("Copying " + file + " to " + target.string());
      const Status copied = shared::CopyOneFile(*source / file, target / file,
                                                /*fail_if_exists=*/false);
      std::error_code ec;
      if (!fs::exists(target / file, ec) && result.ok()) {
        result =
            copied.ok() ? Status::Io("Could not copy " + file + " to " + target.string()) : copied;
      }
    }
    if (rest.empty()) break;
  }
  return result;
}

}  // namespace orv::delivery
