/*
 * Counts line ends block by block from a byte offset, carrying two flags across blocks so that a
 * line or a CR LF pair split between them still counts once.
 */
#include "mergemonitor/core/lines_left.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace orv::merge {

Result<std::int64_t> CountLinesAfter(const std::string& path, std::int64_t offset_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::Io("Could not read " + path + ": " + std::strerror(errno));
  std::array<char, 1 << 16> block{};
  std::int64_t lines = 0;
  // A negative offset counts from the start; one at or past the end reads nothing and gives 0.
  std::int64_t at = offset_bytes < 0 ? 0 : offset_bytes;
  bool open_line = false;  // bytes after the last line end
  bool after_cr = false;   // the byte before was a carriage return
  for (;;) {
    const ssize_t got = ::pread(fd, block.data(), block.size(), at);
    if (got < 0) {
      if (errno == EINTR) continue;
      // The message is built before close, which may change errno.
      const Status failed = Status::Io("Could not read " + path + ": " + std::strerror(errno));
      ::close(fd);
      return failed;
    }
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      const char c = block[static_cast<std::size_t>(i)];
      if (c == '\n') {
        // The carriage return has already counted this line: "a\r\nb\rc" gives 2 line ends plus
        // the open "c", so 3.
        if (!after_cr) ++lines;
        open_line = false;
      } else if (c == '\r') {
        ++lines;
        open_line = false;
      } else {
        open_line = true;
      }
      after_cr = c == '\r';
    }
    at += got;
  }
  ::close(fd);
  return lines + (open_line ? 1 : 0);
}

}  // namespace orv::merge
