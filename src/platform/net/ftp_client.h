#pragma once
// An FTP client: connect and log in, change and list remote folders, fetch a file (whole or from
// a byte offset), store a file. Built on libcurl; plain FTP or FTP over explicit TLS ("AUTH TLS").
//
// Paths. A remote path without a leading "/" is taken relative to the current remote folder,
// which starts as the folder the server puts the user in after the login; one with a leading "/"
// is absolute on the server. ChangeDir moves the current folder.
//
// Secrets. The password is given to libcurl as a login option, never as part of a URL, and every
// line that reaches the trace (commands, replies, libcurl's own verbose text) and every error
// message passes through a mask first: the "PASS" command is shown as "PASS ********", and the
// password text is replaced by "********" wherever else it would appear.
//
// Errors come back as Status; where the server answered, its reply text is in the message:
//   kRefused    the server refused the login (wrong user or password) or the TLS session
//   kNotFound   the remote file or folder is not there (or may not be read)
//   kIo         no connection, a time-out, a broken transfer, a local file that cannot be written
//   kCancelled  the progress callback asked to stop
//   kInvalid    bad options or a path that cannot be sent (CR, LF or NUL in it)
//
// One thread at a time per client; distinct clients may be used on distinct threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/net/ftp_listing.h"

namespace orv::net {

struct FtpOptions {
  std::string host;
  int port = 21;  // 0 means 21
  std::string user;
  std::string password;
  bool passive = true;               // false: active mode (the server connects back to us)
  std::string active_address = "-";  // PORT address in active mode; "-" is the control link's own
  bool use_tls = false;  // explicit FTPS: AUTH TLS before the login; required, never dropped
  bool tls_protect_data = true;  // with use_tls: data connections protected too (PROT P)
  bool tls_verify_peer = true;
  std::string tls_ca_file;               // certificate file to trust; empty: the system's store
  long connect_timeout_ms = 30000;       // TCP connect, TLS handshake, greeting and login
  long reply_timeout_s = 60;             // longest wait for any one server reply
  long low_speed_limit_bytes_per_s = 1;  // a transfer slower than this ...
  long low_speed_time_s = 60;            // ... for this long is given up
};

// Kinds of trace lines: a command we sent, a reply the server sent, libcurl's own remark.
enum class FtpTraceKind : std::uint8_t { kSent, kReceived, kInfo };

// Receives the command log, one line at a time, already masked. Called on the client's thread
// while an operation runs.
class FtpTrace {
 public:
  virtual ~FtpTrace() = default;
  virtual void Line(FtpTraceKind kind, std::string_view line) = 0;
};

struct FtpProgress {
  std::uint64_t done_bytes = 0;   // bytes moved by this transfer so far
  std::uint64_t total_bytes = 0;  // bytes this transfer will move; 0 when not known yet
};

// Called during a transfer, at least about once a second. Returns true to stop the transfer,
// which then fails with kCancelled.
using FtpProgressFn = std::function<bool(const FtpProgress&)>;

enum class FtpDownloadMode : std::uint8_t {
  kOverwrite,  // fetch the whole file; the local file is replaced
  kResume,     // keep the local bytes and fetch only what lies beyond them (append)
};

struct FtpDownloadResult {
  std::uint64_t resumed_from_bytes = 0;  // local bytes kept (kResume)
  std::uint64_t received_bytes = 0;      // bytes fetched by this call
};

class FtpClient {
 public:
  // The trace, when given, must outlive the client.
  explicit FtpClient(FtpOptions options, FtpTrace* trace = nullptr);
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  // Connects, logs in and enters the login folder. On failure the client stays disconnected.
  Status Connect();
  // Closes the connection (sends QUIT when connected). Never fails; safe when not connected.
  void Disconnect();
  bool connected() const noexcept { return connected_; }

  // Enters a remote folder (".." goes one up). On failure the current folder is unchanged.
  Status ChangeDir(std::string_view folder);
  // The same for a folder given relative to the login folder (or absolute), wherever the
  // current folder is.
  Status ChangeDirFromLogin(std::string_view folder);
  // The current remote folder as this client tracks it: "" for the login folder, else the
  // folders entered since, joined by "/" (absolute when it begins with "/").
  const std::string& current_dir() const noexcept { return current_dir_; }

  // Creates a remote folder (MKD), given relative to the current folder or absolute. The
  // current folder is unchanged. Fails with the server's reply when it refuses.
  Status MakeDir(std::string_view folder);

  // Lists a remote folder ("" = the current one). Uses the machine listing (MLSD) where the
  // server has it, else the ordinary listing (LIST) read as a Unix or DOS listing. With a mask,
  // only entries whose names match it (DOS wildcards "*" and "?", ASCII case ignored) are kept.
  // Entries "." and ".." are never returned.
  Result<std::vector<FtpEntry>> List(std::string_view folder = {}, std::string_view mask = {});

  // The size of a remote file in bytes (the SIZE command).
  Result<std::uint64_t> Size(std::string_view remote_path);

  // Fetches a remote file into local_path (binary). kOverwrite replaces the local file; on a
  // failure the partly written local file is removed, so a broken transfer never looks like a
  // complete copy. kResume appends what lies beyond the local file's size; a local file as large
  // as the remote one fetches nothing; one larger than the remote file fails with kInvalid and is
  // left as it is; on a failure the bytes already appended stay, ready for the next resume.
  Result<FtpDownloadResult> Download(std::string_view remote_path, const std::string& local_path,
                                     FtpDownloadMode mode, const FtpProgressFn& progress = {});

  // Stores a local file as remote_path (binary), replacing a remote file of that name.
  Status Upload(const std::string& local_path, std::string_view remote_path,
                const FtpProgressFn& progress = {});

  const FtpOptions& options() const noexcept { return options_; }

 private:
  class Session;  // the libcurl handle and the per-operation plumbing

  Status EnsureConnected();
  Status EnterDir(std::string_view from_dir, std::string_view folder);

  FtpOptions options_;
  FtpTrace* trace_;
  std::unique_ptr<Session> session_;
  bool connected_ = false;
  std::string current_dir_;
};

// Replaces the password and the argument of a PASS command in a line that is about to be logged.
// Exposed for the tests and for callers that log texts of their own.
std::string MaskSecret(std::string_view line, std::string_view password);

}  // namespace orv::net
