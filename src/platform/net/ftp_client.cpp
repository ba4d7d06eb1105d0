#include "platform/net/ftp_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

#include "base/ascii.h"
#include "platform/net/curl_codes.h"

namespace orv::net {
namespace {

constexpr std::string_view kMask = "********";
// A listing larger than this is refused rather than held in memory.
constexpr std::size_t kMaxListingBytes = 64u << 20;

void GlobalInitOnce() {
  // curl_global_init is not safe to race; once per process is enough.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasControlChars(std::string_view text) {
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == '\0') return true;
  }
  return false;
}

// Folder and file paths are kept as segments; "." is dropped and ".." removes the segment before
// it where there is one (otherwise it is kept and the server resolves it).
struct RemotePath {
  bool absolute = false;
  std::vector<std::string> segments;
};

RemotePath Resolve(std::string_view current_dir, std::string_view path) {
  RemotePath out;
  auto add = [&out](std::string_view text) {
    std::size_t i = 0;
    while (i <= text.size()) {
      std::size_t slash = text.find('/', i);
      if (slash == std::string_view::npos) slash = text.size();
      std::string_view seg = text.substr(i, slash - i);
      i = slash + 1;
      if (seg.empty() || seg == ".") continue;
      if (seg == "..") {
        if (!out.segments.empty() && out.segments.back() != "..") {
          out.segments.pop_back();
          continue;
        }
        if (out.absolute) continue;  // above "/" stays at "/"
      }
      out.segments.emplace_back(seg);
    }
  };
  if (!path.empty() && path.front() == '/') {
    out.absolute = true;
  } else {
    if (!current_dir.empty() && current_dir.front() == '/') out.absolute = true;
    add(current_dir);
  }
  add(path);
  return out;
}

std::string JoinDir(const RemotePath& path) {
  std::string out = path.absolute ? "/" : "";
  for (std::size_t i = 0; i < path.segments.size(); ++i) {
    if (i > 0) out += '/';
    out += path.segments[i];
  }
  return out;
}

std::string Escape(CURL* handle, std::string_view text) {
  char* escaped = curl_easy_escape(handle, text.data(), static_cast<int>(text.size()));
  if (escaped == nullptr) return std::string(text);
  std::string out(escaped);
  curl_free(escaped);
  return out;
}

// "ftp://host:port/" followed by the escaped segments; a folder URL ends with "/". An absolute
// path starts with "%2F", so the server is asked for "/first" and not for a folder below the
// login folder.
std::string BuildUrl(CURL* handle, const FtpOptions& options, const RemotePath& path, bool folder) {
  std::string url = "ftp://";  // explicit TLS starts on the plain port with AUTH TLS
  const bool ipv6 = options.host.find(':') != std::string::npos;
  if (ipv6) url += '[';
  url += options.host;
  if (ipv6) url += ']';
  url += ':';
  url += std::to_string(options.port == 0 ? 21 : options.port);
  url += '/';
  for (std::size_t i = 0; i < path.segments.size(); ++i) {
    std::string seg = Escape(handle, path.segments[i]);
    if (i == 0 && path.absolute) seg = "%2F" + seg;
    url += seg;
    if (i + 1 < path.segments.size() || folder) url += '/';
  }
  if (path.absolute && path.segments.empty()) url += "%2F/";
  return url;
}

}  // namespace

std::string MaskSecret(std::string_view line, std::string_view password) {
  std::string out;
  std::string_view rest = line;
  std::size_t lead = 0;
  while (lead < rest.size() && (rest[lead] == ' ' || rest[lead] == '\t')) ++lead;
  if (ascii::StartsWithIgnoreCase(rest.substr(lead), "pass") &&
      (rest.size() == lead + 4 || rest[lead + 4] == ' ')) {
    // The command shows its four letters as written, never its argument.
    out.assign(rest.substr(0, lead + 4));
    out += ' ';
    out += kMask;
    return out;
  }
  if (password.empty()) return std::string(line);
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = rest.find(password, pos);
    if (hit == std::string_view::npos) break;
    out.append(rest.substr(pos, hit - pos));
    out += kMask;
    pos = hit + password.size();
  }
  out.append(rest.substr(pos));
  return out;
}

// The libcurl easy handle of one client, with the trace and the reply text of the last command.
class FtpClient::Session {
 public:
  Session(const FtpOptions& options, FtpTrace* trace) : options_(options), trace_(trace) {
    GlobalInitOnce();
    handle_ = curl_easy_init();
  }
  ~Session() {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);  // sends QUIT on a live connection
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  CURL* handle() const { return handle_; }

  // Resets the handle (the live connection stays) and sets what every operation needs.
  Status Prepare(const std::string& url) {
    if (handle_ == nullptr) return Status::Io("could not create the FTP session");
    curl_easy_reset(handle_);
    error_[0] = '\0';
    reply_.clear();
    bool ok = true;
    auto set = [&ok](CURLcode rc) { ok = ok && rc == CURLE_OK; };
    set(curl_easy_setopt(handle_, CURLOPT_URL, url.c_str()));
    set(curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "ftp"));
    set(curl_easy_setopt(handle_, CURLOPT_USERNAME, options_.user.c_str()));
    set(curl_easy_setopt(handle_, CURLOPT_PASSWORD, options_.password.c_str()));
    set(curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, error_));
    // Verbose mode feeds the debug callback only; nothing is printed to the standard streams.
    set(curl_easy_setopt(handle_, CURLOPT_VERBOSE, 1L));
    set(curl_easy_setopt(handle_, CURLOPT_DEBUGFUNCTION, &Session::OnDebug));
    set(curl_easy_setopt(handle_, CURLOPT_DEBUGDATA, this));
    set(curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, options_.connect_timeout_ms));
    set(curl_easy_setopt(handle_, CURLOPT_SERVER_RESPONSE_TIMEOUT, options_.reply_timeout_s));
    set(curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, options_.low_speed_limit_bytes_per_s));
    set(curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, options_.low_speed_time_s));
    if (options_.passive) {
      set(curl_easy_setopt(handle_, CURLOPT_FTPPORT, static_cast<const char*>(nullptr)));
    } else {
      set(curl_easy_setopt(handle_, CURLOPT_FTPPORT, options_.active_address.c_str()));
    }
    if (options_.use_tls) {
      const long level = options_.tls_protect_data ? CURLUSESSL_ALL : CURLUSESSL_CONTROL;
      set(curl_easy_setopt(handle_, CURLOPT_USE_SSL, level));
      set(curl_easy_setopt(handle_, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS)));
      set(curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, options_.tls_verify_peer ? 1L : 0L));
      set(curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, options_.tls_verify_peer ? 2L : 0L));
      if (!options_.tls_ca_file.empty()) {
        set(curl_easy_setopt(handle_, CURLOPT_CAINFO, options_.tls_ca_file.c_str()));
      }
    }
    if (!ok) return Status::Invalid("the FTP options were not accepted");
    return Status::Ok();
  }

  void SetProgress(const FtpProgressFn* progress) {
    progress_ = progress;
    if (progress_ != nullptr && *progress_) {
      curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &Session::OnProgress);
      curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    }
  }

  CURLcode Perform() { return curl_easy_perform(handle_); }

  long ResponseCode() const {
    long code = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  // The Status of a failed operation: the action, then the server's last reply where it gave
  // one, else libcurl's description. Masked like every trace line.
  Status Failure(CURLcode rc, std::string_view action) const {
    std::string detail;
    std::string_view reply = ascii::Trim(reply_);
    if (!reply.empty() && (reply[0] == '4' || reply[0] == '5')) {
      detail = std::string(reply);
    } else if (error_[0] != '\0') {
      detail = error_;
    } else {
      detail = curl_easy_strerror(rc);
    }
    std::string msg = MaskSecret(std::string(action) + ": " + detail, options_.password);
    if (IsLoginOrTlsRefusal(rc)) return Status::Refused(std::move(msg));
    switch (rc) {
      case CURLE_REMOTE_ACCESS_DENIED:
      case CURLE_REMOTE_FILE_NOT_FOUND:
      case CURLE_FTP_COULDNT_RETR_FILE:
        return Status::NotFound(std::move(msg));
      case CURLE_ABORTED_BY_CALLBACK:
        return Status::Cancelled(std::move(msg));
      case CURLE_BAD_DOWNLOAD_RESUME:
      case CURLE_URL_MALFORMAT:
        return Status::Invalid(std::move(msg));
      default:
        return Status::Io(std::move(msg));
    }
  }

 private:
  static int OnDebug(CURL* /*handle*/, curl_infotype type, char* data, size_t size, void* user) {
    auto* self = static_cast<Session*>(user);
    FtpTraceKind kind;
    switch (type) {
      case CURLINFO_TEXT:
        kind = FtpTraceKind::kInfo;
        break;
      case CURLINFO_HEADER_IN:
        kind = FtpTraceKind::kReceived;
        break;
      case CURLINFO_HEADER_OUT:
        kind = FtpTraceKind::kSent;
        break;
      default:
        return 0;  // data and TLS bytes are not logged
    }
    std::string_view text(data, size);
    if (kind == FtpTraceKind::kSent) self->reply_.clear();
    // Split at CR (an LF right after it is dropped) and at a lone LF.
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t end = text.find_first_of("\r\n", i);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(i, end - i);
      i = end;
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      if (line.empty()) continue;
      if (kind == FtpTraceKind::kReceived) {
        if (!self->reply_.empty()) self->reply_ += ' ';
        self->reply_.append(line);
      }
      if (self->trace_ != nullptr) {
        self->trace_->Line(kind, MaskSecret(line, self->options_.password));
      }
    }
    return 0;
  }

  static int OnProgress(void* user, curl_off_t dl_total, curl_off_t dl_now, curl_off_t ul_total,
                        curl_off_t ul_now) {
    auto* self = static_cast<Session*>(user);
    FtpProgress p;
    if (ul_total > 0 || ul_now > 0) {
      p.done_bytes = static_cast<std::uint64_t>(ul_now);
      p.total_bytes = static_cast<std::uint64_t>(ul_total);
    } else {
      p.done_bytes = static_cast<std::uint64_t>(dl_now);
      p.total_bytes = static_cast<std::uint64_t>(dl_total);
    }
    return (*self->progress_)(p) ? 1 : 0;
  }

  const FtpOptions& options_;
  FtpTrace* trace_;
  CURL* handle_ = nullptr;
  char error_[CURL_ERROR_SIZE] = {};
  std::string reply_;  // the server's reply to the last command sent
  const FtpProgressFn* progress_ = nullptr;
};

namespace {

size_t WriteToString(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::string*>(user);
  if (out->size() + size * count > kMaxListingBytes) return 0;  // refused: too large
  out->append(data, size * count);
  return size * count;
}

struct FileSink {
  std::FILE* file = nullptr;
  std::uint64_t written_bytes = 0;
  int write_errno = 0;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<FileSink*>(user);
  size_t n = std::fwrite(data, size, count, sink->file);
  if (n != count) sink->write_errno = errno != 0 ? errno : EIO;
  sink->written_bytes += n * size;
  return n * size;
}

size_t ReadFromFile(char* data, size_t size, size_t count, void* user) {
  auto* file = static_cast<std::FILE*>(user);
  size_t n = std::fread(data, size, count, file);
  if (n < count && std::ferror(file)) return CURL_READFUNC_ABORT;
  return n * size;
}

Status CheckPath(std::string_view path) {
  if (HasControlChars(path)) {
    return Status::Invalid("the remote path holds a line break or NUL and cannot be sent");
  }
  return Status::Ok();
}

}  // namespace

FtpClient::FtpClient(FtpOptions options, FtpTrace* trace)
    : options_(std::move(options)), trace_(trace) {}

FtpClient::~FtpClient() = default;

Status FtpClient::Connect() {
  Disconnect();
  if (options_.host.empty()) return Status::Invalid("no FTP host name was given");
  for (char c : options_.host) {
    if (c == '/' || c == '@' || c == '?' || c == '#' || ascii::IsSpace(c) || c == '\0') {
      return Status::Invalid("the FTP host name \"" + options_.host + "\" is not a host name");
    }
  }
  if (options_.port < 0 || options_.port > 65535) {
    return Status::Invalid("the FTP port " + std::to_string(options_.port) + " is out of range");
  }
  if (HasControlChars(options_.user) || HasControlChars(options_.password)) {
    return Status::Invalid("the FTP user name or password holds a line break or NUL");
  }
  session_ = std::make_unique<Session>(options_, trace_);
  std::string url = BuildUrl(session_->handle(), options_, RemotePath{}, /*folder=*/true);
  ORV_RETURN_IF_ERROR(session_->Prepare(url));
  curl_easy_setopt(session_->handle(), CURLOPT_NOBODY, 1L);
  CURLcode rc = session_->Perform();
  if (rc != CURLE_OK) {
    Status failure =
        session_->Failure(rc, "Could not connect to " + options_.host + ":" +
                                  std::to_string(options_.port == 0 ? 21 : options_.port));
    session_.reset();
    return failure;
  }
  connected_ = true;
  current_dir_.clear();
  return Status::Ok();
}

void FtpClient::Disconnect() {
  session_.reset();
  connected_ = false;
  current_dir_.clear();
}

Status FtpClient::EnsureConnected() {
  if (!connected_ || session_ == nullptr) return Status::Invalid("not connected to an FTP server");
  return Status::Ok();
}

Status FtpClient::ChangeDir(std::string_view folder) { return EnterDir(current_dir_, folder); }

Status FtpClient::ChangeDirFromLogin(std::string_view folder) { return EnterDir("", folder); }

Status FtpClient::EnterDir(std::string_view from_dir, std::string_view folder) {
  ORV_RETURN_IF_ERROR(EnsureConnected());
  ORV_RETURN_IF_ERROR(CheckPath(folder));
  RemotePath target = Resolve(from_dir, folder);
  std::string url = BuildUrl(session_->handle(), options_, target, /*folder=*/true);
  ORV_RETURN_IF_ERROR(session_->Prepare(url));
  curl_easy_setopt(session_->handle(), CURLOPT_NOBODY, 1L);
  CURLcode rc = session_->Perform();
  if (rc != CURLE_OK) {
    return session_->Failure(
        rc, "Could not change to the remote folder \"" + std::string(folder) + "\"");
  }
  current_dir_ = JoinDir(target);
  return Status::Ok();
}

Status FtpClient::MakeDir(std::string_view folder) {
  ORV_RETURN_IF_ERROR(EnsureConnected());
  ORV_RETURN_IF_ERROR(CheckPath(folder));
  if (ascii::Trim(folder).empty()) return Status::Invalid("no remote folder name was given");
  RemotePath here = Resolve(current_dir_, "");
  std::string url = BuildUrl(session_->handle(), options_, here, /*folder=*/true);
  ORV_RETURN_IF_ERROR(session_->Prepare(url));
  // Quote commands go out before the transfer enters `here`, in whatever folder the server was
  // left in (a failed CWD of a folder chain leaves it part way): a relative name is made
  // absolute from the login folder and the tracked current folder.
  std::string target(folder);
  char* entry = nullptr;
  if (target.front() != '/' &&
      curl_easy_getinfo(session_->handle(), CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK &&
      entry != nullptr && entry[0] == '/') {
    std::string base = !current_dir_.empty() && current_dir_.front() == '/' ? current_dir_ : entry;
    if (!current_dir_.empty() && current_dir_.front() != '/') {
      if (base.back() != '/') base += '/';
      base += current_dir_;
    }
    if (base.back() != '/') base += '/';
    target = base + target;
  }
  const std::string command = "MKD " + target;
  curl_slist* quote = curl_slist_append(nullptr, command.c_str());
  if (quote == nullptr) return Status::Io("could not build the MKD command");
  curl_easy_setopt(session_->handle(), CURLOPT_QUOTE, quote);
  curl_easy_setopt(session_->handle(), CURLOPT_NOBODY, 1L);
  CURLcode rc = session_->Perform();
  curl_easy_setopt(session_->handle(), CURLOPT_QUOTE, static_cast<curl_slist*>(nullptr));
  curl_slist_free_all(quote);
  if (rc != CURLE_OK) {
    return session_->Failure(rc,
                             "Could not create the remote folder \"" + std::string(folder) + "\"");
  }
  return Status::Ok();
}

Result<std::vector<FtpEntry>> FtpClient::List(std::string_view folder, std::string_view mask) {
  ORV_RETURN_IF_ERROR(EnsureConnected());
  ORV_RETURN_IF_ERROR(CheckPath(folder));
  RemotePath target = Resolve(current_dir_, folder);
  std::string url = BuildUrl(session_->handle(), options_, target, /*folder=*/true);
  const std::string shown = JoinDir(target).empty() ? "." : JoinDir(target);

  std::string body;
  bool machine = true;
  for (int attempt = 0; attempt < 2; ++attempt) {
    body.clear();
    ORV_RETURN_IF_ERROR(session_->Prepare(url));
    if (machine) curl_easy_setopt(session_->handle(), CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(session_->handle(), CURLOPT_WRITEFUNCTION, &WriteToString);
    curl_easy_setopt(session_->handle(), CURLOPT_WRITEDATA, &body);
    CURLcode rc = session_->Perform();
    if (rc == CURLE_OK) break;
    const long code = session_->ResponseCode();
    if (machine && code >= 500 && code <= 504) {
      machine = false;  // the server has no MLSD: ask for the ordinary listing
      continue;
    }
    if (rc == CURLE_WRITE_ERROR) {
      return Status::Io("The listing of \"" + shown + "\" is larger than " +
                        std::to_string(kMaxListingBytes) + " bytes");
    }
    return session_->Failure(rc, "Could not list the remote folder \"" + shown + "\"");
  }

  std::vector<FtpEntry> entries;
  const std::int64_t now_unix_s = static_cast<std::int64_t>(std::time(nullptr));
  std::size_t i = 0;
  while (i < body.size()) {
    std::size_t end = body.find('\n', i);
    if (end == std::string::npos) end = body.size();
    std::string_view line(body.data() + i, end - i);
    i = end + 1;
    std::optional<FtpEntry> entry = machine ? ParseMlsdLine(line) : ParseListLine(line, now_unix_s);
    if (!entry || entry->name == "." || entry->name == "..") continue;
    if (!MatchesDosMask(entry->name, mask)) continue;
    entries.push_back(std::move(*entry));
  }
  return entries;
}

Result<std::uint64_t> FtpClient::Size(std::string_view remote_path) {
  ORV_RETURN_IF_ERROR(EnsureConnected());
  ORV_RETURN_IF_ERROR(CheckPath(remote_path));
  RemotePath target = Resolve(current_dir_, remote_path);
  if (target.segments.empty()) return Status::Invalid("no remote file name was given");
  std::string url = BuildUrl(session_->handle(), options_, target, /*folder=*/false);
  ORV_RETURN_IF_ERROR(session_->Prepare(url));
  curl_easy_setopt(session_->handle(), CURLOPT_NOBODY, 1L);
  CURLcode rc = session_->Perform();
  if (rc != CURLE_OK) {
    return session_->Failure(rc, "Could not read the size of \"" + std::string(remote_path) + "\"");
  }
  curl_off_t length = -1;
  curl_easy_getinfo(session_->handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length < 0) {
    return Status::NotFound("The server gave no size for \"" + std::string(remote_path) + "\"");
  }
  return static_cast<std::uint64_t>(length);
}

Result<FtpDownloadResult> FtpClient::Download(std::string_view remote_path,
                                              const std::string& local_path, FtpDownloadMode mode,
                                              const FtpProgressFn& progress) {
  ORV_RETURN_IF_ERROR(EnsureConnected());
  ORV_RETURN_IF_ERROR(CheckPath(remote_path));
  RemotePath target = Resolve(current_dir_, remote_path);
  if (target.segments.empty()) return Status::Invalid("no remote file name was given");

  FtpDownloadResult result;
  // The local file is opened without following a link (a link planted under the name fails the
  // call instead of redirecting the write) and without waiting on a pipe.
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  flags |= mode == FtpDownloadMode::kResume ? O_APPEND : O_TRUNC;
  int fd = ::open(local_path.c_str(), flags, 0644);
  if (fd < 0) {
    int err = errno;
    return Status::Io("Could not open the local file \"" + local_path + "\": " + std::strerror(err),
                      err);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::Invalid("The local file \"" + local_path + "\" is not a regular file");
  }
  if (mode == FtpDownloadMode::kResume) {
    result.resumed_from_bytes = static_cast<std::uint64_t>(st.st_size);
  }
  FileSink sink;
  sink.file = ::fdopen(fd, mode == FtpDownloadMode::kResume ? "ab" : "wb");
  if (sink.file == nullptr) {
    int err = errno;
    ::close(fd);
    return Status::Io("Could not open the local file \"" + local_path + "\": " + std::strerror(err),
                      err);
  }
  std::string url = BuildUrl(session_->handle(), options_, target, /*folder=*/false);
  Status prepared = session_->Prepare(url);
  CURLcode rc = CURLE_FAILED_INIT;
  if (prepared.ok()) {
    curl_easy_setopt(session_->handle(), CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(session_->handle(), CURLOPT_WRITEDATA, &sink);
    if (result.resumed_from_bytes > 0) {
      curl_easy_setopt(session_->handle(), CURLOPT_RESUME_FROM_LARGE,
                       static_cast<curl_off_t>(result.resumed_from_bytes));
    }
    session_->SetProgress(&progress);
    rc = session_->Perform();
  }
  const bool closed = std::fclose(sink.file) == 0;
  result.received_bytes = sink.written_bytes;

  Status failure;
  if (!prepared.ok()) {
    failure = prepared;
  } else if (rc != CURLE_OK) {
    if (rc == CURLE_WRITE_ERROR && sink.write_errno != 0) {
      failure = Status::Io("Could not write the local file \"" + local_path +
                               "\": " + std::strerror(sink.write_errno),
                           sink.write_errno);
    } else {
      failure = session_->Failure(rc, "Could not download \"" + std::string(remote_path) + "\"");
    }
  } else if (!closed) {
    failure = Status::Io("Could not write the local file \"" + local_path + "\"", errno);
  }
  if (!failure.ok()) {
    // A broken whole-file fetch leaves nothing that could pass for a complete copy; a broken
    // resume keeps its bytes for the next resume.
    if (mode == FtpDownloadMode::kOverwrite) std::remove(local_path.c_str());
    return failure;
  }
  return result;
}

Status FtpClient::Upload(const std::string& local_path, std::string_view remote_path,
                         const FtpProgressFn& progress) {
  ORV_RETURN_IF_ERROR(EnsureConnected());
  ORV_RETURN_IF_ERROR(CheckPath(remote_path));
  RemotePath target = Resolve(current_dir_, remote_path);
  if (target.segments.empty()) return Status::Invalid("no remote file name was given");
  std::FILE* file = std::fopen(local_path.c_str(), "rb");
  if (file == nullptr) {
    int err = errno;
    return Status::Io("Could not open the local file \"" + local_path + "\": " + std::strerror(err),
                      err);
  }
  struct stat st {};
  if (::fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(file);
    return Status::Invalid("The local file \"" + local_path + "\" is not a regular file");
  }
  std::string url = BuildUrl(session_->handle(), options_, target, /*folder=*/false);
  Status prepared = session_->Prepare(url);
  CURLcode rc = CURLE_FAILED_INIT;
  if (prepared.ok()) {
    curl_easy_setopt(session_->handle(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(session_->handle(), CURLOPT_READFUNCTION, &ReadFromFile);
    curl_easy_setopt(session_->handle(), CURLOPT_READDATA, file);
    curl_easy_setopt(session_->handle(), CURLOPT_INFILESIZE_LARGE,
                     static_cast<curl_off_t>(st.st_size));
    session_->SetProgress(&progress);
    rc = session_->Perform();
  }
  std::fclose(file);
  if (!prepared.ok()) return prepared;
  if (rc != CURLE_OK) {
    return session_->Failure(
        rc, "Could not upload \"" + local_path + "\" as \"" + std::string(remote_path) + "\"");
  }
  return Status::Ok();
}

}  // namespace orv::net
