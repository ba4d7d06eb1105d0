/*
 * Puts advisory locks on single bytes of a file through one descriptor, which Open creates and
 * Close gives up together with the locks taken on it. TryLock makes one attempt and does not wait
 * for a holder, so trying again is left to the caller.
 */
#include "platform/xbase/lock_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace orv::xbase::detail {

LockFile::~LockFile() { Close(); }

Status LockFile::Open(const std::filesystem::path& path) {
  // A second Open on the same object gives up the first descriptor and its locks instead of
  // leaking it.
  Close();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec)
    return Status::Io("cannot create the lock folder " + path.parent_path().string() + ": " +
                      ec.message());
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    const int err = errno;
    return Status::Io("cannot open the lock file " + path.string() + ": " + std::strerror(err),
                      err);
  }
  return Status::Ok();
}

Result<bool> LockFile::TryLock(std::int64_t byte, bool exclusive) {
  if (fd_ < 0) return Status::Invalid("the lock file is not open");
  // The empty braces zero l_pid, which F_OFD_SETLK demands: with another value there the call
  // fails with EINVAL.
  struct flock fl {};
  fl.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(byte);
  fl.l_len = 1;
  if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
  const int err = errno;
  if (err == EAGAIN || err == EACCES) return false;
  return Status::Io(std::string("cannot lock: ") + std::strerror(err), err);
}

void LockFile::Unlock(std::int64_t byte) {
  if (fd_ < 0) return;
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(byte);
  fl.l_len = 1;
  ::fcntl(fd_, F_OFD_SETLK, &fl);  // unlocking a byte we hold cannot fail in a way we could mend
}

void LockFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace orv::xbase::detail
