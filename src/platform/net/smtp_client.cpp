#include "platform/net/smtp_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/ascii.h"
#include "platform/net/curl_codes.h"
#include "platform/net/ftp_client.h"

extern char** environ;

namespace orv::net {
namespace {

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What libcurl reads the message from.
struct Source {
  std::string_view text;
  std::size_t offset = 0;
};

size_t ReadFromText(char* data, size_t size, size_t count, void* user) {
  auto* source = static_cast<Source*>(user);
  const std::size_t n = std::min(size * count, source->text.size() - source->offset);
  std::memcpy(data, source->text.data() + source->offset, n);
  source->offset += n;
  return n;
}

// Masks the login: the AUTH command keeps its mechanism only, and every line the client sends
// while the login is going on (the encoded user and password) is replaced.
class Conversation {
 public:
  Conversation(SmtpTrace* trace, const SmtpOptions& options) : trace_(trace), options_(options) {}

  void Sent(std::string_view line) {
    if (ascii::StartsWithIgnoreCase(line, "AUTH ")) {
      in_login_ = true;
      const std::size_t blank = line.find(' ', 5);
      Emit("> " + std::string(line.substr(0, blank)) +
           (blank == std::string_view::npos ? "" : " ********"));
      return;
    }
    if (in_login_) {
      Emit("> ********");
      return;
    }
    Emit("> " + MaskSecret(line, options_.password));
  }
  void Received(std::string_view line) {
    if (in_login_ && !line.starts_with("334")) in_login_ = false;
    if (line.starts_with("4") || line.starts_with("5")) last_error_reply_ = line;
    Emit("< " + MaskSecret(line, options_.password));
  }
  void Info(std::string_view line) { Emit("* " + MaskSecret(line, options_.password)); }
  const std::string& last_error_reply() const { return last_error_reply_; }

 private:
  void Emit(const std::string& line) {
    if (trace_ != nullptr) trace_->Line(line);
  }
  SmtpTrace* trace_;
  const SmtpOptions& options_;
  bool in_login_ = false;
  std::string last_error_reply_;
};

int OnDebug(CURL* /*handle*/, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
  auto* talk = static_cast<Conversation*>(user);
  std::string_view text(data, size);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(i, end - i);
    i = end;
    while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) ++i;
    if (line.empty()) continue;
    if (type == CURLINFO_HEADER_OUT) {
      talk->Sent(line);
    } else if (type == CURLINFO_HEADER_IN) {
      talk->Received(line);
    } else {
      talk->Info(line);
    }
  }
  return 0;
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

Status CheckHost(const std::string& host, int port) {
  if (host.empty()) return Status::Invalid("No mail server was given");
  for (char c : host) {
    if (c == '/' || c == '@' || c == '?' || c == '#' || ascii::IsSpace(c) || c == '\0') {
      return Status::Invalid("The mail server name \"" + host + "\" is not a host name");
    }
  }
  if (port < 0 || port > 65535) {
    return Status::Invalid("The mail server port " + std::to_string(port) + " is out of range");
  }
  return Status::Ok();
}

}  // namespace

Status SendMailSmtp(const SmtpOptions& options, const MailMessage& message, SmtpTrace* trace) {
  ORV_RETURN_IF_ERROR(CheckHost(options.host, options.port));
  ORV_RETURN_IF_ERROR(CheckHeaderText("user name", options.user));
  ORV_RETURN_IF_ERROR(CheckHeaderText("password", options.password));
  Result<std::string> text = BuildMailText(message, MailDateNow(), MakeBoundary());
  if (!text.ok()) return text.status();

  GlobalInitOnce();
  std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  if (!handle) return Status::Io("Could not create the mail session");
  CURL* h = handle.get();

  const bool ipv6 = options.host.find(':') != std::string::npos;
  const int port = options.port == 0 ? 25 : options.port;
  const std::string url = "smtp://" + std::string(ipv6 ? "[" : "") + options.host +
                          std::string(ipv6 ? "]" : "") + ":" + std::to_string(port);
  const std::string from = "<" + message.from + ">";
  std::unique_ptr<curl_slist, SlistDeleter> recipients;
  for (const std::string& to : message.to) {
    curl_slist* grown = curl_slist_append(recipients.get(), ("<" + to + ">").c_str());
    if (grown == nullptr) return Status::Io("Could not build the recipient list");
    recipients.release();
    recipients.reset(grown);
  }

  Conversation talk(trace, options);
  Source source{*text, 0};
  char error[CURL_ERROR_SIZE] = {};
  bool ok = true;
  auto set = [&ok](CURLcode rc) { ok = ok && rc == CURLE_OK; };
  set(curl_easy_setopt(h, CURLOPT_URL, url.c_str()));
  set(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp"));
  set(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error));
  set(curl_easy_setopt(h, CURLOPT_VERBOSE, 1L));
  set(curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &OnDebug));
  set(curl_easy_setopt(h, CURLOPT_DEBUGDATA, &talk));
  set(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms));
  set(curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, options.reply_timeout_s));
  // STARTTLS whenever offered; required before a login so that no password crosses in clear.
  const bool login = !options.user.empty();
  set(curl_easy_setopt(
      h, CURLOPT_USE_SSL,
      login ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_TRY)));
  set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, options.tls_verify_peer ? 1L : 0L));
  set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, options.tls_verify_peer ? 2L : 0L));
  if (!options.tls_ca_file.empty())
    set(curl_easy_setopt(h, CURLOPT_CAINFO, options.tls_ca_file.c_str()));
  if (login) {
    set(curl_easy_setopt(h, CURLOPT_USERNAME, options.user.c_str()));
    set(curl_easy_setopt(h, CURLOPT_PASSWORD, options.password.c_str()));
  }
  set(curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str()));
  set(curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get()));
  set(curl_easy_setopt(h, CURLOPT_UPLOAD, 1L));
  set(curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadFromText));
  set(curl_easy_setopt(h, CURLOPT_READDATA, &source));
  set(curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text->size())));
  if (!ok) return Status::Invalid("The mail options were not accepted");

  const CURLcode rc = curl_easy_perform(h);
  if (rc == CURLE_OK) return Status::Ok();
  std::string detail = !talk.last_error_reply().empty() ? talk.last_error_reply()
                       : error[0] != '\0'               ? std::string(error)
                                                        : std::string(curl_easy_strerror(rc));
  std::string msg = MaskSecret("Could not send the mail through " + options.host + ":" +
                                   std::to_string(port) + ": " + detail,
                               options.password);
  if (IsLoginOrTlsRefusal(rc) || rc == CURLE_SEND_FAIL_REWIND || !talk.last_error_reply().empty())
    return Status::Refused(std::move(msg));
  return Status::Io(std::move(msg));
}

Status SendMailSendmail(const std::string& program, const MailMessage& message) {
  if (program.empty() || program.front() != '/') {
    return Status::Invalid("The sendmail program must be given with its full path");
  }
  if (::access(program.c_str(), X_OK) != 0) {
    return Status::NotFound("The sendmail program " + program + " is not there");
  }
  Result<std::string> text = BuildMailText(message, MailDateNow(), MakeBoundary());
  if (!text.ok()) return text.status();

  // A socket pair rather than a pipe: send() with MSG_NOSIGNAL fails instead of raising SIGPIPE
  // when the program ends before it has read everything.
  int in[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0)
    return Status::Io("Could not start " + program, errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  std::vector<std::string> args = {program, "-t", "-oi"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  if (spawned != 0) {
    ::close(in[1]);
    return Status::Io("Could not start " + program + ": " + std::strerror(spawned), spawned);
  }
  std::size_t done = 0;
  bool write_failed = false;
  while (done < text->size()) {
    const ssize_t n = ::send(in[1], text->data() + done, text->size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      write_failed = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(in[1]);
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) {
    const std::string how = WIFEXITED(wstatus)
                                ? "exit status " + std::to_string(WEXITSTATUS(wstatus))
                                : "signal " + std::to_string(WTERMSIG(wstatus));
    return Status::Io(program + " did not take the mail (" + how + ")");
  }
  if (write_failed) return Status::Io(program + " did not read the whole mail");
  return Status::Ok();
}

}  // namespace orv::net
