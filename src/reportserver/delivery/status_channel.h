#pragma once
// The status channel of a report run: progress, results and the end of a run, sent to a status
// receiver as "<code>;<site>[;<data>]" texts. A receiver that answers 1 cancels the run.
//
// The message buffer holds 512 bytes: the decimal code, ";", the message data cut to its first
// 480 bytes (never inside a UTF-8 sequence), and zero bytes up to the end, so the buffer carries
// only the current message. With no receiver nothing is sent and the run is never cancelled.
//
// One channel per page writer, used from the thread that runs the report.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv::delivery {

namespace status_code {
inline constexpr int kProgress = 1174;      // ";" text ";" position ";" total
inline constexpr int kUploadFile = 1179;    // ";" "Uploading file: " and the file name
inline constexpr int kFtpTrace = 1180;      // ";" one line of the FTP command trace
inline constexpr int kUploadStart = 1181;   // an FTP upload starts
inline constexpr int kUploadEnd = 1182;     // the FTP upload ended
inline constexpr int kEmailDone = 1188;     // ";" "OK" at the end of an e-mail delivery
inline constexpr int kReportCount = 1194;   // ";" reports the run will write, or upload bytes
inline constexpr int kReportNumber = 1195;  // ";" number of the report that comes next
inline constexpr int kAllDone = 1197;       // all pages of the run are written
inline constexpr int kResult = 1199;        // ";" the result text of a delivery
inline constexpr int kDeliveryDone = 1200;  // the FTP delivery is finished
inline constexpr int kCancelled = 1202;     // the run stops at the receiver's request
inline constexpr int kSiteMessage = 1205;   // ";" the lower-cased path of the last page saved
inline constexpr int kScreenDone = 1224;    // the receiver is to show the report
}  // namespace status_code

// The answer that cancels a run.
inline constexpr int kAnswerCancel = 1;

class StatusReceiver {
 public:
  virtual ~StatusReceiver() = default;
  // One message ("<code>;<site>..."); valid only during the call. 1 asks the run to stop; any
  // other answer changes nothing.
  virtual int OnStatus(std::string_view message) = 0;
};

inline constexpr std::size_t kStatusBufferBytes = 512;
inline constexpr std::size_t kStatusTextLimit = 480;

class StatusChannel {
 public:
  // `receiver` (not owned; may be null) must outlive the channel.
  StatusChannel(std::string site_name, StatusReceiver* receiver);

  // The one sender: "<code>;" and the first 480 bytes of `text` into the buffer, then to the
  // receiver. An answer of 1 sets cancel_requested() and sends "1202;<site>" (its answer is not
  // looked at).
  void SendStatus(std::string_view text, int code);

  // The messages of the channel; each starts its data with the site name.
  void SendProgress(std::string_view text, std::int64_t position = 0, std::int64_t total = 0);
  void SendUploadFile(std::string_view text);
  void SendFtpTrace(std::string_view line);
  void SendUploadStart();
  void SendUploadEnd();
  void SendEmailDone(std::string_view text);
  void SendReportCount(std::int64_t count);
  void SendReportNumber(std::int64_t number);
  void SendAllDone();
  void SendErrorText(std::string_view text);
  void SendSuccessText(std::string_view text);
  void SendDeliveryDone();
  void SendCancelled();
  void SendSiteMessage(std::string_view report_file);
  void SendScreenDone();

  bool cancel_requested() const noexcept { return cancel_requested_; }
  bool has_receiver() const noexcept { return receiver_ != nullptr; }
  const std::string& site_name() const noexcept { return site_name_; }
  // The current message, up to its zero byte.
  std::string_view message() const noexcept;
  // All 512 bytes of the buffer.
  const std::array<char, kStatusBufferBytes>& buffer() const noexcept { return buffer_; }

 private:
  void Fill(int code, std::string_view text);
  void SendWithSite(int code, std::string_view data);

  std::string site_name_;
  StatusReceiver* receiver_;
  bool cancel_requested_ = false;
  std::array<char, kStatusBufferBytes> buffer_{};
};

// One line for people for a status message, as the command-line caller prints it: progress as
// "<text> (<position> of <total>)" when a total is given, results with their line breaks turned
// into blanks, the other codes as short words ("Upload started", "All reports written" ...).
// Trace lines and the per-report numbers give "" (not worth a line of their own).
std::string DescribeStatus(std::string_view message);

}  // namespace orv::delivery
