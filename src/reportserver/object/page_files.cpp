#include "reportserver/object/page_files.h"

#include <system_error>

#include "platform/paths/paths.h"
#include "shared/file_helpers.h"

namespace orv::object {

Status InstallPageFiles(const std::filesystem::path& base) {
  for (const ShippedFile& f : ShippedPageFiles()) {
    auto target = paths::Resolve(base, f.path);
    if (!target.ok()) return target.status();
    std::error_code ec;
    if (std::filesystem::exists(*target, ec)) continue;
    std::filesystem::create_directories(target->parent_path(), ec);
    ORV_RETURN_IF_ERROR(shared::WriteFileReplacing(*target, f.bytes));
  }
  return Status::Ok();
}

}  // namespace orv::object
