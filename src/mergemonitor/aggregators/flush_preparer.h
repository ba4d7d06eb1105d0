#pragma once
// FlushPreparer: runs the aggregators' PrepareFlush (the sort of their keys) on a few helper
// threads while the save flushes, in flush order, so an aggregator's order is ready, or nearly,
// when the save reaches it. Only one connection writes: the helpers touch no table.
//
// WaitFor(a) returns once a's PrepareFlush ran; when no helper has taken it yet, the caller runs
// it itself, so the save never waits for work that has not begun. With no helper threads every
// PrepareFlush runs in WaitFor, on the caller's thread, as the flush would have sorted anyway.
// Join (and the destructor) waits for the helpers: before anything clears the aggregators.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orv::agg {

class Aggregator;

class FlushPreparer {
 public:
  FlushPreparer() = default;
  ~FlushPreparer() { Join(); }
  FlushPreparer(const FlushPreparer&) = delete;
  FlushPreparer& operator=(const FlushPreparer&) = delete;

  // Starts `helpers` threads over `order` (none were started before).
  void Start(std::vector<Aggregator*> order, unsigned helpers);
  // Returns once a's PrepareFlush ran; at once for an aggregator not in the order.
  void WaitFor(const Aggregator* a);
  void Join();

 private:
  enum State : int { kWaiting, kRunning, kDone };
  void Help();
  bool Claim(std::size_t i);
  void Run(std::size_t i);

  std::vector<Aggregator*> order_;
  std::unique_ptr<std::atomic<int>[]> state_;
  std::mutex mu_;
  std::condition_variable done_;
  std::vector<std::thread> helpers_;
};

}  // namespace orv::agg
