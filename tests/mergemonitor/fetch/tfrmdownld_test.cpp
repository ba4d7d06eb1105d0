// The log download against a real FTP server (pyftpdlib on 127.0.0.1). TearDown checks that the
// password reached none of the texts the download produced.
#include "mergemonitor/fetch/tfrmdownld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "fetch_test_support.h"
#include "mergemonitor/core/progress_codes.h"
#include "mergemonitor/fetch/ftp_host_ini.h"
#include "support/ftp/ftp_test_server.h"

namespace orv::merge {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RecordingDriver;
using testing::RecordingLines;
using testing::TempDir;
using testing::WriteFile;

constexpr const char* kPassword = "Pr0file-Secret";

// The result is n + 1 bytes long because of the line end; the sizes and byte counts expected below
// include it.
std::string Log(int n, char c) { return std::string(static_cast<std::size_t>(n), c) + "\n"; }

// Each test gets its own scratch folder, remote tree, server and form. Downloads should go through
// Run, which also hands the status message to the password check in TearDown.
class TfrmDownLdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    remote_ = dir_.path() / "remote";
    root_ = dir_.path() / "root";
    target_ = root_ / "Sites" / "Shop" / "UnProcessed";
    fs::create_directories(target_);
    // The two ex240115.log files differ in length and letter, so a test can tell from the local
    // copy which remote folder it came from.
    WriteFile(remote_ / "W3SVC1" / "ex240115.log", Log(3000, 'a'));
    WriteFile(remote_ / "W3SVC1" / "ex240116.log", Log(200, 'b'));
    WriteFile(remote_ / "W3SVC1" / "notes.txt", "not a log\n");
    WriteFile(remote_ / "W3SVC2" / "ex240115.log", Log(10, 'c'));
    WriteFile(remote_ / "top.log", Log(5, 't'));
    fs::create_directories(remote_ / "W3SVC1" / "ex-old.log");  // a folder matching the mask
    orv::testing::FtpServerOptions o;
    o.root = remote_.string();
    o.password = kPassword;
    Status st = server_.Start(o);
    ASSERT_TRUE(st.ok()) << st.ToString();
    // The root is passed with its trailing slash; FtpHost.ini is later read from the same path.
    form_.Bind(root_.string() + "/", "Shop");
  }

  void TearDown() override {
    server_.Stop();
    for (const auto& l : form_.log_lines()) EXPECT_EQ(l.find(kPassword), std::string::npos) << l;
    for (const auto& l : log_.lines) EXPECT_EQ(l.find(kPassword), std::string::npos) << l;
    for (const auto& s : driver_.sent) EXPECT_EQ(s.text.find(kPassword), std::string::npos);
    for (const auto& s : driver_.statuses) EXPECT_EQ(s.find(kPassword), std::string::npos);
    for (const auto& m : messages_) EXPECT_EQ(m.find(kPassword), std::string::npos) << m;
  }

  FtpDownloadSettings Settings(std::string remote_list, std::string start = "/") const {
    FtpDownloadSettings s;
    s.host = "127.0.0.1";
    s.port = server_.port();
    s.login = "loguser";
    s.password = kPassword;
    s.remote_list = std::move(remote_list);
    s.start_folder = std::move(start);
    s.passive = true;
    // Ample limits for a local server; the tests that expect a failing connection lower the
    // connect timeout to 500 ms.
    s.connect_timeout_ms = 10000;
    s.reply_timeout_s = 10;
    return s;
  }

  Status Run(const FtpDownloadSettings& s) {
    Status st = form_.DownloadLogs(s, target_.string());
    messages_.push_back(st.message());
    return st;
  }

  std::vector<std::string> LocalFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(target_)) names.push_back(e.path().filename());
    // A directory iterator gives its entries in no fixed order, so they are sorted before being
    // compared with a list.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  fs::path remote_, root_, target_;
  orv::testing::FtpTestServer server_;
  RecordingDriver driver_;
  RecordingLines log_;
  // The form is built from driver_ and log_, so it has to be declared after them; it is then also
  // destroyed before them.
  TfrmDownLd form_{driver_, &log_};
  std::vector<std::string> messages_;
};

TEST_F(TfrmDownLdTest, FetchesTheListedLogsWithProgressAndAMaskedCommandLog) {
  Status st = Run(Settings("W3SVC1/ex*.log;top*.log"));
  ASSERT_TRUE(st.ok()) << st.ToString();
  // The masks leave out notes.txt, and the folder ex-old.log is not fetched although its name
  // matches ex*.log.
  EXPECT_EQ(LocalFiles(), (std::vector<std::string>{"ex240115.log", "ex240116.log", "top.log"}));
  EXPECT_EQ(ReadFile(target_ / "ex240115.log"), Log(3000, 'a'));
  EXPECT_EQ(form_.files_fetched(), 3);

  // Progress messages: the file names, the size of each transfer, the status with the counts.
  auto names = driver_.TextsOf(progress_code::kDownloadingFile);
  EXPECT_NE(std::find(names.begin(), names.end(), "Downloading file: ex240115.log"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Downloading file: top.log"), names.end());
  auto sizes = driver_.TextsOf(progress_code::kProgressTotal);
  // ex240115.log has 3000 letters and a line end, hence 3001.
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), "3001"), sizes.end());
  ASSERT_FALSE(driver_.statuses.empty());
  // The last file fetched is top.log with 5 letters and a line end, so the final status counts 6
  // of 6 bytes: the counts are those of one file, not of the whole run. rfind with position 0
  // tests for a beginning, as the speed after it varies.
  EXPECT_EQ(driver_.statuses.back().rfind("Downloading : 6 of 6 (", 0), 0u)
      << driver_.statuses.back();
  EXPECT_NE(driver_.statuses.back().find(" KB/s)"), std::string::npos);
  EXPECT_EQ(form_.status_text(), "Disconnected.");

  // The log list: the entries, the path lines and the command log with the password masked.
  EXPECT_TRUE(log_.Has("W3SVC1/ex*.log"));
  EXPECT_TRUE(log_.Has("--> Path:W3SVC1 Files:ex*.log"));
  EXPECT_TRUE(log_.Has("--> Path: Files:top*.log"));
  EXPECT_TRUE(log_.Has(">> PASS ********"));
  EXPECT_TRUE(log_.Has(">> USER loguser"));
  EXPECT_TRUE(log_.HasPart("<< 230"));
  // The form keeps its own copy of the log, which must agree line by line with what the sink
  // received.
  EXPECT_EQ(log_.lines, form_.log_lines());

  // The host of the last successful connection is kept.
  EXPECT_EQ(ReadFtpHost(root_.string() + "/"), "127.0.0.1");
}

TEST_F(TfrmDownLdTest, SecondRunFetchesNothingUnchangedAndAChangedSizeAgainInFull) {
  ASSERT_TRUE(Run(Settings("W3SVC1/ex*.log")).ok());
  EXPECT_EQ(form_.files_fetched(), 2);

  ASSERT_TRUE(Run(Settings("W3SVC1/ex*.log")).ok());
  // The counters cover one run: 0 here, not the 2 of the run before.
  EXPECT_EQ(form_.files_fetched(), 0);
  EXPECT_EQ(form_.bytes_fetched(), 0u);

  WriteFile(remote_ / "W3SVC1" / "ex240116.log", Log(200, 'b') + "appended line\n");
  WriteFile(remote_ / "W3SVC1" / "ex240115.log", Log(10, 'n'));  // replaced by a shorter log
  ASSERT_TRUE(Run(Settings("W3SVC1/ex*.log")).ok());
  EXPECT_EQ(form_.files_fetched(), 2);
  // ex240116.log is now 201 + 14 = 215 bytes and ex240115.log is 11, together 226. Fetching only
  // the appended part of the first would have given 14 + 11 = 25.
  EXPECT_EQ(form_.bytes_fetched(), 201u + 14u + 11u);  // both whole, nothing appended
  EXPECT_EQ(ReadFile(target_ / "ex240116.log"), Log(200, 'b') + "appended line\n");
  EXPECT_EQ(ReadFile(target_ / "ex240115.log"), Log(10, 'n'));
}

TEST_F(TfrmDownLdTest, EntriesWithoutAFolderListTheStartFolderAndEachEntryStartsThere) {
  // Start folder W3SVC2; the second entry's folder is taken from there, not from W3SVC1.
  fs::create_directories(remote_ / "W3SVC2" / "sub");
  // The folder sub exists only below W3SVC2, so this log is found only if the second entry is
  // resolved from the start folder.
  WriteFile(remote_ / "W3SVC2" / "sub" / "ex240117.log", Log(3, 's'));
  Status st = Run(Settings("ex*.log;sub/ex*.log", "W3SVC2"));
  ASSERT_TRUE(st.ok()) << st.ToString();
  EXPECT_EQ(LocalFiles(), (std::vector<std::string>{"ex240115.log", "ex240117.log"}));
  EXPECT_EQ(ReadFile(target_ / "ex240115.log"), Log(10, 'c'));
  EXPECT_EQ(form_.current_dir(), "/");  // after the disconnect
}

TEST_F(TfrmDownLdTest, UnsafeListingNamesAreNotFetched) {
  // On a POSIX file system the backslash is an ordinary character, so the server can list this
  // name, and it matches ex*.log. The refusal therefore has to come from the check of the local
  // name, not from the mask.
  WriteFile(remote_ / "W3SVC1" / "ex..\\evil.log", "x\n");
  ASSERT_TRUE(Run(Settings("W3SVC1/ex*.log")).ok());
  EXPECT_EQ(LocalFiles(), (std::vector<std::string>{"ex240115.log", "ex240116.log"}));
  EXPECT_TRUE(log_.HasPart("Skipped (name not allowed for a local file): ex..\\evil.log"));
}

TEST_F(TfrmDownLdTest, WrongPasswordMissingFoldersAndTargets) {
  FtpDownloadSettings bad = Settings("W3SVC1/ex*.log");
  bad.password = "not-the-one";
  Status refused = Run(bad);
  EXPECT_EQ(refused.code(), Code::kRefused) << refused.ToString();
  EXPECT_NE(refused.message().find("530"), std::string::npos);
  EXPECT_TRUE(log_.Has("Could not connect to 127.0.0.1"));
  EXPECT_TRUE(LocalFiles().empty());
  // TearDown looks only for kPassword, so the wrong password is searched for here.
  for (const auto& l : log_.lines) EXPECT_EQ(l.find("not-the-one"), std::string::npos) << l;
  EXPECT_EQ(refused.message().find("not-the-one"), std::string::npos);
  // Must be checked before any login succeeds, since a successful connection stores the host. A
  // refused one leaves nothing behind.
  EXPECT_EQ(ReadFtpHost(root_.string() + "/"), "");

  // The missing folder is named first on purpose: the second entry alone would fetch two files, so
  // the empty target shows that it was not reached.
  Status missing = Run(Settings("NoSuchFolder/ex*.log;W3SVC1/ex*.log"));
  EXPECT_EQ(missing.code(), Code::kNotFound) << missing.ToString();
  EXPECT_TRUE(LocalFiles().empty());  // the walk ends at the folder that cannot be entered

  // A missing target folder is an error and is not created by the download.
  fs::remove_all(target_);
  Status no_target = Run(Settings("W3SVC1/ex*.log"));
  EXPECT_EQ(no_target.code(), Code::kNotFound);
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(TfrmDownLdTest, AStopAnswerEndsTheWalkAndAbortsTheTransfer) {
  // Stop at the first file name: that file's transfer is aborted at its first progress event.
  driver_.stop_when = [](int code, std::string_view) {
    return code == progress_code::kDownloadingFile;
  };
  Status st = Run(Settings("W3SVC1/ex*.log;top*.log"));
  EXPECT_EQ(st.code(), Code::kCancelled) << st.ToString();
  EXPECT_TRUE(form_.aborted());
  // The aborted transfer leaves no partial file under the log's name.
  EXPECT_TRUE(LocalFiles().empty());
  // One announcement in all: neither the second log of the folder nor the entry top*.log was
  // started.
  EXPECT_EQ(driver_.TextsOf(progress_code::kDownloadingFile).size(), 1u);
}

TEST_F(TfrmDownLdTest, PortZeroMeansTwentyOneAndASilentServerTimesOut) {
  FtpDownloadSettings zero = Settings("x");
  // The port actually used is read from the failure message, so this part expects the connection
  // to fail.
  zero.port = 0;
  zero.connect_timeout_ms = 500;
  Status st = Run(zero);
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.message().find("127.0.0.1:21"), std::string::npos) << st.message();

  orv::testing::SilentListener silent;
  ASSERT_TRUE(silent.Start().ok());
  FtpDownloadSettings quiet = Settings("W3SVC1/ex*.log");
  quiet.port = silent.port();
  quiet.connect_timeout_ms = 500;
  auto start = std::chrono::steady_clock::now();
  Status timed_out = Run(quiet);
  EXPECT_EQ(timed_out.code(), Code::kIo) << timed_out.ToString();
  // The reply timeout is still 10 seconds here, so ending within 5 shows that the 500 ms connect
  // timeout also covers the wait for a server that says nothing.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(TfrmDownLdTest, HandBrowsing) {
  // Browsing by hand needs no file list, so the list is left empty.
  form_.SetConnection(Settings(""));
  ASSERT_TRUE(form_.ConnectButtonClick().ok());
  ASSERT_TRUE(form_.ChangeDir("W3SVC1").ok());
  EXPECT_EQ(form_.current_dir(), "W3SVC1");
  // The hand listing applies no mask: two logs, notes.txt and the folder ex-old.log. The start
  // folder below has three entries, W3SVC1, W3SVC2 and top.log.
  EXPECT_EQ(form_.listing().size(), 4u);
  ASSERT_TRUE(form_.BackButtonClick().ok());
  EXPECT_EQ(form_.current_dir(), "/");
  EXPECT_EQ(form_.listing().size(), 3u);
  form_.DisconnectClick();
  EXPECT_FALSE(form_.connected());
  EXPECT_TRUE(form_.listing().empty());
}

}  // namespace
}  // namespace orv::merge
