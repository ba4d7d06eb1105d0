/*
 * Runs a Python FTP server as a child process and learns its port from the first line it prints,
 * so tests can talk to a real server. Start forks and waits, Stop ends and reaps the child, and a
 * pid_ above 0 marks a child that is still to be reaped. SilentListener and MakeSelfSignedCert
 * stand alone and supply a mute peer and a TLS certificate.
 */
#include "support/ftp/ftp_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace orv::testing {
namespace {

constexpr const char* kPython = "/usr/bin/python3";  // Debian's, where pyftpdlib is installed

}  // namespace

Status FtpTestServer::Start(const FtpServerOptions& options) {
  Stop();
  int out[2];
  // Both ends close on exec; the copy that dup2 makes as the child's stdout doesn't carry the
  // flag, so that one stays open in the server.
  if (::pipe2(out, O_CLOEXEC) != 0) return Status::Io("pipe", errno);
  std::string script = std::string(ORV_SOURCE_DIR) + "/tests/support/ftp_server.py";
  std::vector<std::string> args = {kPython,  script,       "--root",     options.root,
                                   "--user", options.user, "--password", options.password};
  if (!options.tls_cert.empty()) {
    args.push_back("--tls");
    args.push_back(options.tls_cert);
  }
  if (options.no_mlsd) args.push_back("--no-mlsd");
  pid_t pid = ::fork();
  if (pid < 0) return Status::Io("fork", errno);
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) ::dup2(devnull, STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(kPython, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  pid_ = pid;
  std::string line;
  // One deadline for the whole line, so a line that comes in pieces doesn't restart the 15
  // seconds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pfd{out[0], POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[128];
    ssize_t n = ::read(out[0], buf, sizeof buf);
    // Zero is end of file: the parent has closed its write end, so a child that dies early ends
    // the wait at once.
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  if (line.rfind("PORT ", 0) != 0) {
    Stop();
    return Status::Io("the test FTP server did not start (is python3-pyftpdlib installed?)");
  }
  // Skips the five characters of the prefix: "PORT 40123" gives 40123.
  port_ = std::atoi(line.c_str() + 5);
  return Status::Ok();
}

void FtpTestServer::Stop() {
  // Also keeps kill from getting 0 or -1, which would signal many processes at once.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    int wstatus = 0;
    if (::waitpid(pid_, &wstatus, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

SilentListener::~SilentListener() {
  if (fd_ >= 0) ::close(fd_);
}

Status SilentListener::Start() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return Status::Io("socket", errno);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below.
  addr.sin_port = 0;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    return Status::Io("bind", errno);
  }
  if (::listen(fd_, 16) != 0) return Status::Io("listen", errno);
  socklen_t len = sizeof addr;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return Status::Io("getsockname", errno);
  }
  port_ = ntohs(addr.sin_port);
  return Status::Ok();
}

Status MakeSelfSignedCert(const std::string& pem_path) {
  std::string key = pem_path + ".key";
  std::string crt = pem_path + ".crt";
  std::string cmd =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
      " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
      key + "' -out '" + crt + "' >/dev/null 2>&1 && cat '" + key + "' '" + crt + "' > '" +
      pem_path + "'";
  // The && chain gives 0 only if both openssl and cat succeed. The .key and .crt files stay beside
  // the PEM.
  if (std::system(cmd.c_str()) != 0) return Status::Io("openssl could not make a certificate");
  return Status::Ok();
}

}  // namespace orv::testing
