// The fetch steps as the driver's pieces, against a stand-in driver and a real FTP server.
#include "mergemonitor/fetch/fetch_parts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "fetch_test_support.h"
#include "mergemonitor/core/progress_codes.h"
#include "support/ftp/ftp_test_server.h"

namespace orv::merge {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A text that occurs nowhere else in the test data, so finding it in a recorded message can only
// mean that the password got through.
constexpr const char* kPassword = "Parts-Secret-9";

// Keeps progress and status texts in one list as "code;profile;text", for example
// "1179;Shop;Downloading file: ex240115.log", so a test can compare a whole message including its
// code and profile. Profile errors go to a list of their own.
class StandInDriver final : public BreakdownDriver {
 public:
  // The folders are resolved from install_ and profile_, which works because both are declared
  // before folders_ and members are initialised in declaration order. Moving folders_ above them
  // would read strings that are not yet constructed. If the resolving fails, default-constructed
  // folders are used.
  explicit StandInDriver(std::string install)
      : install_(std::move(install)),
        folders_(shared::ResolveSiteFolders(install_, profile_).value_or({})) {}
  const std::string& InstallFolder() const override { return install_; }
  const std::string& ProfileName() const override { return profile_; }
  const shared::SiteFolders& Folders() const override { return folders_; }
  bool Stopped() const override { return stopped_; }
  void SetStopped() override { stopped_ = true; }
  // The answer is 0 even after SetStopped, so a stop shows only through Stopped().
  int SendProgress(std::string_view text, int code) override {
    sent.push_back(std::to_string(code) + ";" + profile_ + ";" + std::string(text));
    return 0;
  }
  // The two counts are dropped; a status is recorded like a progress message, under 1174.
  void ShowStatus(std::string_view text, std::int64_t, std::int64_t) override {
    sent.push_back("1174;" + profile_ + ";" + std::string(text));
  }
  bool LogsErrors() const override { return true; }
  void ReportProfileError(std::string_view text) override { errors.emplace_back(text); }

  std::vector<std::string> sent;
  std::vector<std::string> errors;

 private:
  std::string install_;
  std::string profile_ = "Shop";
  shared::SiteFolders folders_;
  bool stopped_ = false;
};

TEST(FetchPartsTest, TheDownloaderFetchesWhatTheRequestNamesWithMacrosExpanded) {
  TempDir dir;
  const fs::path remote = dir.path() / "remote";
  WriteFile(remote / "Shop" / "ex240115.log", "line\n");
  const fs::path target = dir.path() / "root" / "Sites" / "Shop" / "UnProcessed";
  fs::create_directories(target);
  orv::testing::FtpTestServer server;
  orv::testing::FtpServerOptions o;
  o.root = remote.string();
  o.password = kPassword;
  ASSERT_TRUE(server.Start(o).ok());

  StandInDriver driver(dir.path().string() + "/root/");
  // Replaces the first %site% of an entry, 6 characters long, with the text passed as p. With
  // "Shop" the entry "%site%/ex*.log" becomes "Shop/ex*.log", the remote folder that holds the
  // log; left unexpanded it would name a folder that does not exist.
  auto downloader = MakeFtpLogDownloader(driver, [](std::string_view entry, std::string_view p) {
    std::string out(entry);
    const std::size_t at = out.find("%site%");
    if (at != std::string::npos) out.replace(at, 6, p);
    return out;
  });
  DownloadRequest request;
  request.host = "127.0.0.1";
  request.port = server.port();
  request.login = "loguser";
  request.password = kPassword;
  request.remote_list = "%site%/ex*.log";
  request.start_folder = "/";
  request.target_folder = target.string();
  request.passive = true;
  Status st = downloader->DownloadLogs(request);
  ASSERT_TRUE(st.ok()) << st.ToString();
  EXPECT_EQ(ReadFile(target / "ex240115.log"), "line\n");
  bool named = false;
  for (const auto& m : driver.sent) {
    EXPECT_EQ(m.find(kPassword), std::string::npos) << m;
    named = named || m == "1179;Shop;Downloading file: ex240115.log";
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(fs::exists(dir.path() / "root" / "FtpHost.ini"));

  // The same downloader and request are used again with only the password changed, so the refusal
  // can come from nothing else.
  request.password = "wrong";
  Status refused = downloader->DownloadLogs(request);
  EXPECT_EQ(refused.code(), Code::kRefused);
}

TEST(FetchPartsTest, TheExtractorHandsOnTheSafeFilesAndReportsTheRefusedOnes) {
  TempDir dir;
  const fs::path extract = dir.path() / "Extract";
  fs::create_directories(extract);
  // Python writes the archive because writestr takes the entry name as given. From Extract,
  // "../escaped.log" would land directly in the scratch folder, which is where the test looks for
  // it afterwards.
  WriteFile(dir.path() / "make.py",
            "import zipfile\n"
            "z = zipfile.ZipFile('" +
                (dir.path() / "h.zip").string() +
                "', 'w')\n"
                "z.writestr('../escaped.log', 'x')\n"
                "z.writestr('logs/fine.log', 'fine')\n"
                "z.close()\n");
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + (dir.path() / "make.py").string() + "'").c_str()),
            0);
  StandInDriver driver(dir.path().string() + "/");
  auto extractor = MakeLogArchiveExtractor(driver);
  auto first = extractor->Extract((dir.path() / "h.zip").string(), extract.string());
  // A refused entry does not fail the call: the result is still the first extracted file, placed
  // without its logs/ folder, and the refusal arrives as one profile error.
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  EXPECT_EQ(*first, (extract / "fine.log").string());
  ASSERT_EQ(driver.errors.size(), 1u);
  EXPECT_NE(driver.errors[0].find("../escaped.log"), std::string::npos) << driver.errors[0];
  EXPECT_FALSE(fs::exists(dir.path() / "escaped.log"));

  // Nothing extracted at all: the failure itself.
  fs::remove_all(extract);
  // The folder has to exist and be empty, so that neither a missing folder nor the earlier
  // fine.log can influence the result.
  fs::create_directories(extract);
  auto missing = extractor->Extract((dir.path() / "none.zip").string(), extract.string());
  EXPECT_EQ(missing.status().code(), Code::kNotFound);
}

}  // namespace
}  // namespace orv::merge
