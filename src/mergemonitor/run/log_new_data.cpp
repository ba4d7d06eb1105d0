/*
 * Decides by size first and reads the tail only when the file has grown: at offset 500, size 400
 * is new, 500 is not; an unreadable size counts as new.
 */
#include "mergemonitor/run/log_new_data.h"

#include <filesystem>
#include <system_error>

#include "mergemonitor/parser/log_reader.h"

namespace orv::merge {

bool LogNewDataTest::HasDataBeyond(const std::string& path, std::int64_t offset_bytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return true;
  if (static_cast<std::int64_t>(size) < offset_bytes) return true;
  if (static_cast<std::int64_t>(size) == offset_bytes) return false;
  return CheckNulTail(path, /*truncate=*/false, offset_bytes).data_follows;
}

}  // namespace orv::merge
