#include "mergemonitor/run/trim_sched_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace orv::merge {

Status TrimSchedLog(const std::string& install_folder, std::int64_t max_bytes) {
  namespace fs = std::filesystem;
  const fs::path log = fs::path(install_folder) / "SchedLog.log";
  const fs::path aside = fs::path(install_folder) / "SchedLog2.log";
  std::error_code ec;
  const auto size = fs::file_size(log, ec);
  if (ec == std::errc::no_such_file_or_directory) return Status::Ok();  // nothing logged yet
  if (ec) return Status::Io("cannot read " + log.string() + ": " + ec.message(), ec.value());
  if (static_cast<std::int64_t>(size) <= max_bytes || max_bytes < 0) return Status::Ok();

  std::ifstream in(log, std::ios::binary);
  if (!in) return Status::Io("cannot read " + log.string());
  in.seekg(static_cast<std::streamoff>(size) - max_bytes);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Drop the partial first line and the line breaks after it, so the log starts at a line.
  std::size_t start = kept.find_first_of("\r\n");
  start = start == std::string::npos ? kept.size() : kept.find_first_not_of("\r\n", start);
  if (start == std::string::npos) start = kept.size();

  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    out.write(kept.data() + start, static_cast<std::streamsize>(kept.size() - start));
    out.flush();
    if (!out) {
      // The half-written copy goes; the failure reported is the write's, whatever the removal
      // gives.
      fs::remove(aside, ec);
      return Status::Io("cannot write " + aside.string());
    }
  }
  // Written aside first and renamed over the old log: a failure never leaves half a log.
  fs::rename(aside, log, ec);
  if (ec) return Status::Io("cannot replace " + log.string() + ": " + ec.message(), ec.value());
  return Status::Ok();
}

}  // namespace orv::merge
