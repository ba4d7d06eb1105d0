// The FTP upload of a report run against a real server (pyftpdlib on 127.0.0.1). Every test
// checks that the password reached no status message.
#include "reportserver/delivery/tfrmautoftp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/ftp/ftp_test_server.h"
#include "support/temp_folder.h"

namespace orv::delivery {
namespace {

namespace fs = std::filesystem;

// Uploads a folder of sample report files to a local FTP server, then checks the remote folder,
// the returned status, the file count and the status messages. SetUp builds the files and starts
// the server, Request describes an upload to that server, and Upload runs it through a form whose
// messages pass through the channel to a Recorder. The recorder can also ask for a cancel, and
// TearDown searches everything it stored for the password.
constexpr const char* kPassword = "Upl0ad-Secret";

class Recorder : public StatusReceiver {
 public:
  int OnStatus(std::string_view message) override {
    messages.emplace_back(message);
    // A non-zero return asks for the cancel. The empty check is needed because find("") matches at
    // 0 and would cancel on the first message.
    if (!cancel_at.empty() && message.find(cancel_at) != std::string_view::npos) return 1;
    return 0;
  }
  int Count(std::string_view prefix) const {
    int n = 0;
    // With a start position of 0, rfind can match only at the front, so this is a starts-with
    // test.
    for (const auto& m : messages) n += m.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  std::vector<std::string> messages;
  std::string cancel_at;
};

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    remote_ = dir_.path() / "remote";
    html_ = dir_.path() / "Sites" / "Shop" / "HTML";
    fs::create_directories(remote_);
    test::WriteFile(html_ / "default.htm", "<FRAMESET></FRAMESET>\n");
    test::WriteFile(html_ / "toc.htm", "<HTML>toc</HTML>\n");
    // The explicit length of 16 keeps the two NUL bytes; without it the string would end after 8
    // bytes and the test would lose its binary content.
    test::WriteFile(html_ / "stoppages.png", std::string("\x89PNG\r\n\x1a\n\0\0binary", 16));
    test::WriteFile(html_ / "Shop.doc", std::string(70000, 'd'));  // several progress steps
    fs::create_directories(html_ / "sub");                         // folders are not uploaded
    orv::testing::FtpServerOptions o;
    o.root = remote_.string();
    o.password = kPassword;
    const Status started = server_.Start(o);
    ASSERT_TRUE(started.ok()) << started.ToString();
  }
  void TearDown() override {
    server_.Stop();
    // The messages outlive the upload, so this check covers failed and cancelled runs as well as
    // successful ones.
    for (const auto& m : receiver_.messages) {
      EXPECT_EQ(m.find(kPassword), std::string::npos) << "password in a message: " << m;
    }
  }
  FtpUploadRequest Request(std::string remote_folder, std::string mask = "*.*") const {
    FtpUploadRequest r;
    r.host = "127.0.0.1";
    r.port = server_.port();
    r.user = "loguser";
    r.password = kPassword;
    r.remote_folder = std::move(remote_folder);
    r.local_mask = (html_ / mask).string();
    r.client_options.connect_timeout_ms = 10000;
    r.client_options.reply_timeout_s = 20;
    return r;
  }
  Status Upload(const FtpUploadRequest& r) {
    // Set before the upload so that its messages reach receiver_; a test may call this repeatedly
    // on the same form.
    form_.SetReporter(&channel_);
    return form_.Upload(r);
  }

  // Members are destroyed in reverse order, so the folder outlasts the server that serves from it,
  // and receiver_ outlasts the channel that points to it.
  test::TempFolder dir_{"ftpupload"};
  fs::path remote_, html_;
  orv::testing::FtpTestServer server_;
  Recorder receiver_;
  StatusChannel channel_{"Shop", &receiver_};
  TfrmAutoFTP form_;
};

TEST_F(UploadTest, EveryFileArrivesInTheCreatedFolder) {
  const Status up = Upload(Request("reports"));
  ASSERT_TRUE(up.ok()) << up.ToString();
  EXPECT_EQ(form_.files_put(), 4);
  for (const char* name : {"default.htm", "toc.htm", "stoppages.png", "Shop.doc"}) {
    EXPECT_EQ(test::ReadFile(remote_ / "reports" / name), test::ReadFile(html_ / name)) << name;
  }
  EXPECT_FALSE(fs::exists(remote_ / "reports" / "sub"));
  EXPECT_EQ(receiver_.Count("1179;Shop;Uploading file: "), 4);
  EXPECT_GT(receiver_.Count("1180;Shop;> "), 0);
  EXPECT_GT(receiver_.Count("1180;Shop;< "), 0);
  EXPECT_GT(receiver_.Count("1174;Shop;Uploading Shop.doc : "), 0);
  // A second upload into the folder that now exists replaces the files.
  test::WriteFile(html_ / "toc.htm", "<HTML>new toc</HTML>\n");
  ASSERT_TRUE(Upload(Request("reports")).ok());
  EXPECT_EQ(test::ReadFile(remote_ / "reports" / "toc.htm"), "<HTML>new toc</HTML>\n");
}

TEST_F(UploadTest, EmptyRemoteFolderUsesTheLoginFolderAndDocMaskOnlyDocs) {
  ASSERT_TRUE(Upload(Request("", "*.doc")).ok());
  // The login folder is the server's root, which SetUp set to remote_.
  EXPECT_TRUE(fs::exists(remote_ / "Shop.doc"));
  EXPECT_FALSE(fs::exists(remote_ / "toc.htm"));
  EXPECT_EQ(form_.files_put(), 1);
}

TEST_F(UploadTest, FailuresAreFailures) {
  // A folder below one that does not exist cannot be made in one step.
  EXPECT_FALSE(Upload(Request("missing/deeper")).ok());
  FtpUploadRequest wrong = Request("reports");
  wrong.password = "not-it";
  EXPECT_EQ(Upload(wrong).code(), Code::kRefused);
  // The login is refused before any folder is made, and the earlier attempt named a different
  // path, so "reports" must not exist.
  EXPECT_FALSE(fs::exists(remote_ / "reports"));
}

TEST_F(UploadTest, MissingLocalFolderPutsNothing) {
  FtpUploadRequest r = Request("reports");
  r.local_mask = (dir_.path() / "nowhere" / "*.*").string();
  // A mask that matches nothing counts as success with zero files, not as an error.
  ASSERT_TRUE(Upload(r).ok());
  EXPECT_EQ(form_.files_put(), 0);
}

TEST_F(UploadTest, CancelStopsTheUpload) {
  receiver_.cancel_at = "Uploading file: stoppages.png";
  const Status up = Upload(Request("reports"));
  EXPECT_EQ(up.code(), Code::kCancelled);
  EXPECT_TRUE(channel_.cancel_requested());
  // The cancel comes from the message announcing this file, so the file itself must not arrive
  // either.
  EXPECT_FALSE(fs::exists(remote_ / "reports" / "stoppages.png"));
  EXPECT_FALSE(fs::exists(remote_ / "reports" / "toc.htm"));  // after it in name order
  EXPECT_EQ(receiver_.Count("1202;Shop"), 1);
}

// Needs no server: sent lines get "> ", received lines "< ", and other text stays unchanged.
TEST(FtpTraceText, SentReceivedAndOther) {
  EXPECT_EQ(FtpTraceText(net::FtpTraceKind::kSent, "USER loguser"), "> USER loguser");
  EXPECT_EQ(FtpTraceText(net::FtpTraceKind::kReceived, "230 Login successful."),
            "< 230 Login successful.");
  EXPECT_EQ(FtpTraceText(net::FtpTraceKind::kInfo, "Connected to 127.0.0.1"),
            "Connected to 127.0.0.1");
}

}  // namespace
}  // namespace orv::delivery
