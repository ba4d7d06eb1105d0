// brakkon with an FTP profile against a real server (pyftpdlib on 127.0.0.1): logs fetched,
// merged once, and the password nowhere in what the program writes.

#include <gtest/gtest.h>

#include "mergemonitor/brakkon/brakkon_harness.h"
#include "shared/funcs.h"
#include "shared/log_source_key.h"
#include "support/ftp/ftp_test_server.h"

namespace orv::merge::testing {
namespace {

// Serves as the server's password and as the text searched for in what the runs write, so it has
// to be a string no output would hold by chance.
constexpr const char* kPassword = "Ftp-s3cret-9";

// Joins the raw bytes of the regular files below a folder, subfolders included, so that one find
// covers the tree. An error while opening the folder goes to ec and gives an empty string instead
// of an exception.
std::string SlurpAll(const fs::path& folder) {
  std::string all;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
    // SQLite's write-ahead files (.db-wal) are left out.
    if (!e.is_regular_file() || e.path().extension() == ".db-wal") continue;
    std::ifstream in(e.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

class BrakkonFtp : public ::testing::TestWithParam<const char*> {};

TEST_P(BrakkonFtp, LogsAreFetchedAndCountedOnce) {
  const std::string method = GetParam();
  BrakkonRoot r("ftp_" + method);
  // The served folder lies in the installation root but outside Logs and Sites, the two trees
  // searched for the password below.
  const fs::path remote = r.root() / "remote";
  fs::create_directories(remote);
  AppendNcsaLines(remote / "ex1.log", 150);
  // Numbering from 1000 puts these lines at 00:16:40 and later, clear of ex1.log's seconds 0 to
  // 149.
  AppendNcsaLines(remote / "ex2.log", 50, 1000);

  orv::testing::FtpTestServer server;
  orv::testing::FtpServerOptions options;
  options.root = remote.string();
  options.password = kPassword;
  const Status started = server.Start(options);
  // Without a working server the test is skipped, not failed.
  if (!started.ok()) GTEST_SKIP() << "no FTP server: " << started.ToString();

  r.AddProfile("Ftp",
               {{"METHOD", method},
                {"ADDRESS", "127.0.0.1"},
                {"LOGIN", options.user},
                {"FTPPORT", std::to_string(server.port())},
                {"FTPPASSIVE", "T"},
                {"HLOGINDIR", "/"},
                {"LOGINDIR", "/ex*.log"}},
               true);
  // Must follow AddProfile, since it looks the row up by name.
  r.SetLogSourcePassword("Ftp", kPassword);

  const RunResult first = r.Run();
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(r.ProfileField("Ftp", "LASTERROR"), "");
  EXPECT_EQ(r.Hits("Ftp"), 200);

  const RunResult second = r.Run();
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(r.Hits("Ftp"), 200) << "an unchanged log was counted again";

  // Only the 30 new lines may count: 200 + 30 = 230. Reading ex2.log again from its start would
  // give 200 + 80 = 280.
  AppendNcsaLines(remote / "ex2.log", 30, 2000);
  ASSERT_EQ(r.Run().exit_code, 0);
  EXPECT_EQ(r.Hits("Ftp"), 230);

  // The password is in no output, no log, no status value and no table of the installation
  // (the profile row holds it scrambled only).
  for (const RunResult* run : {&first, &second}) {
    EXPECT_EQ(run->out.find(kPassword), std::string::npos);
    EXPECT_EQ(run->err.find(kPassword), std::string::npos);
  }
  EXPECT_EQ(SlurpAll(r.root() / "Logs").find(kPassword), std::string::npos);
  EXPECT_EQ(SlurpAll(r.root() / "Sites").find(kPassword), std::string::npos);
  EXPECT_EQ(r.ProfileField("Ftp", "LASTERROR").find(kPassword), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Methods, BrakkonFtp, ::testing::Values("AutoFTP", "AutoResumeFTP"));

// Needs no test server, so it runs even where the fetch tests are skipped.
TEST(BrakkonFtpFailure, AServerThatIsNotThereReachesLastError) {
  BrakkonRoot r("ftp_down");
  // Port 1 of the loopback refuses the connection.
  r.AddProfile("Down",
               {{"METHOD", "AutoFTP"},
                {"ADDRESS", "127.0.0.1"},
                {"FTPPORT", "1"},
                {"LOGIN", "x"},
                {"LOGINDIR", "/ex*.log"}},
               true);
  const RunResult run = r.Run();
  ASSERT_EQ(run.exit_code, 1) << "a failed profile fails the run: " << run.err;
  EXPECT_NE(r.ProfileField("Down", "LASTERROR").find("FTP download failed"), std::string::npos)
      << r.ProfileField("Down", "LASTERROR");
  // rfind with position 0 tests for a prefix: standard error has to begin with the program and
  // profile name.
  EXPECT_EQ(run.err.rfind("brakkon: Down: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("FTP download failed"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace orv::merge::testing
