/*
 * Derives the key, identity, fingerprint and write time by which a log file is recognised.
 * IdentifyLogFile keeps the raw first bytes, so FingerprintOf can later hash a shorter prefix of
 * them without reopening the file. Failures come back as empty or zero values, not as errors.
 */
#include "mergemonitor/core/file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  // Purely textual: links are not resolved, and the file need not exist.
  return p.lexically_normal().string();
}

std::string LegacyLogFileKey(std::string_view path) { return ascii::Lower(LogFileKey(path)); }

std::string ContentFingerprint(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits
  for (const char c : bytes) {
    // The cast keeps bytes above 127 from being sign-extended into the upper bits of the hash.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  // Filled from the last digit backwards, four bits at a time, so a small hash keeps its leading
  // zeros.
  for (int i = 15; i >= 0; --i, h >>= 4) text[static_cast<std::size_t>(i)] = kDigits[h & 0xF];
  return text;
}

std::string LogFileIdentity::FingerprintOf(std::size_t length) const {
  if (length > head.size()) return "";
  return ContentFingerprint(std::string_view(head).substr(0, length));
}

LogFileIdentity IdentifyLogFile(const std::string& path) {
  LogFileIdentity id;
  id.name = LogFileKey(path);
  id.legacy_name = ascii::Lower(id.name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Both names are already set here, while file_id stays empty.
  if (fd < 0) return id;
  struct stat st {};
  // Asking the open descriptor, not the path, ties the id, size and head to one file even if the
  // path is renamed meanwhile.
  if (::fstat(fd, &st) == 0) {
    id.file_id = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    id.size = static_cast<std::int64_t>(st.st_size);
    id.head.resize(kFingerprintBytes);
    std::size_t got = 0;
    // A read may return less than asked, so it repeats until the head is full or the file ends; a
    // 300-byte file leaves a 300-byte head.
    while (got < id.head.size()) {
      const ssize_t n = ::read(fd, id.head.data() + got, id.head.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    id.head.resize(got);
  }
  ::close(fd);
  return id;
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
  // For 06:00 local time on 2 January 1970 this adds 1.25 days to the epoch serial.
  return dt::kUnixEpochSerial + day_seconds / static_cast<double>(dt::kSecondsPerDay);
}

}  // namespace orv::merge
