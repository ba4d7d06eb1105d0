#pragma once
// TfrmAutoFTP: the FTP upload of a report run. Puts the files of a local folder (a mask such as
// "<site>/HTML/*.*") into a remote folder, entering it or creating it once, and reports every
// file, the transfer progress and the command trace (password masked) on the bound status
// channel. A cancel request of the channel's receiver stops the upload between files and aborts
// a running transfer.
//
// Transfers are passive unless asked otherwise (a passive data connection passes the firewalls
// and NAT of today's networks; active mode needs the server to reach back to us).

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/net/ftp_client.h"
#include "reportserver/delivery/status_channel.h"

namespace orv::delivery {

struct FtpUploadRequest {
  std::string host;
  std::string user;
  int port = 21;              // 0 means 21
  std::string remote_folder;  // "" = the folder the server puts the user in
  std::string local_mask;     // folder and file mask, e.g. "/srv/orvanta/Sites/Shop/HTML/*.*"
  std::string password;
  bool passive = true;
  // Test hooks: time-outs and TLS of the client.
  net::FtpOptions client_options;
};

class TfrmAutoFTP {
 public:
  TfrmAutoFTP() = default;
  TfrmAutoFTP(const TfrmAutoFTP&) = delete;
  TfrmAutoFTP& operator=(const TfrmAutoFTP&) = delete;

  // Binds the form to the status channel of the page writer (not owned; may be null).
  void SetReporter(StatusChannel* channel) { channel_ = channel; }

  // Connects, enters (or creates) the remote folder, puts the files of the mask's folder there,
  // disconnects. Ok when every file went up; Cancelled when the receiver asked to stop; the
  // client's failure otherwise (connect, login, folder or transfer). A missing or empty local
  // folder puts nothing and is Ok.
  Status Upload(const FtpUploadRequest& request);

  // The number of files put by the last Upload.
  int files_put() const noexcept { return files_put_; }

 private:
  Status ChangeToFolder(net::FtpClient& client, std::string_view folder);
  Status UploadFiles(net::FtpClient& client, const std::string& local_mask);
  bool Aborted();

  StatusChannel* channel_ = nullptr;
  bool abort_ = false;
  int files_put_ = 0;
};

// The trace line as the status channel shows it: "> " and the command for a line we sent,
// "< " and the reply for a line the server sent, the text itself otherwise.
std::string FtpTraceText(net::FtpTraceKind kind, std::string_view line);

}  // namespace orv::delivery
