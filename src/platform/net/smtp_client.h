#pragma once
// Sends one mail message: over SMTP with libcurl, or through the system's sendmail program.
//
// SMTP. STARTTLS is used whenever the server offers it. When a user name is set the client
// logs in (the mechanisms the server offers), and then TLS is required: a server that does not
// offer STARTTLS is refused before the password is sent. The password goes to libcurl as a login
// option and is masked (as in ftp_client.h) in every trace line and error message.
//
// sendmail. The program is started directly (no shell) as `<program> -t -oi`, the message text
// is written to its standard input, and its exit status is the result: recipients come from the
// message's headers, which BuildMailText has checked.
//
// Errors: kInvalid (bad address, header text with a line break, bad options), kRefused (login
// or TLS refused, a recipient refused), kIo (no connection, a time-out, the program could not
// run or failed), kNotFound (an attachment or the program is missing).

#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/net/mail_message.h"

namespace orv::net {

struct SmtpOptions {
  std::string host;
  int port = 25;         // 0 means 25
  std::string user;      // "" = no login
  std::string password;  // with user
  bool tls_verify_peer = true;
  std::string tls_ca_file;  // certificate file to trust; empty: the system's store
  long connect_timeout_ms = 30000;
  long reply_timeout_s = 60;
};

// Receives the SMTP conversation, one line at a time, already masked.
class SmtpTrace {
 public:
  virtual ~SmtpTrace() = default;
  virtual void Line(std::string_view line) = 0;
};

// Sends the message (built with BuildMailText) to the server.
Status SendMailSmtp(const SmtpOptions& options, const MailMessage& message,
                    SmtpTrace* trace = nullptr);

// Writes the message (built with BuildMailText) to `<program> -t -oi`.
Status SendMailSendmail(const std::string& program, const MailMessage& message);

}  // namespace orv::net
