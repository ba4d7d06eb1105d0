#pragma once
// What the control thread of the merging service and its worker share: the termination request
// and the pause state. The worker waits through it, so a stop ends every wait at once and a pause
// holds the worker before its next step.

#include <condition_variable>
#include <mutex>

namespace orv::svc {

// How the worker waits. The real one sleeps on a condition variable; tests step virtual time.
class Waiter {
 public:
  virtual ~Waiter() = default;
  // Waits `ms` milliseconds or until termination is requested. False when termination is
  // requested (before or during the wait).
  virtual bool SleepFor(int ms) = 0;
  // Blocks while the service is paused. False when termination is requested.
  virtual bool Step() = 0;
  virtual bool TerminationRequested() const = 0;
  // The worker asks for its own end (the merge monitor program is missing).
  virtual void RequestTermination() = 0;
};

class ServiceControl final : public Waiter {
 public:
  bool SleepFor(int ms) override;
  bool Step() override;
  bool TerminationRequested() const override;
  void RequestTermination() override;

  void Pause();
  void Continue();
  bool paused() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool terminate_ = false;
  bool paused_ = false;
};

}  // namespace orv::svc
