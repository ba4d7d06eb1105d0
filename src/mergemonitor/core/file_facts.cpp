#include "mergemonitor/core/file_facts.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/ascii.h"

namespace orv::merge {

std::string LogFileKey(std::string_view path) {
  std::error_code ec;
  std::filesystem::path p(path);
  if (p.is_relative()) {
    const std::filesystem::path absolute = std::filesystem::absolute(p, ec);
    if (!ec) p = absolute;
  }
  return ascii::Lower(p.lexically_normal().string());
}

dt::DateTime LocalWriteTimeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  const std::time_t seconds = st.st_mtim.tv_sec;
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return 0;
  // Local wall-clock time: Unix seconds shifted by the zone offset in force at that moment.
  const double day_seconds = static_cast<double>(seconds + local.tm_gmtoff) +
                             static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  return dt::kUnixEpochSerial + day_seconds / static_cast<double>(dt::kSecondsPerDay);
}

}  // namespace orv::merge
