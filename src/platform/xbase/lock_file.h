#pragma once
// Private to the table layer: the lock file of one table (<folder>/.locks/<table>.lck).
//
// Byte 0 is the open lock (shared or exclusive); byte 1 + n is the lock of record n. The locks are
// open-file-description locks, so two Tables of one process exclude each other as two processes
// do, and closing one never drops the other's locks.

#include <cstdint>
#include <filesystem>

#include "base/status.h"

namespace orv::xbase::detail {

class LockFile {
 public:
  LockFile() = default;
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Opens (creating the folder and file when missing). Io when that fails.
  Status Open(const std::filesystem::path& path);
  bool is_open() const noexcept { return fd_ >= 0; }
  // One try: true when taken, false when another holder has a conflicting lock; Io otherwise.
  Result<bool> TryLock(std::int64_t byte, bool exclusive);
  void Unlock(std::int64_t byte);
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace orv::xbase::detail
