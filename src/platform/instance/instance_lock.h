#pragma once
// Single-instance detection: one holder at a time of a lock file, across processes.
//
// The lock is an advisory whole-file lock (flock) on a file that stays in place; the holder's
// process id is written into it for people and for the "already running" message. The kernel
// drops the lock when the holder's process ends in any way (exit, crash, kill), so a stale file
// never blocks a later start.

#include <sys/types.h>

#include <string>

#include "base/status.h"

namespace orv::instance {

class InstanceLock {
 public:
  InstanceLock() = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  ~InstanceLock();

  // Takes the lock on `path` (created mode 0600 when missing; the folder must exist) without
  // waiting. Busy when another process holds it (message names its process id when known), Io
  // when the file cannot be opened or locked.
  static Result<InstanceLock> Acquire(const std::string& path);

  // The process id written by the current holder of `path`, or 0 when unknown.
  static pid_t HolderOf(const std::string& path);

  bool held() const { return fd_ >= 0; }
  // Releases the lock (also done by the destructor).
  void Release();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace orv::instance
