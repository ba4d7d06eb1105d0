// The mail text: header checks, address lists, encoded subjects and the MIME layout.
#include "platform/net/mail_message.h"

#include <gtest/gtest.h>

#include <string>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace orv::net {
namespace {

TEST(MailAddressList, SplitsChecksAndRefuses) {
  struct Case {
    std::string text;
    bool ok;
    std::vector<std::string> addresses;
  };
  // Commas and semicolons both separate, blanks around an address are trimmed and a trailing
  // separator adds no empty address. A line break is refused, because it could start a header of
  // its own once the address is in the mail.
  const Case cases[] = {
      {"boss@example.com", true, {"boss@example.com"}},
      {" a@x.org , b@y.net;c@z.io ,", true, {"a@x.org", "b@y.net", "c@z.io"}},
      {"", false, {}},
      {" , ", false, {}},
      {"no-at-sign", false, {}},
      {"@example.com", false, {}},
      {"user@", false, {}},
      {"two words@example.com", false, {}},
      {"Boss <boss@example.com>", false, {}},
      {"a@x.org\r\nBcc: victim@example.com", false, {}},
      {"a@x.org\nb@y.net", false, {}},
      {"a@b@c.org", false, {}},
      {"a@.example.com", false, {}},
      {"a@example..com", false, {}},
  };
  for (const Case& c : cases) {
    Result<std::vector<std::string>> got = ParseAddressList(c.text);
    EXPECT_EQ(got.ok(), c.ok) << c.text;
    if (got.ok() && c.ok) {
      EXPECT_EQ(*got, c.addresses) << c.text;
    }
  }
}

TEST(MailHeader, SubjectEncodedOnlyWhenNotPlainAscii) {
  EXPECT_EQ(EncodeHeaderWord("Report of Shop 31/12"), "Report of Shop 31/12");
  // "Bericht für Shop" in UTF-8.
  EXPECT_EQ(EncodeHeaderWord("Bericht f\xc3\xbcr Shop"), "=?UTF-8?B?QmVyaWNodCBmw7xyIFNob3A=?=");
  // A long text is cut into words that never split a UTF-8 sequence.
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "\xc3\xa9";  // 80 bytes of "é"
  const std::string encoded = EncodeHeaderWord(long_text);
  EXPECT_NE(encoded.find("?=\r\n =?UTF-8?B?"), std::string::npos);
  // Visits each encoded word. The ++at steps off the marker just found; without it find would
  // return the same place again.
  for (std::size_t at = 0; (at = encoded.find("=?UTF-8?B?", at)) != std::string::npos; ++at) {
    // The opening marker is 10 characters long and base64 has no question mark, so the next "?="
    // ends this word.
    const std::size_t end = encoded.find("?=", at + 10);
    ASSERT_NE(end, std::string::npos);
    // The mail standard allows 75 characters for an encoded word, markers included. The markers
    // take 12, which leaves 63, or 60 in whole groups of four. That holds 45 bytes, so the 80
    // bytes here need at least two words.
    EXPECT_LE(end + 2 - at, 75u);
    // A length divisible by four lets each word be decoded on its own.
    EXPECT_EQ((end - at - 10) % 4, 0u);
  }
}

TEST(MailText, RefusesLineBreaksInEveryHeader) {
  // A valid message to start from, as the next line proves. Each bad copy changes one field of it.
  MailMessage m{"from@example.com", {"to@example.com"}, "Subject", "Body", {}};
  EXPECT_TRUE(BuildMailText(m, "Thu, 31 Dec 2026 08:00:00 +0000", "BOUNDARY").ok());
  MailMessage bad_subject = m;
  bad_subject.subject = "Hello\r\nBcc: victim@example.com";
  MailMessage bad_from = m;
  bad_from.from = "from@example.com\nX: y";
  MailMessage bad_to = m;
  // A line break at the very end, with nothing after it, is refused too.
  bad_to.to = {"to@example.com\r\n"};
  MailMessage no_to = m;
  no_to.to.clear();
  for (const MailMessage* bad : {&bad_subject, &bad_from, &bad_to, &no_to}) {
    Result<std::string> text = BuildMailText(*bad, "date", "BOUNDARY");
    EXPECT_FALSE(text.ok());
    EXPECT_EQ(text.status().code(), Code::kInvalid);
  }
}

TEST(MailText, LaysOutBodyAndAttachment) {
  test::TempFolder dir("mailtext");
  // The length is given because of the zero byte: without it the string would end after the first
  // four bytes.
  const std::string zip_bytes("PK\x03\x04\x00\xff binary \r\n bytes", 23);
  test::WriteFile(dir.path() / "ov261231.zip", zip_bytes);
  MailMessage m{"from@example.com",
                {"a@example.com", "b@example.com"},
                "Orvix report Shop",
                "first line\nsecond line",
                {{(dir.path() / "ov261231.zip").string(), "", "application/zip"}}};
  Result<std::string> text = BuildMailText(m, "Thu, 31 Dec 2026 08:00:00 +0000", "BOUNDARY");
  ASSERT_TRUE(text.ok()) << text.status().ToString();
  const std::string& t = *text;
  EXPECT_NE(t.find("From: from@example.com\r\n"), std::string::npos);
  // The second recipient goes on a new line that starts with a space, which in a mail header
  // continues the line above.
  EXPECT_NE(t.find("To: a@example.com,\r\n b@example.com\r\n"), std::string::npos);
  EXPECT_NE(t.find("Subject: Orvix report Shop\r\n"), std::string::npos);
  EXPECT_NE(t.find("first line\r\nsecond line\r\n"), std::string::npos);
  // The name shown to the reader is the last part of the path, without the local folder.
  EXPECT_NE(t.find("Content-Disposition: attachment; filename=\"ov261231.zip\""),
            std::string::npos);
  EXPECT_NE(t.find(Base64Lines(zip_bytes)), std::string::npos);
  // 14 is the 12 characters of "--BOUNDARY--" plus CR LF. The two dashes at the end mark the close
  // of the last part.
  EXPECT_EQ(t.substr(t.size() - 14), "--BOUNDARY--\r\n");
  // Every line ends in CR LF: no bare LF anywhere.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\n') {
      EXPECT_EQ(t[i - 1], '\r') << "bare LF at " << i;
    }
  }
}

TEST(MailText, MissingAttachmentIsAnError) {
  MailMessage m{"from@example.com", {"to@example.com"}, "S", "B", {{"/nonexistent/x.zip", "", ""}}};
  Result<std::string> text = BuildMailText(m, "date", "BOUNDARY");
  EXPECT_FALSE(text.ok());
  // An attachment that cannot be read fails the whole mail instead of being left out silently.
  EXPECT_EQ(text.status().code(), Code::kIo);
}

TEST(MailText, Base64MatchesKnownValues) {
  struct Case {
    std::string in, out;
  };
  // One leftover byte gives two "=", two give one, and full groups of three give none. Empty input
  // gives no line at all. The last row shows that a zero byte is encoded like any other.
  const Case cases[] = {{"", ""},
                        {"f", "Zg==\r\n"},
                        {"fo", "Zm8=\r\n"},
                        {"foo", "Zm9v\r\n"},
                        {"foobar", "Zm9vYmFy\r\n"},
                        {std::string("\xff\xfe\x00", 3), "//4A\r\n"}};
  for (const Case& c : cases) EXPECT_EQ(Base64Lines(c.in), c.out) << c.in;
  // 57 bytes fill one line of 76 characters exactly; 58 start a second line.
  EXPECT_EQ(Base64Lines(std::string(57, 'a')).size(), 78u);
  // The 58th byte adds "YQ==" and CR LF, which is 4 + 2 = 6.
  EXPECT_EQ(Base64Lines(std::string(58, 'a')).size(), 78u + 6u);
}

}  // namespace
}  // namespace orv::net
