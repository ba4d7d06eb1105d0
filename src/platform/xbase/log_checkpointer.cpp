#include "platform/xbase/log_checkpointer.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/xbase/database.h"

namespace orv::xbase {

namespace {

std::atomic<int> checkpoints_run{0};

// A passive checkpoint on a connection of its own: it copies what no reader still needs and
// waits for nobody, like SQLite's automatic checkpoint after a commit.
void CopyLog(const std::filesystem::path& file, const std::string& vfs) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                 vfs.empty() ? nullptr : vfs.c_str());
  int log_frames = 0, copied_frames = 0;
  if (rc == SQLITE_OK &&
      sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log_frames,
                                &copied_frames) == SQLITE_OK &&
      copied_frames > 0 && copied_frames < log_frames) {
    // Commits came while it copied: SQLite syncs the file only once a copy reaches the log's end,
    // so the pages copied here would wait for the owner's next copy (on its own thread) to reach
    // the disk. They are synced here.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fdatasync(fd);
      ::close(fd);
    }
  }
  sqlite3_close_v2(db);  // not the last connection: the owner's stays open, so the log stays
  checkpoints_run.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

LogCheckpointer::~LogCheckpointer() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

int LogCheckpointer::CheckpointsRun() noexcept {
  return checkpoints_run.load(std::memory_order_relaxed);
}

void LogCheckpointer::Checkpoint(const std::filesystem::path& file, const std::string& vfs,
                                 std::function<void()> done) {
  {
    std::unique_lock<std::mutex> lock(mu_);
    if (std::find(waiting_copies_.begin(), waiting_copies_.end(), file) != waiting_copies_.end()) {
      lock.unlock();
      // The copy already waiting serves this one too: `done` runs after it.
      if (done) Post(std::move(done));
      return;
    }
    waiting_copies_.push_back(file);
  }
  Post([this, file, vfs, done = std::move(done)] {
    {
      std::lock_guard<std::mutex> lock(mu_);
      const auto at = std::find(waiting_copies_.begin(), waiting_copies_.end(), file);
      if (at != waiting_copies_.end()) waiting_copies_.erase(at);
    }
    CopyLog(file, vfs);
    if (done) done();
  });
}

void LogCheckpointer::Close(std::unique_ptr<Database> db) {
  if (!db) return;
  // std::function needs a copyable job: the database rides in a shared pointer.
  std::shared_ptr<Database> held(std::move(db));
  Post([held = std::move(held)]() mutable { held.reset(); });
}

void LogCheckpointer::Wait() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void LogCheckpointer::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  cv_.notify_all();
}

void LogCheckpointer::Loop() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and nothing is left
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    job();
    job = nullptr;  // a database it held is closed here, not under the lock
    lock.lock();
    busy_ = false;
    cv_.notify_all();
  }
}

}  // namespace orv::xbase
