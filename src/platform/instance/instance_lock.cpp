#include "platform/instance/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace orv::instance {

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

InstanceLock::~InstanceLock() { Release(); }

void InstanceLock::Release() {
  if (fd_ < 0) return;
  // Closing the descriptor drops the flock; the file stays for the next holder.
  ::close(fd_);
  fd_ = -1;
}

pid_t InstanceLock::HolderOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buffer[32] = {};
  const ssize_t n = ::read(fd, buffer, sizeof(buffer) - 1);
  ::close(fd);
  if (n <= 0) return 0;
  return static_cast<pid_t>(std::strtol(buffer, nullptr, 10));
}

Result<InstanceLock> InstanceLock::Acquire(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int err = errno;
    return Status::Io("cannot open the instance lock " + path + ": " + std::strerror(err), err);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      const pid_t holder = HolderOf(path);
      std::string message = "another instance is running";
      if (holder > 0) message += " (process " + std::to_string(holder) + ")";
      return Status::Busy(message);
    }
    return Status::Io("cannot lock " + path + ": " + std::strerror(err), err);
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // The pid is only informative: a failed write leaves the lock itself intact.
  if (::ftruncate(fd, 0) == 0) {
    const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)written;  // house-rule-ok: informative content only
  }
  return InstanceLock(fd);
}

}  // namespace orv::instance
