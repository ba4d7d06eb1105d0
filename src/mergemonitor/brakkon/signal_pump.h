#pragma once
// The message pump of the program: the signals that stand for the Windows messages of the merge
// monitor, read without waiting whenever a loop processes pending messages.
//
//   SIGTERM  the quit message: stop, keep LastSite, end
//   SIGINT   "Stop, Save and exit": stop, clear LastSite, end
//   SIGHUP   the end of the session: the merge run is asked to stop
//
// The signals are blocked for the whole process and read from a signalfd, so no handler runs at an
// arbitrary point: a request takes effect only where the program calls ProcessMessages.

#include <functional>
#include <memory>

#include "base/status.h"
#include "mergemonitor/core/message_pump.h"

namespace orv::merge {

class SignalPump final : public MessagePump {
 public:
  struct Handlers {
    std::function<void()> quit;           // SIGTERM
    std::function<void()> stop_and_exit;  // SIGINT
    std::function<void()> end_session;    // SIGHUP
  };

  // Blocks the signals and opens the signalfd. Io when that fails.
  static Result<std::unique_ptr<SignalPump>> Create();
  ~SignalPump() override;
  SignalPump(const SignalPump&) = delete;
  SignalPump& operator=(const SignalPump&) = delete;

  void set_handlers(Handlers handlers) { handlers_ = std::move(handlers); }

  void ProcessMessages() override;
  // Waits up to `timeout_ms` for a request, then handles what has arrived. Returns true when a
  // request was handled.
  bool WaitAndProcess(int timeout_ms);

 private:
  explicit SignalPump(int fd) : fd_(fd) {}
  bool Drain();

  int fd_ = -1;
  Handlers handlers_;
  bool in_handler_ = false;
};

}  // namespace orv::merge
