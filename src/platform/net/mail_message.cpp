#include "platform/net/mail_message.h"

#include <time.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "base/ascii.h"

namespace orv::net {
namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Longest body line sent as it is; longer lines make the body go base64 (SMTP allows 998).
constexpr std::size_t kMaxPlainLine = 900;

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  while (i + 3 <= bytes.size()) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
    i += 3;
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool IsPlainAscii(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7e) return false;
  }
  return true;
}

// The body with CR LF line ends; `plain` tells whether it may be sent as it is.
std::string BodyWithCrLf(std::string_view body, bool* plain) {
  std::string out;
  *plain = true;
  std::size_t line_len = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
      out += "\r\n";
      line_len = 0;
      continue;
    }
    if (c == '\0') *plain = false;
    out += c;
    if (++line_len > kMaxPlainLine) *plain = false;
  }
  if (out.empty() || out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
  return out;
}

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

Status CheckHeaderText(std::string_view what, std::string_view text) {
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == '\0') {
      return Status::Invalid("The mail " + std::string(what) +
                             " holds a line break and cannot be sent");
    }
  }
  return Status::Ok();
}

Status CheckMailAddress(std::string_view address) {
  ORV_RETURN_IF_ERROR(CheckHeaderText("address", address));
  const std::size_t at = address.rfind('@');
  bool ok =
      at != std::string_view::npos && at > 0 && at + 1 < address.size() && address.find('@') == at;
  for (char c : address) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '<' || c == '>' || c == '"' || c == ',' || c == ';' ||
        c == '(' || c == ')' || c == '[' || c == ']' || c == '\\') {
      ok = false;
    }
  }
  if (ok) {
    const std::string_view domain = address.substr(at + 1);
    ok = domain.find('@') == std::string_view::npos && domain.front() != '.' &&
         domain.back() != '.' && domain.find("..") == std::string_view::npos;
  }
  if (!ok) {
    std::string msg(1, '"');
    msg.append(address);
    msg += "\" is not a mail address";
    return Status::Invalid(std::move(msg));
  }
  return Status::Ok();
}

Result<std::vector<std::string>> ParseAddressList(std::string_view text) {
  ORV_RETURN_IF_ERROR(CheckHeaderText("recipient", text));
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t end = text.find_first_of(",;", i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = ascii::Trim(text.substr(i, end - i));
    i = end + 1;
    if (part.empty()) continue;
    ORV_RETURN_IF_ERROR(CheckMailAddress(part));
    out.emplace_back(part);
  }
  if (out.empty()) return Status::Invalid("No mail recipient was given");
  return out;
}

std::string EncodeHeaderWord(std::string_view text) {
  if (IsPlainAscii(text)) return std::string(text);
  // Each word carries at most 45 bytes (60 base64 characters), cut before a UTF-8 continuation.
  constexpr std::size_t kChunk = 45;
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = std::min(kChunk, text.size() - i);
    while (n > 1 && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xc0) == 0x80)
      --n;
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(text.substr(i, n)) + "?=";
    i += n;
  }
  return out;
}

std::string Base64Lines(std::string_view bytes) {
  const std::string all = Base64(bytes);
  std::string out;
  out.reserve(all.size() + all.size() / 76 * 2 + 2);
  for (std::size_t i = 0; i < all.size(); i += 76) {
    out.append(all, i, 76);
    out += "\r\n";
  }
  return out;
}

Result<std::string> BuildMailText(const MailMessage& message, std::string_view date,
                                  std::string_view boundary) {
  ORV_RETURN_IF_ERROR(CheckMailAddress(message.from));
  if (message.to.empty()) return Status::Invalid("No mail recipient was given");
  for (const std::string& to : message.to) ORV_RETURN_IF_ERROR(CheckMailAddress(to));
  ORV_RETURN_IF_ERROR(CheckHeaderText("subject", message.subject));
  ORV_RETURN_IF_ERROR(CheckHeaderText("date", date));

  std::string out;
  out += "Date: " + std::string(date) + "\r\n";
  out += "From: " + message.from + "\r\n";
  out += "To: ";
  for (std::size_t i = 0; i < message.to.size(); ++i) {
    if (i > 0) out += ",\r\n ";
    out += message.to[i];
  }
  out += "\r\n";
  out += "Subject: " + EncodeHeaderWord(message.subject) + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: multipart/mixed; boundary=\"" + std::string(boundary) + "\"\r\n";
  out += "\r\n";

  bool plain = true;
  const std::string body = BodyWithCrLf(message.body, &plain);
  const bool ascii_body = IsPlainAscii(ascii::Trim(message.body)) || message.body.empty();
  out += "--" + std::string(boundary) + "\r\n";
  out += "Content-Type: text/plain; charset=utf-8\r\n";
  if (plain) {
    out +=
        ascii_body ? "Content-Transfer-Encoding: 7bit\r\n" : "Content-Transfer-Encoding: 8bit\r\n";
    out += "\r\n" + body;
  } else {
    out += "Content-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(message.body);
  }

  for (const MailAttachment& file : message.attachments) {
    const std::string name = file.name.empty() ? BaseName(file.path) : file.name;
    ORV_RETURN_IF_ERROR(CheckHeaderText("attachment name", name));
    ORV_RETURN_IF_ERROR(CheckHeaderText("attachment type", file.content_type));
    std::ifstream in(file.path, std::ios::binary);
    if (!in) return Status::Io("Could not read the attachment \"" + file.path + "\"");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return Status::Io("Could not read the attachment \"" + file.path + "\"");
    std::string shown = name;
    for (char& c : shown) {
      if (c == '"' || c == '\\') c = '_';
    }
    const std::string encoded_name = EncodeHeaderWord(shown);
    out += "--" + std::string(boundary) + "\r\n";
    out += "Content-Type: " + file.content_type + "; name=\"" + encoded_name + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + encoded_name + "\"\r\n\r\n";
    out += Base64Lines(bytes.str());
  }
  out += "--" + std::string(boundary) + "--\r\n";
  return out;
}

std::string MailDateNow() {
  const time_t now = ::time(nullptr);
  struct tm utc {};
  ::gmtime_r(&now, &utc);
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday],
                utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return buf;
}

std::string MakeBoundary() {
  static constexpr std::string_view kChars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
  std::string out = "=_orv_";
  for (int i = 0; i < 32; ++i) out += kChars[pick(device)];
  return out;
}

}  // namespace orv::net
