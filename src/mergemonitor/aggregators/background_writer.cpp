/*
 * A single worker thread takes tasks off a queue guarded by mu_ and runs them with the lock
 * released, so a poster does not wait for a running task. Finish lets the queue drain first,
 * Abandon empties it, and both then set end_, wake the thread and join it.
 */
#include "mergemonitor/aggregators/background_writer.h"

#include <utility>

namespace orv::agg {

// thread_ is declared last in the class, so the mutex, conditions and flags exist before Run
// touches them.
BackgroundWriter::BackgroundWriter() : thread_([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() { Abandon(); }

void BackgroundWriter::Post(Task task) {
  {
    std::lock_guard lock(mu_);
    if (end_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

Status BackgroundWriter::Finish() {
  {
    std::unique_lock lock(mu_);
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
    end_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mu_);
  return failure_;
}

Status BackgroundWriter::FinishWith(Task last) {
  {
    std::lock_guard lock(mu_);
    tasks_.clear();
  }
  Post(std::move(last));
  return Finish();
}

void BackgroundWriter::Abandon() {
  {
    std::lock_guard lock(mu_);
    tasks_.clear();
    end_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

Status BackgroundWriter::failure() const {
  if (!failed_.load(std::memory_order_acquire)) return Status::Ok();
  std::lock_guard lock(mu_);
  return failure_;
}

void BackgroundWriter::Run() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mu_);
      wake_.wait(lock, [this] { return end_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      busy_ = true;
    }
    // After a failure the remaining tasks are still popped but not called, so the queue empties
    // and Finish's wait ends.
    const Status s = failed_.load(std::memory_order_acquire) ? Status::Ok() : task();
    {
      std::lock_guard lock(mu_);
      busy_ = false;
      if (!s.ok() && failure_.ok()) {
        failure_ = s;
        failed_.store(true, std::memory_order_release);
      }
      if (tasks_.empty()) idle_.notify_all();
    }
  }
}

}  // namespace orv::agg
