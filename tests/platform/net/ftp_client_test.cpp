// The FTP client against a real server (pyftpdlib on 127.0.0.1). Every test also checks, in
// TearDown, that the password reached neither the trace nor any error message.
#include "platform/net/ftp_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/ftp/ftp_test_server.h"
#include "support/temp_folder.h"

namespace orv::net {
namespace {

namespace fs = std::filesystem;

using test::AppendFile;
using test::ReadFile;
using test::WriteFile;

// Covers the half-open range [from, to), so Lines(200, 300) followed by Lines(300, 350) reads like
// one log that grew. The number goes into both the page name and the byte count, which makes every
// line different: a resume at a wrong offset changes the text and fails the comparison. Numbers
// from 100 to 899 give 80 bytes a line.
std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) {
    text += "127.0.0.1 - - [15/Jan/2024:10:30:00 +0000] \"GET /page" + std::to_string(i) +
            ".html HTTP/1.1\" 200 " + std::to_string(100 + i) + "\n";
  }
  return text;
}

// Clients get a pointer to the fixture's one trace_, so the lines of several clients in a test
// pile up here in the order they arrive.
class RecordingTrace : public FtpTrace {
 public:
  void Line(FtpTraceKind kind, std::string_view line) override {
    // The prefix keeps the direction: a search for ">> REST" finds a command that was sent, not a
    // reply that mentions it.
    const char* prefix = kind == FtpTraceKind::kSent       ? ">> "
                         : kind == FtpTraceKind::kReceived ? "<< "
                                                           : "*  ";
    lines.push_back(prefix + std::string(line));
  }
  bool Contains(std::string_view text) const {
    for (const auto& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

// GoogleTest makes a new fixture object for every test, so each one starts from a fresh folder
// tree. SetUp fills the folders but starts no server, because the tests need different server
// options or no server at all.
class FtpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    remote_ = dir_ / "remote";
    local_ = dir_ / "local";
    fs::create_directories(remote_ / "logs");
    fs::create_directories(local_);
    WriteFile(remote_ / "readme.txt", "hello\n");
    WriteFile(remote_ / "logs" / "ex240115.log", Lines(0, 200));
    WriteFile(remote_ / "logs" / "ex240116.log", Lines(200, 300));
    WriteFile(remote_ / "logs" / "notes.txt", "not a log\n");
    // The name contains ".log" but does not end in it, so "EX*.LOG" must skip this folder and
    // "*.d" must find it. It is also the fourth entry in logs.
    fs::create_directories(remote_ / "logs" / "ex240117.log.d");
  }

  void TearDown() override {
    server_.Stop();
    for (const auto& line : trace_.lines) {
      EXPECT_EQ(line.find(kPassword), std::string::npos) << "password in trace: " << line;
    }
    // Covers the messages that went through Seen; a status used without it is not looked at here.
    for (const auto& msg : messages_) {
      EXPECT_EQ(msg.find(kPassword), std::string::npos) << "password in message: " << msg;
    }
  }

  // Has to run before Options(), which reads the port of the started server.
  void StartServer(bool no_mlsd = false, const std::string& cert = "") {
    orv::testing::FtpServerOptions o;
    o.root = remote_.string();
    o.password = kPassword;
    o.no_mlsd = no_mlsd;
    o.tls_cert = cert;
    Status st = server_.Start(o);
    ASSERT_TRUE(st.ok()) << st.ToString();
  }

  FtpOptions Options() const {
    FtpOptions o;
    o.host = "127.0.0.1";
    // Tests that do not use server_ put their own port over this one.
    o.port = server_.port();
    o.user = "loguser";
    o.password = kPassword;
    o.connect_timeout_ms = 10000;
    o.reply_timeout_s = 10;
    o.low_speed_time_s = 10;
    return o;
  }

  // Keeps a failure's text for the password check in TearDown.
  Status Seen(Status st) {
    messages_.push_back(st.message());
    return st;
  }

  static constexpr const char* kPassword = "s3cret-Pa55";
  const test::TempFolder tmp_{"orv-ftp"};
  // Initialised from tmp_, so it has to be declared after it. Members are destroyed in reverse
  // order, which means server_ is gone before the temp folder that holds its root.
  const fs::path dir_ = tmp_.path();
  fs::path remote_, local_;
  orv::testing::FtpTestServer server_;
  RecordingTrace trace_;
  std::vector<std::string> messages_;
};

// Both rounds write to the same trace_, so the checks after the loop can look for the commands of
// both listing forms.
TEST_F(FtpClientTest, ListsWithSizesAndDatesAndMasksBothListingForms) {
  for (bool no_mlsd : {false, true}) {
    SCOPED_TRACE(no_mlsd ? "LIST" : "MLSD");
    StartServer(no_mlsd);
    FtpClient client(Options(), &trace_);
    ASSERT_TRUE(Seen(client.Connect()).ok());

    auto all = client.List("logs");
    ASSERT_TRUE(all.ok()) << Seen(all.status()).ToString();
    ASSERT_EQ(all->size(), 4u);
    // The mask is in upper case and the names are in lower case, so this passes only if letter
    // case is ignored.
    auto logs = client.List("logs", "EX*.LOG");
    ASSERT_TRUE(logs.ok());
    std::vector<std::string> names;
    for (const auto& e : *logs) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{"ex240115.log", "ex240116.log"}));
    for (const auto& e : *logs) {
      EXPECT_EQ(e.kind, FtpEntryKind::kFile);
      ASSERT_TRUE(e.size_bytes.has_value());
      EXPECT_EQ(*e.size_bytes, fs::file_size(remote_ / "logs" / e.name));
      ASSERT_TRUE(e.modified_unix_s.has_value());
      // SetUp has just written the files, so their dates are close to now. Two days of slack cover
      // what a LIST line leaves out, such as the seconds and the time zone.
      EXPECT_NEAR(static_cast<double>(*e.modified_unix_s), static_cast<double>(std::time(nullptr)),
                  2 * 86400.0);
    }
    auto folders = client.List("logs", "*.d");
    ASSERT_TRUE(folders.ok());
    ASSERT_EQ(folders->size(), 1u);
    EXPECT_TRUE((*folders)[0].is_folder());
    client.Disconnect();
    server_.Stop();
  }
  EXPECT_TRUE(trace_.Contains(">> PASS ********"));
  EXPECT_TRUE(trace_.Contains(">> MLSD"));
  EXPECT_TRUE(trace_.Contains(">> LIST"));
}

TEST_F(FtpClientTest, DownloadsInPassiveAndActiveMode) {
  StartServer();
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    FtpOptions o = Options();
    o.passive = passive;
    FtpClient client(o, &trace_);
    ASSERT_TRUE(Seen(client.Connect()).ok());
    std::uint64_t last_done = 0;
    int calls = 0;
    // One file per mode, so the active round cannot pass on what the passive round left behind.
    fs::path target = local_ / (passive ? "p.log" : "a.log");
    auto r = client.Download("logs/ex240115.log", target.string(), FtpDownloadMode::kOverwrite,
                             [&](const FtpProgress& p) {
                               ++calls;
                               last_done = p.done_bytes;
                               // False lets the transfer go on; the cancel test further down
                               // returns true.
                               return false;
                             });
    ASSERT_TRUE(r.ok()) << Seen(r.status()).ToString();
    EXPECT_EQ(ReadFile(target), ReadFile(remote_ / "logs" / "ex240115.log"));
    EXPECT_EQ(r->received_bytes, fs::file_size(target));
    EXPECT_GT(calls, 0);
    // The last progress report has to reach the full size, here 10 x 78 + 90 x 79 + 100 x 80 =
    // 15890 bytes.
    EXPECT_EQ(last_done, fs::file_size(target));
  }
  EXPECT_TRUE(trace_.Contains(">> EPSV") || trace_.Contains(">> PASV"));
  EXPECT_TRUE(trace_.Contains(">> EPRT") || trace_.Contains(">> PORT"));
}

// All four downloads go to the same target and build on the file the one before them left, so
// their order matters.
TEST_F(FtpClientTest, ResumeFetchesNothingUnchangedAndOnlyTheAppendedPart) {
  StartServer();
  FtpClient client(Options(), &trace_);
  ASSERT_TRUE(Seen(client.Connect()).ok());
  const fs::path remote_file = remote_ / "logs" / "ex240116.log";
  const fs::path target = local_ / "ex240116.log";

  auto first = client.Download("logs/ex240116.log", target.string(), FtpDownloadMode::kResume);
  ASSERT_TRUE(first.ok()) << Seen(first.status()).ToString();
  // There is no local file yet, so the offset is 0 and all 100 x 80 = 8000 bytes arrive.
  EXPECT_EQ(first->resumed_from_bytes, 0u);
  EXPECT_EQ(first->received_bytes, fs::file_size(remote_file));

  auto unchanged = client.Download("logs/ex240116.log", target.string(), FtpDownloadMode::kResume);
  ASSERT_TRUE(unchanged.ok()) << Seen(unchanged.status()).ToString();
  EXPECT_EQ(unchanged->received_bytes, 0u);
  EXPECT_EQ(ReadFile(target), ReadFile(remote_file));

  const std::string tail = Lines(300, 350);
  AppendFile(remote_file, tail);
  // Taken after the remote file grew but before the download, so it is still the old size, 8000.
  // The client must send REST 8000 and receive only the 50 x 80 = 4000 new bytes.
  const std::uint64_t before = fs::file_size(target);
  auto grown = client.Download("logs/ex240116.log", target.string(), FtpDownloadMode::kResume);
  ASSERT_TRUE(grown.ok()) << Seen(grown.status()).ToString();
  EXPECT_EQ(grown->resumed_from_bytes, before);
  EXPECT_EQ(grown->received_bytes, tail.size());
  EXPECT_EQ(ReadFile(target), ReadFile(remote_file));
  EXPECT_TRUE(trace_.Contains(">> REST " + std::to_string(before)));

  // A local copy longer than the remote file is not "resumed" into a mix of two files.
  AppendFile(target, "extra");
  // The local file now has 12005 bytes against 12000 on the server. This snapshot shows that the
  // refused download leaves it as it was.
  const std::string kept = ReadFile(target);
  auto longer = client.Download("logs/ex240116.log", target.string(), FtpDownloadMode::kResume);
  ASSERT_FALSE(longer.ok());
  Seen(longer.status()).IgnoreOnPurpose();  // kept for the password check
  EXPECT_EQ(longer.status().code(), Code::kInvalid);
  EXPECT_EQ(ReadFile(target), kept);
}

TEST_F(FtpClientTest, WrongPasswordIsRefusedWithTheServersReply) {
  StartServer();
  FtpOptions o = Options();
  o.password = "wrong-guess";
  FtpClient client(o, &trace_);
  Status st = Seen(client.Connect());
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.code(), Code::kRefused) << st.ToString();
  // 530 is FTP's "not logged in" reply. The message has to carry both the server's code and the
  // host, so that it tells who refused.
  EXPECT_NE(st.message().find("530"), std::string::npos) << st.message();
  EXPECT_NE(st.message().find("127.0.0.1"), std::string::npos) << st.message();
  EXPECT_FALSE(client.connected());
  // TearDown looks for kPassword, which this client was not given, so the wrong password needs its
  // own search in the trace and in the message.
  for (const auto& line : trace_.lines) {
    EXPECT_EQ(line.find("wrong-guess"), std::string::npos) << line;
  }
  EXPECT_EQ(st.message().find("wrong-guess"), std::string::npos);
}

TEST_F(FtpClientTest, SilentServerTimesOutWithinTheConnectTimeout) {
  orv::testing::SilentListener silent;
  ASSERT_TRUE(silent.Start().ok());
  FtpOptions o = Options();
  o.port = silent.port();
  // Well below the 10 s set in Options(). The 5 s limit at the end leaves room for a slow machine,
  // yet a client that ignored this value and waited the full 10 s would fail it.
  o.connect_timeout_ms = 700;
  FtpClient client(o, &trace_);
  auto start = std::chrono::steady_clock::now();
  Status st = Seen(client.Connect());
  auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.code(), Code::kIo) << st.ToString();
  EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST_F(FtpClientTest, NothingListeningIsAnIoError) {
  FtpOptions o = Options();
  {
    orv::testing::SilentListener probe;  // takes a free port, which closes again here
    ASSERT_TRUE(probe.Start().ok());
    o.port = probe.port();
  }
  FtpClient client(o, &trace_);
  Status st = Seen(client.Connect());
  EXPECT_EQ(st.code(), Code::kIo) << st.ToString();
}

// One client goes through all the steps, so each step also relies on the connection surviving the
// failures before it.
TEST_F(FtpClientTest, FoldersMissingFilesAndCancelledTransfers) {
  StartServer();
  FtpClient client(Options(), &trace_);
  ASSERT_TRUE(Seen(client.Connect()).ok());

  ASSERT_TRUE(Seen(client.ChangeDir("logs")).ok());
  EXPECT_EQ(client.current_dir(), "logs");
  auto here = client.List();
  ASSERT_TRUE(here.ok());
  EXPECT_EQ(here->size(), 4u);

  Status missing_dir = Seen(client.ChangeDir("no-such-folder"));
  EXPECT_EQ(missing_dir.code(), Code::kNotFound) << missing_dir.ToString();
  // A failed change must not move the client: the relative names used below still resolve against
  // logs.
  EXPECT_EQ(client.current_dir(), "logs");

  auto size = client.Size("ex240116.log");
  ASSERT_TRUE(size.ok()) << Seen(size.status()).ToString();
  EXPECT_EQ(*size, fs::file_size(remote_ / "logs" / "ex240116.log"));

  const fs::path target = local_ / "missing.log";
  auto missing = client.Download("missing.log", target.string(), FtpDownloadMode::kOverwrite);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(Seen(missing.status()).code(), Code::kNotFound) << missing.status().ToString();
  EXPECT_FALSE(fs::exists(target));

  // The callback answers true at once, which stops the transfer. The result is kCancelled, and no
  // half-written target may stay behind.
  auto cancelled =
      client.Download("ex240115.log", (local_ / "c.log").string(), FtpDownloadMode::kOverwrite,
                      [](const FtpProgress&) { return true; });
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(Seen(cancelled.status()).code(), Code::kCancelled);
  EXPECT_FALSE(fs::exists(local_ / "c.log"));

  // The client is still usable after a cancelled transfer.
  ASSERT_TRUE(Seen(client.ChangeDir("..")).ok());
  EXPECT_EQ(client.current_dir(), "");
  auto again =
      client.Download("readme.txt", (local_ / "readme.txt").string(), FtpDownloadMode::kOverwrite);
  ASSERT_TRUE(again.ok()) << Seen(again.status()).ToString();
  EXPECT_EQ(ReadFile(local_ / "readme.txt"), "hello\n");

  // A link planted under the local name is not written through.
  WriteFile(dir_ / "victim.txt", "keep\n");
  fs::create_symlink(dir_ / "victim.txt", local_ / "planted.log");
  auto planted =
      client.Download("readme.txt", (local_ / "planted.log").string(), FtpDownloadMode::kOverwrite);
  EXPECT_FALSE(planted.ok());
  Seen(planted.status()).IgnoreOnPurpose();  // kept for the password check
  EXPECT_EQ(ReadFile(dir_ / "victim.txt"), "keep\n");

  // An FTP command ends at CR LF, so this name, sent as it stands, would become two commands, the
  // second deleting readme.txt in the current folder. The client has to refuse the name, and the
  // file check shows that nothing was deleted.
  EXPECT_EQ(Seen(client.ChangeDir("bad\r\nDELE readme.txt")).code(), Code::kInvalid);
  EXPECT_TRUE(fs::exists(remote_ / "readme.txt"));
}

TEST_F(FtpClientTest, UploadsAFile) {
  StartServer();
  FtpClient client(Options(), &trace_);
  ASSERT_TRUE(Seen(client.Connect()).ok());
  WriteFile(local_ / "report.htm", "<html>report</html>");
  ASSERT_TRUE(Seen(client.Upload((local_ / "report.htm").string(), "logs/report.htm")).ok());
  EXPECT_EQ(ReadFile(remote_ / "logs" / "report.htm"), "<html>report</html>");
  // Replacing works too.
  WriteFile(local_ / "report.htm", "v2");
  // The new content is shorter, 2 bytes against 19, so old bytes left at the end would show.
  ASSERT_TRUE(Seen(client.Upload((local_ / "report.htm").string(), "logs/report.htm")).ok());
  EXPECT_EQ(ReadFile(remote_ / "logs" / "report.htm"), "v2");
  // A missing local file is kIo, unlike a missing remote file, which is kNotFound.
  EXPECT_EQ(Seen(client.Upload((local_ / "nope").string(), "x")).code(), Code::kIo);
}

TEST_F(FtpClientTest, ExplicitTls) {
  const std::string pem = (dir_ / "server.pem").string();
  ASSERT_TRUE(orv::testing::MakeSelfSignedCert(pem).ok());
  StartServer(false, pem);

  FtpOptions o = Options();
  o.use_tls = true;
  o.tls_protect_data = false;  // the test server's TLS data channel does not work with libcurl
  // The certificate is self-signed, so no system authority vouches for it and the client has to be
  // told to trust it.
  o.tls_ca_file = pem + ".crt";
  {
    FtpClient client(o, &trace_);
    ASSERT_TRUE(Seen(client.Connect()).ok());
    auto r = client.Download("logs/ex240115.log", (local_ / "tls.log").string(),
                             FtpDownloadMode::kOverwrite);
    ASSERT_TRUE(r.ok()) << Seen(r.status()).ToString();
    EXPECT_EQ(ReadFile(local_ / "tls.log"), ReadFile(remote_ / "logs" / "ex240115.log"));
  }
  EXPECT_TRUE(trace_.Contains(">> AUTH TLS"));
  // This text comes from libcurl's own connection messages and shows that a TLS handshake took
  // place.
  EXPECT_TRUE(trace_.Contains("SSL connection using"));

  // A certificate nobody vouches for is refused.
  FtpOptions untrusted = o;
  untrusted.tls_ca_file.clear();
  FtpClient bad(untrusted, &trace_);
  Status st = Seen(bad.Connect());
  EXPECT_EQ(st.code(), Code::kRefused) << st.ToString();

  // Without TLS the server that requires it refuses the login.
  FtpClient plain(Options(), &trace_);
  Status refused = Seen(plain.Connect());
  EXPECT_FALSE(refused.ok());
}

}  // namespace
}  // namespace orv::net
