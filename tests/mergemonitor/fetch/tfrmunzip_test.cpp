/*
 * Extracts real archives, built with the system's own tools, into a scratch folder and checks the
 * files, the returned path and the texts sent to the receiver. Extract returns the path of the
 * first file in the target folder, while last_status and refused tell what went wrong, so the
 * tests look at both sides. A returned path alone does not prove success, because a file that was
 * already in the folder can be the result. AddToZip is checked by extracting its archive again.
 */
#include "mergemonitor/fetch/tfrmunzip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "fetch_test_support.h"

namespace orv::merge {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RecordingLines;
using testing::TempDir;
using testing::WriteFile;

class TfrmUnzipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    extract_ = dir_.path() / "Sites" / "Shop" / "Extract";
    src_ = dir_.path() / "src";
    fs::create_directories(extract_);
    WriteFile(src_ / "logs" / "ex240115.log", "first\n");
    WriteFile(src_ / "logs" / "ex240116.log", "second\n");
    // The form gets a plain pointer to texts_, which is declared before form_ and so outlives it.
    form_.SetReceiver(&texts_);
  }
  // Runs the command inside src_, so archives store relative names such as logs/ex240115.log. The
  // braces put all output of a compound command under one redirection, while a redirection inside
  // the command still applies. A failing ASSERT_EQ leaves only this helper; the calling test goes
  // on.
  void Sh(const std::string& cmd) {
    std::string full = "cd '" + src_.string() + "' && { " + cmd + "; } >/dev/null 2>&1";
    ASSERT_EQ(std::system(full.c_str()), 0) << cmd;
  }
  std::string Src(const char* name) const { return (src_ / name).string(); }

  TempDir dir_;
  fs::path extract_, src_;
  RecordingLines texts_;
  TfrmUnzip form_;
};

TEST_F(TfrmUnzipTest, ExtractsArchivesByExtensionAndGivesTheFirstFile) {
  // The upper-case a.ZIP shows that the extension is compared without regard to case. A single .gz
  // gives its name without the extension, and entries from logs/ end up directly in the target
  // folder.
  struct {
    const char* command;
    const char* file;
    std::vector<std::string> files;
  } cases[] = {
      {"zip -q -r a.ZIP logs", "a.ZIP", {"ex240115.log", "ex240116.log"}},
      {"tar -czf a.tar.gz logs", "a.tar.gz", {"ex240115.log", "ex240116.log"}},
      {"gzip -c logs/ex240116.log > ex240116.log.gz", "ex240116.log.gz", {"ex240116.log"}},
      {"tar -cf - logs | compress -c > a.tar.Z", "a.tar.Z", {"ex240115.log", "ex240116.log"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Files of the previous case would otherwise be found as the first file or satisfy the
    // existence checks.
    fs::remove_all(extract_);
    fs::create_directories(extract_);
    texts_.lines.clear();
    Sh(c.command);
    std::string first = form_.Extract(Src(c.file), extract_.string());
    EXPECT_EQ(first, (extract_ / c.files.front()).string());
    EXPECT_TRUE(form_.last_status().ok()) << form_.last_status().ToString();
    for (const auto& f : c.files) EXPECT_TRUE(fs::exists(extract_ / f)) << f;
    EXPECT_TRUE(texts_.HasPart(" RecNum:"));
    EXPECT_TRUE(texts_.HasPart(":Extracted"));
    EXPECT_TRUE(texts_.Has("100:100EndOfFile"));
  }
  // The texts name each entry as it was stored.
  EXPECT_TRUE(texts_.Has("Compressing: logs/ex240115.log RecNum:2") ||
              texts_.Has("Compressing: logs/ex240115.log RecNum:3"));
}

TEST_F(TfrmUnzipTest, APlainLogIsCopiedAndIsTheResultInAnEmptyFolder) {
  std::string first = form_.Extract(Src("logs/ex240116.log"), extract_.string());
  EXPECT_EQ(first, (extract_ / "ex240116.log").string());
  EXPECT_EQ(ReadFile(extract_ / "ex240116.log"), "second\n");
  // Copied again over the old copy; a link under the name is replaced, not written through.
  WriteFile(dir_.path() / "victim.txt", "keep\n");
  fs::remove(extract_ / "ex240116.log");
  fs::create_symlink(dir_.path() / "victim.txt", extract_ / "ex240116.log");
  form_.Extract(Src("logs/ex240116.log"), extract_.string());
  EXPECT_FALSE(fs::is_symlink(extract_ / "ex240116.log"));
  EXPECT_EQ(ReadFile(dir_.path() / "victim.txt"), "keep\n");
}

TEST_F(TfrmUnzipTest, MissingArchiveOrFolderAndBrokenArchives) {
  EXPECT_EQ(form_.Extract(Src("nope.zip"), extract_.string()), "");
  EXPECT_TRUE(texts_.Has("Error: File does not exist:" + Src("nope.zip")));
  EXPECT_EQ(form_.last_status().code(), Code::kNotFound);

  // The archive itself is valid, so the missing target folder is the only possible cause of the
  // failure.
  Sh("zip -q a.zip logs/ex240115.log");
  const std::string missing = (dir_.path() / "none").string();
  EXPECT_EQ(form_.Extract(Src("a.zip"), missing), "");
  EXPECT_TRUE(texts_.Has("Error: Directory does not exist:" + missing));

  // An archive that cannot be extracted still gives the first file already in the folder.
  WriteFile(extract_ / "already.log", "x");
  WriteFile(src_ / "broken.zip", "this is no zip archive");
  EXPECT_EQ(form_.Extract(Src("broken.zip"), extract_.string()),
            (extract_ / "already.log").string());
  EXPECT_TRUE(texts_.Has("Could not extract " + Src("broken.zip")));
  EXPECT_FALSE(form_.last_status().ok());
}

TEST_F(TfrmUnzipTest, HostileEntriesAreRefusedAndReported) {
  fs::path script = dir_.path() / "make.py";
  WriteFile(script,
            "import zipfile\n"
            "z = zipfile.ZipFile('h.zip', 'w')\n"
            "z.writestr('../../../escaped.log', 'x')\n"
            "z.writestr('/abs.log', 'x')\n"
            "z.writestr('logs/fine.log', 'fine')\n"
            "z.close()\n");
  Sh("/usr/bin/python3 '" + script.string() + "'");
  std::string first = form_.Extract(Src("h.zip"), extract_.string());
  EXPECT_EQ(first, (extract_ / "fine.log").string());
  EXPECT_EQ(form_.refused().size(), 2u);
  // The status is a refusal although fine.log was extracted and returned: one bad entry neither
  // stops the rest nor goes unreported.
  EXPECT_EQ(form_.last_status().code(), Code::kRefused);
  EXPECT_TRUE(texts_.Has("Error: File ../../../escaped.log could not be extracted"));
  EXPECT_TRUE(texts_.HasPart("Refused: /abs.log ("));
  EXPECT_FALSE(fs::exists(dir_.path() / "escaped.log"));
  EXPECT_FALSE(fs::exists(dir_.path() / "Sites" / "escaped.log"));
  EXPECT_FALSE(fs::exists("/abs.log"));
}

TEST_F(TfrmUnzipTest, AddToZipPacksAProcessedLog) {
  const std::string zip = (dir_.path() / "LogFiles" / "ex240115.zip").string();
  fs::create_directories(dir_.path() / "LogFiles");
  ASSERT_TRUE(form_.AddToZip(zip, Src("logs/ex240115.log")).ok());
  // The entry is stored under its bare file name, without the folder, as record 1.
  EXPECT_TRUE(texts_.Has("Compressing: ex240115.log RecNum:1"));
  // Packing reports a finished file with the same ":Extracted" text as unpacking.
  EXPECT_TRUE(texts_.Has("ex240115.log:Extracted"));
  EXPECT_TRUE(texts_.Has("Scanning dir: " + (src_ / "logs").string()));
  EXPECT_EQ(form_.Extract(zip, extract_.string()), (extract_ / "ex240115.log").string());
  EXPECT_EQ(ReadFile(extract_ / "ex240115.log"), "first\n");
  EXPECT_FALSE(form_.AddToZip(zip, Src("logs/none.log")).ok());
  EXPECT_TRUE(texts_.Has("Error: File none.log could not be zipped"));
}

TEST_F(TfrmUnzipTest, TextsAreCutToTheMessageBlock) {
  // The excess is dropped, not sent on as a second line.
  form_.SendText(std::string(400, 'x'));
  ASSERT_EQ(texts_.lines.size(), 1u);
  EXPECT_EQ(texts_.lines[0].size(), TfrmUnzip::kMaxTextBytes);
}

}  // namespace
}  // namespace orv::merge
