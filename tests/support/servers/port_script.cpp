/*
 * Starts a child process and learns from its first output line which port it listens on.
 * StartPortScript looks after the child until that line is accepted; from then on the caller holds
 * the pid and must hand it to StopChild, which ends the process and reaps it. A start that fails
 * after the fork goes through StopChild as well.
 */
#include "support/servers/port_script.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace orv::testing {

Status StartPortScript(const std::vector<std::string>& args, const std::string& what, pid_t* pid,
                       int* port) {
  *pid = -1;
  *port = 0;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return Status::Io("pipe", errno);
  std::vector<std::string> copy = args;
  const pid_t child = ::fork();
  if (child < 0) return Status::Io("fork", errno);
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) ::dup2(devnull, STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  *pid = child;
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // One read may bring just part of the line, so pieces are gathered until a newline, and poll
  // gets what is left of the single 15 s deadline.
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pfd{out[0], POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[128];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  // Timeout, end of output and a wrong first line are all caught here. For "PORT 2525\n", atoi
  // starts at index 5 and stops at the newline: 2525.
  if (line.rfind("PORT ", 0) != 0) {
    StopChild(pid);
    return Status::Io("the " + what + " did not start");
  }
  *port = std::atoi(line.c_str() + 5);
  return Status::Ok();
}

void StopChild(pid_t* pid) {
  if (*pid <= 0) return;
  ::kill(*pid, SIGTERM);
  // 100 tries 50 ms apart make up the 5 s; the waitpid that sees the exit also reaps the child.
  for (int i = 0; i < 100; ++i) {
    int wstatus = 0;
    if (::waitpid(*pid, &wstatus, WNOHANG) == *pid) {
      *pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(*pid, SIGKILL);
  ::waitpid(*pid, nullptr, 0);
  *pid = -1;
}

}  // namespace orv::testing
