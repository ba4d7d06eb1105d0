#pragma once
// BackgroundWriter: runs write tasks on a thread of its own, in the order they were posted. The
// tasks use what the poster handed over to them (nodes the poster no longer changes, statements
// of a connection they hold while they use it); after the first failure no further task runs and
// the failure is kept for the poster.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "base/status.h"

namespace orv::agg {

class BackgroundWriter {
 public:
  using Task = std::function<Status()>;
  BackgroundWriter();
  ~BackgroundWriter();  // Abandon
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  void Post(Task task);
  // Waits until every posted task ran and ends the thread: Ok or the first failure.
  Status Finish();
  // Drops the tasks not yet started, runs `last` after the running one (unless a task failed) and
  // ends the thread: Ok or the first failure.
  Status FinishWith(Task last);
  // Drops the tasks not yet started, waits for the running one and ends the thread.
  void Abandon();
  // The first failure so far (Ok while none), without waiting.
  Status failure() const;

 private:
  void Run();

  mutable std::mutex mu_;
  std::condition_variable wake_;  // a task or the end for the thread
  std::condition_variable idle_;  // the queue ran dry
  std::deque<Task> tasks_;
  bool busy_ = false;  // a task is running
  bool end_ = false;
  Status failure_;
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

}  // namespace orv::agg
