/*
 * Downloads log files over FTP for a driver: it connects, enters the start folder, walks a
 * ";"-separated list of folders and masks, and fetches the regular files that are not already
 * present with the same size. DownloadLogs runs the whole sequence through DownloadList,
 * DownloadFolder and FetchFile, and ends by disconnecting whether or not a step failed. During a
 * transfer the client calls back into OnWork, which reports to the driver and polls it for a stop.
 * That stop and AbortButtonClick meet in abort_, which the loops and the callback's result both
 * read. Bind comes before a connection, since a successful one stores the host in the install
 * folder.
 */
#include "mergemonitor/fetch/tfrmdownld.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/ascii.h"
#include "mergemonitor/core/progress_codes.h"
#include "mergemonitor/fetch/ftp_host_ini.h"

namespace orv::merge {
namespace {

// Progress of a transfer goes to the driver at most this often (and at its end).
constexpr std::int64_t kReportEveryMs = 100;

// The steady clock keeps intervals and speeds right when the system time is changed during a
// transfer.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A listing name that may become a local file: a plain base name without separators, control
// characters, "." or "..".
bool IsSafeLocalName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters,
    // so names with UTF-8 letters would be refused without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

}  // namespace

std::string FormatSpeed(double kbps) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f KB/s", kbps);
  return buf;
}

// The command log: received lines "<< ", sent lines ">> " (already masked by the client).
class TfrmDownLd::Trace final : public net::FtpTrace {
 public:
  explicit Trace(TfrmDownLd& form) : form_(form) {}
  void Line(net::FtpTraceKind kind, std::string_view line) override {
    if (kind == net::FtpTraceKind::kInfo) return;  // libcurl's own remarks stay out of the list
    std::string text = kind == net::FtpTraceKind::kSent ? ">> " : "<< ";
    text.append(line);
    form_.AddLog(text);
  }

 private:
  TfrmDownLd& form_;
};

// Trace only stores the reference while the form is being built; log_lines_ is constructed after
// it, so Trace's constructor must not log.
TfrmDownLd::TfrmDownLd(FetchDriver& driver, LineSink* log_list)
    : driver_(driver), log_list_(log_list), trace_(std::make_unique<Trace>(*this)) {}

// Defined here because the unique_ptr needs the complete Trace, which the header only declares.
TfrmDownLd::~TfrmDownLd() = default;

void TfrmDownLd::Bind(std::string install_folder, std::string profile) {
  install_folder_ = std::move(install_folder);
  profile_ = std::move(profile);
  host_ = ReadFtpHost(install_folder_);
}

void TfrmDownLd::AddLog(std::string_view line) {
  // The command log masks the password; a status text is shown as it is, so it never holds it.
  log_lines_.emplace_back(line);
  if (log_list_ != nullptr) log_list_->AddLine(line);
}

void TfrmDownLd::SetConnection(const FtpDownloadSettings& settings) {
  settings_ = settings;
  if (settings_.port == 0) settings_.port = 21;
  host_ = settings_.host;
}

Status TfrmDownLd::ConnectButtonClick() {
  // Drops any earlier connection first and resets the current folder and the listing, so nothing
  // from the old session is shown for the new one.
  DisconnectClick();
  net::FtpOptions options;
  options.host = settings_.host;
  options.port = settings_.port == 0 ? 21 : settings_.port;
  options.user = settings_.login;
  options.password = settings_.password;
  options.passive = settings_.passive;
  options.use_tls = settings_.use_tls;
  options.connect_timeout_ms = settings_.connect_timeout_ms;
  options.reply_timeout_s = settings_.reply_timeout_s;
  options.low_speed_time_s = settings_.low_speed_time_s;
  // The client gets a bare pointer to the trace. trace_ is declared before client_ and so is
  // destroyed after it; keep that order.
  client_ = std::make_unique<net::FtpClient>(std::move(options), trace_.get());
  Status connected = client_->Connect();
  if (!connected.ok()) {
    // Stands for the error box, which an unattended run never shows.
    AddLog("Could not connect to " + settings_.host);
    client_.reset();
    return connected;
  }
  status_text_ = "Connected.";
  Status saved = WriteFtpHost(install_folder_, settings_.host);
  // Failing to store the host is only logged; the connection stands and the call still succeeds.
  if (!saved.ok()) AddLog(saved.message());
  return Status::Ok();
}

void TfrmDownLd::DisconnectClick() {
  if (client_ != nullptr) {
    client_->Disconnect();
    client_.reset();
    status_text_ = "Disconnected.";
  }
  current_dir_.assign(1, '/');  // (assign: g++ 12 warns wrongly on = "/")
  listing_.clear();
}

Status TfrmDownLd::ChangeDir(std::string_view folder) {
  if (!connected()) return Status::Invalid("not connected");
  Status entered = client_->ChangeDir(folder);
  if (!entered.ok()) {
    AddLog(entered.message());
    return entered;
  }
  // The folder has changed even if the listing below fails. In that case current_dir_ names the
  // new folder and listing_ is empty.
  current_dir_ = client_->current_dir().empty() ? "/" : client_->current_dir();
  auto listed = client_->List();
  if (!listed.ok()) {
    listing_.clear();
    AddLog(listed.status().message());
    return listed.status();
  }
  listing_ = std::move(*listed);
  return Status::Ok();
}

Status TfrmDownLd::DownloadLogs(const FtpDownloadSettings& settings,
                                const std::string& target_folder) {
  SetConnection(settings);
  // Cleared for each run, so an abort requested before this call has no effect on it.
  abort_ = false;
  log_lines_.clear();
  files_fetched_ = 0;
  bytes_fetched_ = 0;

  Status result = ConnectButtonClick();
  if (result.ok()) {
    const std::string_view start = ascii::Trim(settings_.start_folder);
    if (!start.empty()) result = ChangeDir(start);
    if (result.ok()) {
      // Taken after the start folder was entered, or straight after login when none is set.
      // DownloadList resolves relative entries against it.
      start_dir_ = client_->current_dir();
      result = DownloadList(settings_.remote_list, target_folder);
    }
  }
  // Resets the folder, the listing and the status text, but leaves log_lines_ and the two counters
  // for the caller to read.
  DisconnectClick();
  return result;
}

Status TfrmDownLd::DownloadList(const std::string& remote_list, const std::string& target_folder) {
  struct stat st {};
  if (::stat(target_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return Status::NotFound("Directory does not exist: " + target_folder);
  }
  Status first_failure;
  std::string rest(ascii::Trim(remote_list));
  while (!abort_) {
    std::string entry;
    const std::size_t semi = rest.find(';');
    if (semi == std::string::npos) {
      entry = rest;
      rest.clear();
    } else {
      entry = rest.substr(0, semi);
      rest.erase(0, semi + 1);
    }
    // After the last entry rest is empty, so the next pass ends here. An empty entry inside the
    // list ends the walk too: "a;;b" never reaches "b".
    if (entry.empty()) break;
    if (expand_) entry = expand_(entry, profile_);
    AddLog(entry);

    std::string folder;
    std::string mask = entry;
    const std::size_t slash = entry.rfind('/');
    if (slash != std::string::npos) {
      folder = entry.substr(0, slash);
      mask = entry.substr(slash + 1);
      if (folder.empty()) folder.assign(1, '/');  // "/ex*.log": the server's top folder
    }
    AddLog("--> Path:" + folder + " Files:" + mask);
    if (!folder.empty()) {
      listing_.clear();
      // Each entry's folder is taken from the start folder, so the entries of a list do not
      // depend on the one before them.
      const std::string from_start =
          folder.front() == '/' || start_dir_.empty() ? folder : start_dir_ + "/" + folder;
      Status entered = client_->ChangeDirFromLogin(from_start);
      if (!entered.ok()) {
        AddLog(entered.message());
        return entered;  // the walk ends, as it does when a folder cannot be entered
      }
      current_dir_ = client_->current_dir().empty() ? "/" : client_->current_dir();
    } else {
      Status back = client_->ChangeDirFromLogin(start_dir_);
      if (!back.ok()) return back;
      current_dir_ = start_dir_.empty() ? "/" : start_dir_;
    }
    Status done = DownloadFolder(target_folder, mask);
    if (!done.ok()) {
      // DownloadFolder turns each listing failure into kNotFound, which lets the walk go on to the
      // next entry; the first such failure is still returned at the end.
      if (done.code() != Code::kNotFound) return done;  // a transfer failed: the walk ends
      if (first_failure.ok()) first_failure = done;     // a listing failed: next entry
    }
  }
  return first_failure;
}

Status TfrmDownLd::DownloadFolder(const std::string& target_folder, const std::string& mask) {
  // Lists the client's current folder, so DownloadList must have changed to the right one before
  // the call.
  auto listed = client_->List({}, mask);
  if (!listed.ok()) {
    listing_.clear();
    AddLog(listed.status().message());
    return Status::NotFound(listed.status().message());
  }
  listing_ = std::move(*listed);
  std::string target = target_folder;
  if (!target.empty() && target.back() != '/') target += '/';
  // The loop holds references into listing_. Nothing reached from its body, driver callbacks
  // included, may call ChangeDir or DisconnectClick, as both replace or clear that vector.
  for (const net::FtpEntry& entry : listing_) {
    if (abort_) break;
    driver_.SendProgress("Downloading file: " + entry.name, progress_code::kDownloadingFile);
    if (driver_.Stopped()) abort_ = true;
    if (entry.is_folder()) continue;
    if (entry.kind != net::FtpEntryKind::kFile) {
      AddLog("Skipped (not a regular file): " + entry.name);
      continue;
    }
    if (!IsSafeLocalName(entry.name)) {
      AddLog("Skipped (name not allowed for a local file): " + entry.name);
      continue;
    }
    ORV_RETURN_IF_ERROR(FetchFile(entry, target + entry.name));
  }
  return Status::Ok();
}

Status TfrmDownLd::FetchFile(const net::FtpEntry& entry, const std::string& local_path) {
  // Stays 0 when neither the listing nor the server gives a size. An empty local file then counts
  // as already fetched, while one with content is fetched again.
  std::uint64_t remote_bytes = 0;
  if (entry.size_bytes) {
    remote_bytes = *entry.size_bytes;
  } else {
    auto size = client_->Size(entry.name);
    if (size.ok()) remote_bytes = *size;
  }
  expected_bytes_ = remote_bytes;
  struct stat st {};
  // lstat looks at the name itself, so a symbolic link is passed over here even when it points to
  // a regular file.
  if (::lstat(local_path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      AddLog("Skipped (the local name is not a regular file): " + local_path);
      expected_bytes_ = 0;
      return Status::Ok();
    }
    // Same size: nothing to fetch. Another size, larger or smaller: fetched again in full (a
    // log that shrank or was replaced must not be appended to).
    if (static_cast<std::uint64_t>(st.st_size) == remote_bytes) {
      expected_bytes_ = 0;
      return Status::Ok();
    }
  }
  // Makes the first OnWork call of this transfer take its begin branch, which sets the start time
  // and the total.
  busy_ = false;
  auto fetched = client_->Download(entry.name, local_path, net::FtpDownloadMode::kOverwrite,
                                   [this](const net::FtpProgress& p) { return OnWork(p); });
  // Work end.
  status_text_ = "Transfer complete.";
  expected_bytes_ = 0;
  busy_ = false;
  speed_kbps_ = 0;
  if (!fetched.ok()) {
    AddLog(fetched.status().message());
    return fetched.status();
  }
  ++files_fetched_;
  bytes_fetched_ += fetched->received_bytes;
  return Status::Ok();
}

// Returns abort_ on every path, so a stop reaches the client with the next callback even when that
// call reports nothing.
bool TfrmDownLd::OnWork(const net::FtpProgress& p) {
  const std::int64_t now_ms = NowMs();
  if (!busy_) {
    // Work begin.
    busy_ = true;
    transfer_start_ms_ = now_ms;
    last_report_ms_ = 0;
    last_reported_bytes_ = 0;
    speed_kbps_ = 0;
    progress_max_ = p.total_bytes > 0 ? p.total_bytes : expected_bytes_;
    driver_.SendProgress(std::to_string(progress_max_), progress_code::kProgressTotal);
    if (driver_.Stopped()) abort_ = true;
    return abort_;
  }
  // The total may become known only after the first call; until then it is 0 and the transfer
  // cannot count as finished.
  if (p.total_bytes > 0 && progress_max_ == 0) progress_max_ = p.total_bytes;
  const bool finished = progress_max_ > 0 && p.done_bytes >= progress_max_;
  // A call without new bytes is not reported, nor is one within 100 ms of the last report. The
  // call that reaches the total skips the time limit, so the final count is shown.
  if (p.done_bytes == last_reported_bytes_ ||
      (!finished && now_ms - last_report_ms_ < kReportEveryMs)) {
    return abort_;
  }
  last_report_ms_ = now_ms;
  last_reported_bytes_ = p.done_bytes;
  const double elapsed_s = static_cast<double>(now_ms - transfer_start_ms_) / 1000.0;
  // 512000 bytes after 2 s are 500 KB, shown as "250.00 KB/s". With no measurable time the speed
  // stays as it was, which avoids a division by zero.
  if (elapsed_s > 0) speed_kbps_ = static_cast<double>(p.done_bytes) / 1024.0 / elapsed_s;
  const std::string speed = FormatSpeed(speed_kbps_);
  const std::string count = std::to_string(p.done_bytes);
  status_text_ = "Download speed " + speed + " Downloaded:" + count;
  driver_.ShowStatus(
      "Downloading : " + count + " of " + std::to_string(progress_max_) + " (" + speed + ")",
      static_cast<std::int64_t>(p.done_bytes), static_cast<std::int64_t>(progress_max_));
  if (driver_.Stopped()) abort_ = true;
  return abort_;
}

ListLine TfrmDownLd::ParseListLine(std::string_view line) {
  ListLine out;
  const bool unix_folder = !line.empty() && line[0] == 'd';
  out.is_folder = unix_folder;
  std::size_t pos = 0;
  auto skip_blanks = [&] {
    while (pos < line.size() && line[pos] == ' ') ++pos;
  };
  // Skips up to eight columns and takes the rest as the name: "drwxr-xr-x 2 ftp ftp 4096 Jan 01
  // 12:00 logs" gives the folder "logs". "01-02-24 10:00AM <DIR> logs" stops after the third
  // column with the same result.
  for (int field = 1; field <= 8; ++field) {
    skip_blanks();
    if (pos >= line.size()) break;
    std::size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    std::string_view text = line.substr(pos, end - pos);
    pos = end;
    if (field == 3 && !unix_folder) {
      // DOS listing: date, time, then "<DIR>" or the size, then the name.
      if (text == "<DIR>") {
        out.is_folder = true;
        break;
      }
      // text has at least one character here, because the blanks were skipped and pos is still
      // inside the line.
      if (ascii::IsDigit(text[0])) break;
    }
  }
  std::string_view name = ascii::Trim(line.substr(std::min(pos, line.size())));
  if (name.size() > 30) {
    name = ascii::Trim(name.substr(name.size() - 30));
    const std::size_t blank = name.rfind(' ');
    if (blank != std::string_view::npos) name = name.substr(blank + 1);
  }
  out.name = std::string(name);
  return out;
}

}  // namespace orv::merge
