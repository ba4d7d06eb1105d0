#include "reportserver/object/page_files.h"

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

#include "base/ascii.h"
#include "platform/paths/paths.h"
#include "shared/file_helpers.h"

namespace orv::object {
namespace {

bool IsLanguageTable(std::string_view path) {
  return path.starts_with("DataLang/") && path.ends_with(".tsv");
}

// The key of a language table line (its text before the first tab); empty for a comment.
std::string_view LineKey(std::string_view line) {
  if (line.empty() || line.front() == '#') return {};
  return line.substr(0, line.find('\t'));
}

// An installation's language table keeps every line it has (its words may have been changed);
// the keys it lacks, which a newer program brings, are added at its end.
Status AddMissingKeys(const std::filesystem::path& table, std::string_view shipped) {
  std::ifstream in(table, std::ios::binary);
  if (!in) return Status::Io("the language table " + table.string() + " cannot be read");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<std::string> keys;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view key = LineKey(std::string_view(text).substr(at, end - at));
    if (!key.empty()) keys.insert(ascii::Lower(key));
    at = end + 1;
  }
  std::string added;
  for (std::size_t at = 0; at < shipped.size();) {
    const std::size_t end = std::min(shipped.find('\n', at), shipped.size());
    const std::string_view line = shipped.substr(at, end - at);
    const std::string_view key = LineKey(line);
    if (!key.empty() && !keys.contains(ascii::Lower(key))) {
      added += line;
      added += '\n';
    }
    at = end + 1;
  }
  if (added.empty()) return Status::Ok();
  if (!text.empty() && text.back() != '\n') text += '\n';
  return shared::WriteFileReplacing(table, text + added);
}

}  // namespace

Status InstallPageFiles(const std::filesystem::path& base) {
  for (const ShippedFile& f : ShippedPageFiles()) {
    auto target = paths::Resolve(base, f.path);
    if (!target.ok()) return target.status();
    std::error_code ec;
    if (std::filesystem::exists(*target, ec)) {
      if (IsLanguageTable(f.path)) ORV_RETURN_IF_ERROR(AddMissingKeys(*target, f.bytes));
      continue;
    }
    std::filesystem::create_directories(target->parent_path(), ec);
    ORV_RETURN_IF_ERROR(shared::WriteFileReplacing(*target, f.bytes));
  }
  return Status::Ok();
}

}  // namespace orv::object
