// Mail sending against a real SMTP server (aiosmtpd on 127.0.0.1) and through a stand-in
// sendmail program. Every test checks that the password reached neither the trace nor a message.
#include "platform/net/smtp_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/ftp/ftp_test_server.h"
#include "support/servers/smtp_test_server.h"
#include "support/temp_folder.h"

namespace orv::net {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "m41l-Secret";

class RecordingTrace : public SmtpTrace {
 public:
  void Line(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// Tests call Start first, then Options, then Send, because Options reads the port and the
// certificate path that Start has set. Trace lines and status messages pile up in the fixture and
// are searched in TearDown, so a message gets the password check only if the mail went out through
// Send.
class SmtpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() / "inbox");
    zip_ = (dir_.path() / "ov261231.zip").string();
    // The length is given because the text holds a zero byte: built from the bare literal, the
    // string would stop after 17 bytes and the attachment would lose its last three.
    test::WriteFile(zip_, std::string("PK\x03\x04 pretend zip \x00\x01\x02", 20));
  }
  void TearDown() override {
    server_.Stop();
    for (const auto& line : trace_.lines) {
      EXPECT_EQ(line.find(kPassword), std::string::npos) << "password in trace: " << line;
    }
    for (const auto& msg : messages_) {
      EXPECT_EQ(msg.find(kPassword), std::string::npos) << "password in message: " << msg;
    }
  }

  void Start(bool tls, bool login) {
    orv::testing::SmtpServerOptions o;
    o.root = (dir_.path() / "inbox").string();
    if (tls) {
      cert_ = (dir_.path() / "cert.pem").string();
      ASSERT_TRUE(orv::testing::MakeSelfSignedCert(cert_).ok());
      o.tls_cert = cert_;
    }
    if (login) {
      o.user = "mailer";
      o.password = kPassword;
    }
    const Status started = server_.Start(o);
    ASSERT_TRUE(started.ok()) << started.ToString();
  }

  SmtpOptions Options() const {
    SmtpOptions o;
    o.host = "127.0.0.1";
    o.port = server_.port();
    // The self-signed certificate is its own issuer, so the same file serves as the client's CA
    // file. The path stays empty when Start was called without TLS.
    o.tls_ca_file = cert_;
    o.connect_timeout_ms = 10000;
    o.reply_timeout_s = 20;
    return o;
  }

  MailMessage Message() const {
    return {"orvanta@example.com",
            {"boss@example.com", "team@example.com"},
            "Orvix report for Shop",
            "Orvix report ",
            {{zip_, "", "application/zip"}}};
  }

  Status Send(const SmtpOptions& o) {
    Status s = SendMailSmtp(o, Message(), &trace_);
    messages_.push_back(s.message());
    return s;
  }

  test::TempFolder dir_{"smtptest"};
  orv::testing::SmtpTestServer server_;
  RecordingTrace trace_;
  std::vector<std::string> messages_;
  std::string zip_;
  std::string cert_;
};

TEST_F(SmtpClientTest, PlainServerGetsTheMailWithItsAttachment) {
  Start(/*tls=*/false, /*login=*/false);
  const Status sent = Send(Options());
  ASSERT_TRUE(sent.ok()) << sent.ToString();
  const auto mails = server_.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].envelope.find("\"from\": \"orvanta@example.com\""), std::string::npos);
  EXPECT_NE(mails[0].envelope.find("\"boss@example.com\", \"team@example.com\""),
            std::string::npos);
  EXPECT_NE(mails[0].envelope.find("\"tls\": false"), std::string::npos);
  EXPECT_NE(mails[0].text.find("Subject: Orvix report for Shop"), std::string::npos);
  EXPECT_NE(mails[0].text.find("filename=\"ov261231.zip\""), std::string::npos);
  EXPECT_NE(mails[0].text.find(Base64Lines(test::ReadFile(zip_))), std::string::npos);
}

// Options() asks for no TLS mode; it only names the CA file. The upgrade has to come from the
// client's reading of what the server offers, and the envelope shows whether it took place.
TEST_F(SmtpClientTest, StartTlsIsUsedWhenTheServerOffersIt) {
  Start(/*tls=*/true, /*login=*/false);
  const Status sent = Send(Options());
  ASSERT_TRUE(sent.ok()) << sent.ToString();
  const auto mails = server_.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].envelope.find("\"tls\": true"), std::string::npos);
}

TEST_F(SmtpClientTest, LoginAfterStartTlsAndWrongPasswordRefused) {
  Start(/*tls=*/true, /*login=*/true);
  SmtpOptions o = Options();
  o.user = "mailer";
  o.password = kPassword;
  const Status sent = Send(o);
  ASSERT_TRUE(sent.ok()) << sent.ToString();
  auto mails = server_.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].envelope.find("\"login\": true"), std::string::npos);

  // The server still holds the mail from the accepted send, so a count that stays at 1 shows that
  // neither of the two later sends got through.
  o.password = "wrong-one";
  const Status refused = Send(o);
  EXPECT_EQ(refused.code(), Code::kRefused) << refused.ToString();
  EXPECT_EQ(server_.Mails().size(), 1u);

  o.user.clear();  // the server requires a login
  const Status anonymous = Send(o);
  EXPECT_FALSE(anonymous.ok());
  EXPECT_EQ(server_.Mails().size(), 1u);
}

// The server would take the mail without a login, yet the client gives up with kRefused instead of
// sending it unauthenticated or putting the password on an open connection.
TEST_F(SmtpClientTest, LoginIsNeverSentWithoutTls) {
  Start(/*tls=*/false, /*login=*/false);
  SmtpOptions o = Options();
  o.user = "mailer";
  o.password = kPassword;
  const Status sent = Send(o);
  EXPECT_EQ(sent.code(), Code::kRefused) << sent.ToString();
  EXPECT_TRUE(server_.Mails().empty());
}

TEST_F(SmtpClientTest, NoServerListeningIsAnIoFailure) {
  // Built by hand because no server was started, so Options() would have no port to give. The
  // failed connection must come back as kIo, apart from the kRefused of a rejected login.
  SmtpOptions o;
  o.host = "127.0.0.1";
  o.port = 1;  // nothing listens on port 1 here
  o.connect_timeout_ms = 5000;
  const Status sent = Send(o);
  EXPECT_EQ(sent.code(), Code::kIo) << sent.ToString();
}

TEST_F(SmtpClientTest, BadOptionsAreRefusedBeforeConnecting) {
  // An empty host, a space, a slash and a port above 65535. No server runs here, so kInvalid
  // rather than kIo shows that the check came before any connection attempt.
  const struct {
    std::string host;
    int port;
  } cases[] = {{"", 25}, {"mail host", 25}, {"a/b", 25}, {"host", 70000}};
  for (const auto& c : cases) {
    SmtpOptions o;
    o.host = c.host;
    o.port = c.port;
    EXPECT_EQ(Send(o).code(), Code::kInvalid) << c.host << ":" << c.port;
  }
}

// A stand-in for sendmail: records its arguments and the mail it reads, exits as told.
std::string FakeSendmail(const fs::path& dir, int exit_status) {
  const fs::path script = dir / "sendmail";
  // One argument goes on each line of "args", so the test can compare the whole list, and cat
  // reads the input to its end before the script exits with the given status.
  test::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (dir / "args").string() +
                              "'\ncat > '" + (dir / "mail").string() + "'\nexit " +
                              std::to_string(exit_status) + "\n");
  ::chmod(script.c_str(), 0755);
  return script.string();
}

TEST(SendmailTest, MailGoesToTheProgramsInputWithMinusTAndOi) {
  test::TempFolder dir("sendmail");
  const std::string program = FakeSendmail(dir.path(), 0);
  MailMessage m{
      "orvanta@example.com", {"boss@example.com"}, "Report; $(touch x) `id`", "Body\n", {}};
  const Status sent = SendMailSendmail(program, m);
  ASSERT_TRUE(sent.ok()) << sent.ToString();
  // Recipients are not passed as arguments: -t has sendmail take them from the mail's headers, and
  // -oi stops a line with a single dot from ending the input.
  EXPECT_EQ(test::ReadFile(dir.path() / "args"), "-t\n-oi\n");
  const std::string mail = test::ReadFile(dir.path() / "mail");
  EXPECT_NE(mail.find("To: boss@example.com\r\n"), std::string::npos);
  EXPECT_NE(mail.find("Subject: Report; $(touch x) `id`\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "x"));
}

TEST(SendmailTest, FailuresAreReported) {
  test::TempFolder dir("sendmail");
  MailMessage m{"orvanta@example.com", {"boss@example.com"}, "S", "B", {}};
  // A non-zero exit is kIo, a missing program is kNotFound, and a bare name without a folder is
  // kInvalid.
  EXPECT_EQ(SendMailSendmail(FakeSendmail(dir.path(), 75), m).code(), Code::kIo);
  EXPECT_EQ(SendMailSendmail((dir.path() / "missing").string(), m).code(), Code::kNotFound);
  EXPECT_EQ(SendMailSendmail("sendmail", m).code(), Code::kInvalid);
  // The run with status 75 already left a "mail" file in the first folder, so the check that
  // nothing was started needs a folder of its own.
  test::TempFolder clean("sendmail");
  MailMessage injected = m;
  injected.to = {"boss@example.com\nBcc: all@example.com"};
  EXPECT_EQ(SendMailSendmail(FakeSendmail(clean.path(), 0), injected).code(), Code::kInvalid);
  EXPECT_FALSE(fs::exists(clean.path() / "mail"));  // the program was never started
}

}  // namespace
}  // namespace orv::net
