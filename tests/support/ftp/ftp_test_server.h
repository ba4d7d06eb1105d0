#pragma once
// Test fixtures around a real FTP server: Debian's pyftpdlib run by tests/support/ftp_server.py
// on 127.0.0.1 and a free port, serving one folder to one user, stopped when the object goes.
// Also a listener that accepts connections and never answers, for time-out tests.

#include <sys/types.h>

#include <string>

#include "base/status.h"

namespace orv::testing {

struct FtpServerOptions {
  std::string root;  // folder served
  std::string user = "loguser";
  std::string password = "s3cret-Pa55";
  std::string tls_cert;  // PEM with key and certificate: explicit TLS required
  bool no_mlsd = false;  // answer MLSD with 500
};

class FtpTestServer {
 public:
  FtpTestServer() = default;
  ~FtpTestServer() { Stop(); }
  FtpTestServer(const FtpTestServer&) = delete;
  FtpTestServer& operator=(const FtpTestServer&) = delete;

  // Starts the server and waits (at most 15 s) until it listens.
  Status Start(const FtpServerOptions& options);
  // Stops it (SIGTERM, then SIGKILL after 5 s). Safe when not started.
  void Stop();
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A socket on 127.0.0.1 that completes TCP connections (the kernel does) but never sends a byte.
class SilentListener {
 public:
  SilentListener() = default;
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  Status Start();
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Writes a self-signed certificate and key for 127.0.0.1 into one PEM file (openssl command).
Status MakeSelfSignedCert(const std::string& pem_path);

}  // namespace orv::testing
