/*
 * Takes blocked signals from a non-blocking descriptor and runs the matching handler synchronously
 * on the caller's thread. ProcessMessages and WaitAndProcess both lead into Drain, and in_handler_
 * keeps either from re-entering it while a handler runs.
 */
#include "mergemonitor/brakkon/signal_pump.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

namespace orv::merge {

Result<std::unique_ptr<SignalPump>> SignalPump::Create() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  // Blocking comes before signalfd: a signal left unblocked would take its default action and end
  // the process instead of waiting to be read.
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) {
    const int err = errno;
    return Status::Io(std::string("cannot block the stop signals: ") + std::strerror(err), err);
  }
  const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return Status::Io(std::string("cannot read the stop signals: ") + std::strerror(err), err);
  }
  return std::unique_ptr<SignalPump>(new SignalPump(fd));
}

SignalPump::~SignalPump() {
  if (fd_ >= 0) ::close(fd_);
}

bool SignalPump::Drain() {
  bool handled = false;
  signalfd_siginfo info{};
  // The read fails once nothing is pending, which ends the loop. Standard signals do not queue, so
  // two SIGINTs pending together give one call.
  while (::read(fd_, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info))) {
    handled = true;
    // A handler may run loops that pump again; requests met there wait for the outer drain.
    in_handler_ = true;
    switch (info.ssi_signo) {
      case SIGTERM:
        if (handlers_.quit) handlers_.quit();
        break;
      case SIGINT:
        if (handlers_.stop_and_exit) handlers_.stop_and_exit();
        break;
      case SIGHUP:
        if (handlers_.end_session) handlers_.end_session();
        break;
      default:
        break;
    }
    in_handler_ = false;
  }
  return handled;
}

void SignalPump::ProcessMessages() {
  if (in_handler_) return;
  Drain();
}

bool SignalPump::WaitAndProcess(int timeout_ms) {
  if (in_handler_) return false;
  pollfd p{fd_, POLLIN, 0};
  const int ready = ::poll(&p, 1, timeout_ms);
  // Zero is a timeout and a negative value a failed poll.
  if (ready <= 0) return false;
  return Drain();
}

}  // namespace orv::merge
