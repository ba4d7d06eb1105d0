/*
 * Uploads the files of one local folder over one FTP connection and reports on a status channel
 * while doing so. Upload connects, enters the remote folder and runs UploadFiles, whose progress
 * function passes the client's byte counts to the channel. Cancelling comes back the same way: a
 * send may set the channel's cancel flag, which Aborted reads between files and at the client's
 * progress calls.
 */
#include "reportserver/delivery/tfrmautoftp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/ascii.h"

namespace orv::delivery {
namespace {

namespace fs = std::filesystem;

// Sends every trace line to the channel as status 1180.
class ChannelTrace : public net::FtpTrace {
 public:
  explicit ChannelTrace(StatusChannel* channel) : channel_(channel) {}
  void Line(net::FtpTraceKind kind, std::string_view line) override {
    if (channel_ != nullptr) channel_->SendFtpTrace(FtpTraceText(kind, line));
  }

 private:
  StatusChannel* channel_;
};

std::string SpeedText(double kb_per_s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f KB/s", kb_per_s);
  return buf;
}

}  // namespace

std::string FtpTraceText(net::FtpTraceKind kind, std::string_view line) {
  switch (kind) {
    case net::FtpTraceKind::kSent:
      return "> " + std::string(line);
    case net::FtpTraceKind::kReceived:
      return "< " + std::string(line);
    case net::FtpTraceKind::kInfo:
      break;
  }
  return std::string(line);
}

// Keeps a cancel for the rest of this upload. Upload clears abort_ but not the channel's flag, so
// a channel cancelled earlier stops a later upload before its first file.
bool TfrmAutoFTP::Aborted() {
  if (channel_ != nullptr && channel_->cancel_requested()) abort_ = true;
  return abort_;
}

Status TfrmAutoFTP::Upload(const FtpUploadRequest& request) {
  abort_ = false;
  files_put_ = 0;
  // The request's own fields overwrite those in client_options; the other options stay as given.
  net::FtpOptions options = request.client_options;
  options.host = request.host;
  options.port = request.port == 0 ? 21 : request.port;
  options.user = request.user;
  options.password = request.password;
  options.passive = request.passive;
  // Declared before client, so it is destroyed after the client that was given its address.
  ChannelTrace trace(channel_);
  net::FtpClient client(options, &trace);
  ORV_RETURN_IF_ERROR(client.Connect());
  Status result = Status::Ok();
  if (!ascii::Trim(request.remote_folder).empty()) {
    result = ChangeToFolder(client, ascii::Trim(request.remote_folder));
  }
  if (result.ok()) result = UploadFiles(client, request.local_mask);
  // Reached after a folder or transfer failure too, because result is kept and not returned at
  // once.
  client.Disconnect();
  return result;
}

Status TfrmAutoFTP::ChangeToFolder(net::FtpClient& client, std::string_view folder) {
  if (client.ChangeDir(folder).ok()) return Status::Ok();
  client.MakeDir(folder).IgnoreOnPurpose();  // entering it again tells whether it is there now
  return client.ChangeDir(folder);
}

Status TfrmAutoFTP::UploadFiles(net::FtpClient& client, const std::string& local_mask) {
  const fs::path mask_path(local_mask);
  const fs::path folder = mask_path.parent_path();
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return Status::Ok();
  // The file part of the mask is not matched as a pattern; only the presence of ".doc" narrows the
  // choice.
  const bool only_docs = local_mask.find(".doc") != std::string::npos;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    std::error_code kind_ec;
    // is_regular_file follows links, so links need their own test.
    if (!entry.is_regular_file(kind_ec) || entry.is_symlink(kind_ec)) continue;
    files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the upload order repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    if (Aborted()) return Status::Cancelled("The upload was cancelled");
    const std::string name = file.filename().string();
    if (only_docs && name.find(".doc") == std::string::npos) continue;
    if (channel_ != nullptr) channel_->SendUploadFile("Uploading file: " + name);
    // Asked again because the receiver may have cancelled in answer to the message just sent.
    if (Aborted()) return Status::Cancelled("The upload was cancelled");
    if (!fs::exists(file, ec)) continue;

    const auto start = std::chrono::steady_clock::now();
    bool begun = false;
    std::uint64_t last_done = 0;
    auto progress = [&](const net::FtpProgress& p) {
      if (!begun && p.total_bytes > 0) {
        begun = true;
        if (channel_ != nullptr)
          channel_->SendReportCount(static_cast<std::int64_t>(p.total_bytes));
      }
      if (p.done_bytes != last_done && channel_ != nullptr) {
        last_done = p.done_bytes;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // 2048 bytes after half a second give 2048 / 1024 / 0.5, shown as "4.00 KB/s"; the test
        // keeps a zero time out of the division.
        const double speed = seconds > 0 ? static_cast<double>(p.done_bytes) / 1024.0 / seconds : 0;
        channel_->SendProgress("Uploading " + name + " : " + std::to_string(p.done_bytes) + " of " +
                                   std::to_string(p.total_bytes) + " (" + SpeedText(speed) + ")",
                               static_cast<std::int64_t>(p.done_bytes),
                               static_cast<std::int64_t>(p.total_bytes));
      }
      return Aborted();
    };
    ORV_RETURN_IF_ERROR(client.Upload(file.string(), name, progress));
    ++files_put_;
  }
  return Status::Ok();
}

}  // namespace orv::delivery
