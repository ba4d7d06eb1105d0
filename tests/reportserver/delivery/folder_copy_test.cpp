// The folder copy: where a report may be copied, and the copy with its name macros.
#include "reportserver/delivery/folder_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/registry/memory_registry.h"
#include "platform/registry/services.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace orv::delivery {
namespace {

const dt::DateTime kNow = dt::EncodeDateTime(2026, 12, 31, 8, 30, 0, 0);

class FolderCopyTest : public ::testing::Test {
 protected:
  // Three sibling folders are set up: the base with a small report, an export folder that the
  // rules allow, and one that neither covers. Refused targets therefore exist on disk, and are not
  // refused for being absent.
  void SetUp() override {
    base_ = dir_.path() / "base";
    export_ = dir_.path() / "exports";
    outside_ = dir_.path() / "elsewhere";
    fs::create_directories(base_ / "Sites" / "Shop" / "HTML");
    fs::create_directories(export_);
    fs::create_directories(outside_);
    test::WriteFile(base_ / "Sites" / "Shop" / "HTML" / "default.htm", "frames");
    test::WriteFile(base_ / "Sites" / "Shop" / "HTML" / "toc.htm", "menu");
    test::WriteFile(base_ / "Sites" / "Shop" / "HTML" / "stoppages.png", "png");
    rules_ = {base_, {export_}};
  }
  test::TempFolder dir_{"foldercopy"};
  fs::path base_, export_, outside_;
  ExportRules rules_;
};

TEST_F(FolderCopyTest, TargetsInsideTheAllowedFoldersOnly) {
  // The link's own path lies inside an allowed folder but it leads outside. Comparing path texts
  // alone would let it through, so the check has to follow links.
  fs::create_directory_symlink(outside_, export_ / "link-out");
  // Relative targets are taken from the base folder, with either slash as separator and their case
  // kept. Absolute ones must lie in the base or an export root, the root itself included. The
  // parent of both, "..", drive letters and server shares are refused, and a blank target is
  // invalid.
  const struct {
    std::string target;
    Code code;
    fs::path expected;
  } cases[] = {
      {"Out\\Shop", Code::kOk, base_ / "Out" / "Shop"},
      {"out/shop", Code::kOk, base_ / "out" / "shop"},
      {(base_ / "Reports").string(), Code::kOk, base_ / "Reports"},
      {(export_ / "Shop" / "2026").string(), Code::kOk, export_ / "Shop" / "2026"},
      {(export_).string() + "/", Code::kOk, export_},
      {(outside_ / "x").string(), Code::kRefused, {}},
      {dir_.path().string(), Code::kRefused, {}},
      {(export_ / ".." / "elsewhere").string(), Code::kRefused, {}},
      {"..\\..\\etc", Code::kRefused, {}},
      {"c:\\temp", Code::kRefused, {}},
      {"\\\\server\\share", Code::kRefused, {}},
      {(export_ / "link-out" / "x").string(), Code::kRefused, {}},
      {"   ", Code::kInvalid, {}},
  };
  for (const auto& c : cases) {
    Result<fs::path> got = ResolveCopyTarget(rules_, c.target);
    EXPECT_EQ(got.ok() ? Code::kOk : got.status().code(), c.code) << c.target;
    if (got.ok() && c.code == Code::kOk) {
      EXPECT_EQ(*got, c.expected) << c.target;
    }
  }
}

TEST_F(FolderCopyTest, ExportRootsSettingIsReadAndCheckedForAbsoluteFolders) {
  // The setting is split at semicolons and trimmed. Blank entries and relative ones are dropped,
  // so two of the four remain, and a trailing slash is kept as written.
  EXPECT_EQ(ParseExportRoots(" /srv/a ; ;relative;/srv/b/"),
            (std::vector<fs::path>{"/srv/a", "/srv/b/"}));
  reg::MemoryRegistry registry;
  // A missing setting gives an empty list of roots, not an error.
  EXPECT_TRUE(ReadExportRules(base_, registry).roots.empty());
  ASSERT_TRUE(registry.Write(reg::SectionKey(reg::kControl), "ExportRoots", export_.string()).ok());
  EXPECT_EQ(ReadExportRules(base_, registry).roots, std::vector<fs::path>{export_});
  // Without the setting only the base folder is allowed.
  EXPECT_EQ(ResolveCopyTarget({base_, {}}, (export_ / "Shop").string()).status().code(),
            Code::kRefused);
}

TEST_F(FolderCopyTest, CopiesEveryFileWithMacrosExpanded) {
  Result<fs::path> target = ResolveCopyTarget(rules_, (export_ / "Shop").string());
  ASSERT_TRUE(target.ok());
  fs::create_directories(*target);
  // An older file of the same name lies in the target, so the check below shows that the copy
  // replaces it.
  test::WriteFile(*target / "toc.htm", "old menu");
  std::vector<std::string> lines;
  // The source is relative to the base folder, and %site% in it becomes the given site name. The
  // mask *.* takes all three files.
  const Status copied =
      CopyFilesToFolder("Sites\\%site%\\HTML\\*.*", *target, base_, "Shop", kNow,
                        [&lines](const std::string& line) { lines.push_back(line); });
  ASSERT_TRUE(copied.ok()) << copied.ToString();
  EXPECT_EQ(test::ReadFile(*target / "default.htm"), "frames");
  EXPECT_EQ(test::ReadFile(*target / "toc.htm"), "menu");  // overwritten
  EXPECT_EQ(test::ReadFile(*target / "stoppages.png"), "png");
  // The callback gets one line for each file copied, three here.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("Copying ", 0), 0u);
  EXPECT_NE(lines[0].find(" to " + target->string()), std::string::npos);

  // The absolute form of the same folder, and a mask.
  fs::remove_all(*target);
  // The target starts empty again. The image left by the first copy would otherwise make the mask
  // check below fail.
  fs::create_directories(*target);
  // The callback may be left empty when nobody wants the progress lines.
  ASSERT_TRUE(CopyFilesToFolder((base_ / "Sites" / "Shop" / "HTML" / "*.htm").string(), *target,
                                base_, "Shop", kNow, {})
                  .ok());
  EXPECT_TRUE(fs::exists(*target / "toc.htm"));
  EXPECT_FALSE(fs::exists(*target / "stoppages.png"));
}

TEST_F(FolderCopyTest, SourceOutsideTheBaseFolderAndUnwritableTargetFail) {
  test::WriteFile(outside_ / "secret.txt", "no");
  fs::create_directories(export_ / "t");
  // The target is allowed here, so the refusal comes from the source: files outside the base
  // folder are not copied.
  EXPECT_EQ(
      CopyFilesToFolder((outside_ / "*.*").string(), export_ / "t", base_, "Shop", kNow, {}).code(),
      Code::kRefused);
  EXPECT_FALSE(fs::exists(export_ / "t" / "secret.txt"));
  // The copy does not create the target folder itself. Callers must do so first, as the test above
  // does.
  EXPECT_FALSE(CopyFilesToFolder("Sites\\Shop\\HTML\\*.*", export_ / "missing-folder", base_,
                                 "Shop", kNow, {})
                   .ok());
}

}  // namespace
}  // namespace orv::delivery
