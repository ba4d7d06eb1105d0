#include "mergemonitor/core/split_log_names.h"

#include <filesystem>
#include <system_error>

#include "base/ascii.h"

namespace orv::merge {
namespace fs = std::filesystem;
namespace {

std::string ReplacedName(const fs::path& path, std::size_t at, std::size_t length,
                         std::string_view word) {
  std::string name = path.filename().string();
  name.replace(at, length, word);
  return (path.parent_path() / name).string();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace

std::optional<SplitLogPaths> SplitLogCompanions(const std::string& access_path) {
  const fs::path path(access_path);
  const std::string name = path.filename().string();
  const std::size_t at = ascii::FindIgnoreCase(name, "access");
  if (at == std::string::npos) return std::nullopt;
  SplitLogPaths out;
  out.agent = ReplacedName(path, at, 6, "agent");
  out.referer = ReplacedName(path, at, 6, "referer");
  if (!Exists(out.referer)) {
    const std::string referrer = ReplacedName(path, at, 6, "referrer");
    if (Exists(referrer)) out.referer = referrer;
  }
  return out;
}

bool IsSplitLogCompanionName(std::string_view file_name) {
  if (ascii::FindIgnoreCase(file_name, "access") != std::string_view::npos) return false;
  return ascii::FindIgnoreCase(file_name, "agent") != std::string_view::npos ||
         ascii::FindIgnoreCase(file_name, "referer") != std::string_view::npos ||
         ascii::FindIgnoreCase(file_name, "referrer") != std::string_view::npos;
}

}  // namespace orv::merge
