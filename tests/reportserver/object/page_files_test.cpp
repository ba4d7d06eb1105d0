// The page files an installation carries: an existing file is kept as the installation has it,
// and its language tables get the words of a newer program that they lack.

#include "reportserver/object/page_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace orv::object {
namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PageFiles, AnOlderInstallationKeepsItsFilesAndGetsTheWordsItLacks) {
  const test::TempFolder tmp("page_files_test");
  const fs::path base = tmp.path();
  ASSERT_TRUE(InstallPageFiles(base).ok());
  const fs::path words = base / "DataLang" / "English" / "Lang2" / "words.tsv";
  const std::string shipped = FileText(words);
  ASSERT_NE(shipped.find("\nFinSucClipReq\t"), std::string::npos);
  ASSERT_NE(shipped.find("\nFinBandMB\tMB\t"), std::string::npos);

  // An installation made before a word was shipped, with one word of its own and no line end
  // after its last line; and a changed style sheet.
  std::string old = shipped;
  const std::size_t clip = old.find("\nFinSucClipReq\t");
  old.erase(clip, old.find('\n', clip + 1) - clip);
  const std::size_t band = old.find("\nFinBandMB\tMB\t");
  old.replace(band, 14, "\nFinBandMB\tMegabytes\t");
  while (!old.empty() && old.back() == '\n') old.pop_back();
  { std::ofstream(words, std::ios::binary | std::ios::trunc) << old; }
  fs::path sheet;
  for (const ShippedFile& f : ShippedPageFiles())
    if (f.path.ends_with(".css")) sheet = base / std::string(f.path);
  ASSERT_FALSE(sheet.empty());
  { std::ofstream(sheet, std::ios::trunc) << "body { color: red }\n"; }

  for (int run = 0; run < 2; ++run) {  // a second start changes nothing more
    SCOPED_TRACE(run);
    ASSERT_TRUE(InstallPageFiles(base).ok());
    const std::string now = FileText(words);
    EXPECT_EQ(Occurrences(now, "\nFinSucClipReq\t"), 1);
    EXPECT_EQ(Occurrences(now, "\nFinBandMB\t"), 1);
    EXPECT_NE(now.find("\nFinBandMB\tMegabytes\t"), std::string::npos) << "its own word kept";
    EXPECT_EQ(now.rfind(old, 0), 0u) << "every line it had, in its order";
    EXPECT_EQ(now.back(), '\n');
    EXPECT_EQ(FileText(sheet), "body { color: red }\n");
  }
}

}  // namespace
}  // namespace orv::object
