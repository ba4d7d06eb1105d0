#include "reportserver/object/page_files.h"

#include <fstream>
#include <system_error>

#include "platform/paths/paths.h"

namespace orv::object {

Status InstallPageFiles(const std::filesystem::path& base) {
  for (const ShippedFile& f : ShippedPageFiles()) {
    auto target = paths::Resolve(base, f.path);
    if (!target.ok()) return target.status();
    std::error_code ec;
    if (std::filesystem::exists(*target, ec)) continue;
    std::filesystem::create_directories(target->parent_path(), ec);
    const std::filesystem::path part = target->string() + ".part";
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
      if (!out) return Status::Io("cannot write " + part.string());
    }
    std::filesystem::rename(part, *target, ec);
    if (ec) return Status::Io("cannot write " + target->string() + ": " + ec.message());
  }
  return Status::Ok();
}

}  // namespace orv::object
