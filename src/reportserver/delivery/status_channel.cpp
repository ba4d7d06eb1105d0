/*
 * Builds status messages in one fixed buffer, hands them to the receiver, and turns such a message
 * back into a line for people. The Send methods end in SendStatus, directly or by way of
 * SendWithSite, which puts the site name and a ";" before the data. SendStatus fills the buffer,
 * passes a view of it on and records a cancel answer; it stops nothing itself, so the running code
 * has to ask cancel_requested(). DescribeStatus uses no channel and works from the text alone, so
 * it must follow the field order the Send methods write.
 */
#include "reportserver/delivery/status_channel.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orv::delivery {
namespace {

// The first `limit` bytes of the text, moved back so that no UTF-8 sequence is cut.
std::string_view CutText(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[n] is the first byte left out; while it continues a sequence the cut moves back to that
  // sequence's first byte. A three-byte character at 479 to 481 moves a limit of 480 to 479.
  std::size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
  return text.substr(0, n);
}

// Gives at least one field, an empty one for an empty message, so f[0] in DescribeStatus exists.
// The views point into message.
std::vector<std::string_view> Fields(std::string_view message) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (true) {
    const std::size_t semi = message.find(';', i);
    if (semi == std::string_view::npos) {
      out.push_back(message.substr(i));
      return out;
    }
    out.push_back(message.substr(i, semi - i));
    i = semi + 1;
  }
}

std::string Flatten(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      // A run of CR and LF gives one blank, and none at the start of the text.
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  // "Uploaded via FTP to " CR target CR " at " ... leaves doubled blanks: one is enough.
  std::string single;
  for (char c : out) {
    if (c == ' ' && !single.empty() && single.back() == ' ') continue;
    single += c;
  }
  return single;
}

}  // namespace

StatusChannel::StatusChannel(std::string site_name, StatusReceiver* receiver)
    : site_name_(std::move(site_name)), receiver_(receiver) {}

// The limit applies to text, not to the code: "1174;" and 480 bytes fill 485 of 512, and even the
// longest int with its ";" takes 12, so a zero byte is left for message() to find.
void StatusChannel::Fill(int code, std::string_view text) {
  buffer_.fill('\0');
  const std::string head = std::to_string(code) + ";";
  const std::string_view data = CutText(text, kStatusTextLimit);
  std::memcpy(buffer_.data(), head.data(), head.size());
  std::memcpy(buffer_.data() + head.size(), data.data(), data.size());
}

std::string_view StatusChannel::message() const noexcept {
  const auto end = std::find(buffer_.begin(), buffer_.end(), '\0');
  return std::string_view(buffer_.data(), static_cast<std::size_t>(end - buffer_.begin()));
}

void StatusChannel::SendStatus(std::string_view text, int code) {
  Fill(code, text);
  if (receiver_ == nullptr) return;
  if (receiver_->OnStatus(message()) == kAnswerCancel) {
    cancel_requested_ = true;
    // Overwrites the message just answered, so after a cancel message() gives "1202;" and the site
    // name.
    Fill(status_code::kCancelled, site_name_);
    receiver_->OnStatus(message());  // the second answer is not looked at
  }
}

void StatusChannel::SendWithSite(int code, std::string_view data) {
  std::string text = site_name_;
  text += ';';
  text.append(data);
  SendStatus(text, code);
}

void StatusChannel::SendProgress(std::string_view text, std::int64_t position, std::int64_t total) {
  std::string data(text);
  data += ';';
  data += std::to_string(position);
  data += ';';
  data += std::to_string(total);
  SendWithSite(status_code::kProgress, data);
}

void StatusChannel::SendUploadFile(std::string_view text) {
  SendWithSite(status_code::kUploadFile, text);
}
void StatusChannel::SendFtpTrace(std::string_view line) {
  SendWithSite(status_code::kFtpTrace, line);
}
void StatusChannel::SendUploadStart() { SendStatus(site_name_, status_code::kUploadStart); }
void StatusChannel::SendUploadEnd() { SendStatus(site_name_, status_code::kUploadEnd); }
void StatusChannel::SendEmailDone(std::string_view text) {
  SendWithSite(status_code::kEmailDone, text);
}
void StatusChannel::SendReportCount(std::int64_t count) {
  SendWithSite(status_code::kReportCount, std::to_string(count));
}
void StatusChannel::SendReportNumber(std::int64_t number) {
  SendWithSite(status_code::kReportNumber, std::to_string(number));
}
void StatusChannel::SendAllDone() { SendStatus(site_name_, status_code::kAllDone); }
// Errors and successes share kResult; the text alone tells them apart.
void StatusChannel::SendErrorText(std::string_view text) {
  SendWithSite(status_code::kResult, text);
}
void StatusChannel::SendSuccessText(std::string_view text) {
  SendWithSite(status_code::kResult, text);
}
void StatusChannel::SendDeliveryDone() { SendStatus(site_name_, status_code::kDeliveryDone); }
void StatusChannel::SendCancelled() { SendStatus(site_name_, status_code::kCancelled); }
void StatusChannel::SendSiteMessage(std::string_view report_file) {
  SendWithSite(status_code::kSiteMessage, report_file);
}
void StatusChannel::SendScreenDone() { SendStatus(site_name_, status_code::kScreenDone); }

std::string DescribeStatus(std::string_view message) {
  const std::vector<std::string_view> f = Fields(message);
  const int code = std::atoi(std::string(f[0]).c_str());
  auto field = [&f](std::size_t i) { return i < f.size() ? f[i] : std::string_view(); };
  // The data after the site name, with its own ";" kept.
  std::string_view rest;
  const std::size_t first = message.find(';');
  // With no first ";" the second is npos too, and rest stays empty.
  const std::size_t second = first == std::string_view::npos ? first : message.find(';', first + 1);
  if (second != std::string_view::npos) rest = message.substr(second + 1);
  switch (code) {
    case status_code::kProgress: {
      // The text itself may hold ";": position and total are the last two fields.
      if (f.size() < 5) return Flatten(rest);
      const std::string_view total = f[f.size() - 1];
      const std::string_view position = f[f.size() - 2];
      // The 2 counts the separators: rest "a;b;5;10" has 8 bytes, and taking off 2, 1 and 2 leaves
      // "a;b", shown as "a;b (5 of 10)". With five fields or more the subtraction cannot go below
      // zero.
      const std::string_view text =
          rest.substr(0, rest.size() - total.size() - position.size() - 2);
      if (total == "0" || total.empty()) return Flatten(text);
      return Flatten(text) + " (" + std::string(position) + " of " + std::string(total) + ")";
    }
    case status_code::kUploadFile:
    case status_code::kResult:
      return Flatten(rest);
    case status_code::kEmailDone:
      return "E-mail delivery ended: " + Flatten(rest);
    case status_code::kUploadStart:
      return "FTP upload started";
    case status_code::kUploadEnd:
      return "FTP upload ended";
    case status_code::kReportCount:
      return "Reports to write: " + std::string(field(2));
    case status_code::kAllDone:
      return "All reports written";
    case status_code::kDeliveryDone:
      return "FTP delivery finished";
    case status_code::kCancelled:
      return "Cancelled";
    case status_code::kSiteMessage:
      return rest.empty() ? std::string() : "Last page: " + std::string(rest);
    case status_code::kScreenDone:
      return "The report is ready to be shown";
    // An empty or non-numeric message lands here as well, since atoi gives 0.
    default:
      return "";
  }
}

}  // namespace orv::delivery
