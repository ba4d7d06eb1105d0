#include "services/stroven/service_control.h"

#include <chrono>

namespace orv::svc {

bool ServiceControl::SleepFor(int ms) {
  std::unique_lock<std::mutex> lock(mu_);
  if (ms > 0) {
    cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return terminate_; });
  }
  return !terminate_;
}

bool ServiceControl::Step() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return terminate_ || !paused_; });
  return !terminate_;
}

bool ServiceControl::TerminationRequested() const {
  std::lock_guard<std::mutex> lock(mu_);
  return terminate_;
}

void ServiceControl::RequestTermination() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    terminate_ = true;
  }
  cv_.notify_all();
}

void ServiceControl::Pause() {
  std::lock_guard<std::mutex> lock(mu_);
  paused_ = true;
}

void ServiceControl::Continue() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    paused_ = false;
  }
  cv_.notify_all();
}

bool ServiceControl::paused() const {
  std::lock_guard<std::mutex> lock(mu_);
  return paused_;
}

}  // namespace orv::svc
