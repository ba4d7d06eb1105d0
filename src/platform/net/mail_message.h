#pragma once
// A mail message as one RFC 5322 / MIME text: a plain-text body and file attachments, built
// whole before it is handed to an SMTP server or to the system's sendmail.
//
// Header safety. Every text that becomes part of a header (sender, recipients, subject, the
// attachment's name) is checked first: a CR, LF or NUL in it is refused with kInvalid, so no
// text from a setting can add a header or a recipient. Addresses are checked one by one
// (local part "@" domain, no blanks, no brackets, no quotes, no commas). A subject that is not
// plain printable ASCII is written as an RFC 2047 encoded word (UTF-8, base64).

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::net {

struct MailAttachment {
  std::string path;  // local file, read whole
  std::string name;  // name shown; "" = the file's base name
  std::string content_type = "application/octet-stream";
};

struct MailMessage {
  std::string from;
  std::vector<std::string> to;
  std::string subject;
  std::string body;  // plain text; lines may end in LF or CR LF
  std::vector<MailAttachment> attachments;
};

// Splits a recipient text at commas (and semicolons), trims each part and drops empty ones.
// Each address is checked; a bad one is refused with kInvalid naming it. An empty list is
// refused as well.
Result<std::vector<std::string>> ParseAddressList(std::string_view text);

// kInvalid (naming `what`) when the text holds CR, LF or NUL.
Status CheckHeaderText(std::string_view what, std::string_view text);
// kInvalid when the text is not one plain address ("user@host").
Status CheckMailAddress(std::string_view address);

// The subject as it goes into the header: the text itself when it is printable ASCII, else
// "=?UTF-8?B?...?=" words (each at most 75 characters, never splitting a UTF-8 sequence).
std::string EncodeHeaderWord(std::string_view text);

// Standard base64 of the bytes, lines of 76 characters ended by CR LF.
std::string Base64Lines(std::string_view bytes);

// The whole message text with CR LF line ends: Date, From, To, Subject, MIME-Version, a
// multipart/mixed body (text part in UTF-8, quoted-printable not needed: 8bit) and one base64
// part per attachment. `date` is the Date header's value; `boundary` must not occur in the parts
// (the caller passes a random one). Refused as described above; kIo when an attachment cannot
// be read.
Result<std::string> BuildMailText(const MailMessage& message, std::string_view date,
                                  std::string_view boundary);

// The current time as a Date header value ("Thu, 31 Dec 2026 08:30:00 +0000").
std::string MailDateNow();
// A boundary made of random letters and digits, unlikely to occur anywhere.
std::string MakeBoundary();

}  // namespace orv::net
