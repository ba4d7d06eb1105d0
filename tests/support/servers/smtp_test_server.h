#pragma once
// A real SMTP server for the tests: Debian's aiosmtpd run by tests/support/smtp_server.py on
// 127.0.0.1 and a free port, keeping every mail it takes in a folder; stopped when the object goes.

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/status.h"

namespace orv::testing {

struct SmtpServerOptions {
  std::string root;      // where the mails are kept (mail-<n>.eml and mail-<n>.json)
  std::string tls_cert;  // PEM with key and certificate: STARTTLS offered
  std::string user;      // with password: login required (after STARTTLS)
  std::string password;
};

struct ReceivedMail {
  std::string text;      // the message as received
  std::string envelope;  // the JSON side file: from, to, tls, login
};

class SmtpTestServer {
 public:
  SmtpTestServer() = default;
  ~SmtpTestServer() { Stop(); }
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  Status Start(const SmtpServerOptions& options);
  void Stop();
  int port() const { return port_; }
  // The mails received so far, in order.
  std::vector<ReceivedMail> Mails() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string root_;
};

}  // namespace orv::testing
