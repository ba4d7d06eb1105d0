/*
 * Pairs each aggregator with an atomic state at the same index; whichever thread moves it from
 * waiting to running, a helper or the caller of WaitFor, runs that PrepareFlush, so it runs once
 * per Start.
 */
#include "mergemonitor/aggregators/flush_preparer.h"

#include "mergemonitor/aggregators/aggregator.h"

namespace orv::agg {

void FlushPreparer::Start(std::vector<Aggregator*> order, unsigned helpers) {
  order_ = std::move(order);
  state_ = std::make_unique<std::atomic<int>[]>(order_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) state_[i].store(kWaiting);
  // Threads start last, as they read order_ and state_ without a lock; 4 helpers over 2
  // aggregators start 2.
  for (unsigned t = 0; t < helpers && t < order_.size(); ++t)
    helpers_.emplace_back([this] { Help(); });
}

bool FlushPreparer::Claim(std::size_t i) {
  int expected = kWaiting;
  return state_[i].compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel);
}

void FlushPreparer::Run(std::size_t i) {
  order_[i]->PrepareFlush();
  {
    // Without the lock, the store and notify could fall between a waiter's check and its sleep,
    // leaving it asleep.
    std::lock_guard lock(mu_);
    state_[i].store(kDone, std::memory_order_release);
  }
  done_.notify_all();
}

void FlushPreparer::Help() {
  for (std::size_t i = 0; i < order_.size(); ++i)
    if (Claim(i)) Run(i);
}

void FlushPreparer::WaitFor(const Aggregator* a) {
  for (std::size_t i = 0; i < order_.size(); ++i) {
    if (order_[i] != a) continue;
    if (Claim(i)) {
      Run(i);
      return;
    }
    std::unique_lock lock(mu_);
    done_.wait(lock, [&] { return state_[i].load(std::memory_order_acquire) == kDone; });
    return;
  }
}

void FlushPreparer::Join() {
  for (std::thread& t : helpers_) t.join();
  helpers_.clear();
}

}  // namespace orv::agg
