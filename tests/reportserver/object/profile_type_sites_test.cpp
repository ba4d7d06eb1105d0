// The report site of each profile type as an operator makes it: a small log merged by brakkon,
// every report written by velmira CreateAllReports, then every page read back. A page shows no
// language key in place of its word ("(FinSucClipReq)" on the summary of a media profile) and
// the frame page links only pages that were written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "brakkon_harness.h"
#include "page_checks.h"

namespace orv::object {
namespace {

using merge::testing::BrakkonRoot;
using testing::MissingKeyCell;
using testing::RunShell;
namespace fs = std::filesystem;

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The local pages a page links by href="...htm".
std::vector<std::string> LinkedPages(const std::string& page) {
  std::vector<std::string> out;
  for (std::size_t at = page.find("href=\""); at != std::string::npos;
       at = page.find("href=\"", at + 1)) {
    const std::size_t start = at + 6;
    const std::size_t end = page.find('"', start);
    if (end == std::string::npos) break;
    const std::string target = page.substr(start, end - start);
    if (target.find(':') == std::string::npos && target.ends_with(".htm")) out.push_back(target);
  }
  return out;
}

TEST(ProfileTypeSites, EveryPageOfEachTypeShowsItsWordsAndLinksWrittenPages) {
  BrakkonRoot r("profile_type_sites");
  const fs::path log = r.LogFolder("site") / "access_log";
  {
    std::ofstream out(log);
    for (int i = 0; i < 40; ++i)
      out << "10.0.0." << (i % 5) << " - - [01/Mar/2024:1" << (i % 10) << ":0" << (i % 6)
          << ":00 +0000] \"GET /" << (i % 3 == 0 ? "clip.asf" : "index.htm")
          << " HTTP/1.1\" 200 1200 \"http://www.example.com/\" \"Mozilla/5.0\"\n";
  }
  const char* types[] = {"Traffic", "Media", "Proxy", "eCommerce Only", "Conversion Track"};
  for (int i = 0; i < 5; ++i)
    r.AddProfile("P" + std::to_string(i), {{"LOGINDIR", log.string()},
                                           {"PROFILTYPE", types[i]},
                                           {"WEBSITEURL", "http://www.example.com/"}});
  const auto merged = r.Run();
  ASSERT_EQ(merged.exit_code, 0) << merged.err;

  for (int i = 0; i < 5; ++i) {
    const std::string profile = "P" + std::to_string(i);
    SCOPED_TRACE(types[i]);
    const auto [out, status] =
        RunShell("ORVANTA_ROOT='" + r.root().string() +
                 "' '" ORV_BIN_DIR "/velmira' CreateAllReports SiteName=" + profile +
                 " DateStart=03-01-2024 DateEnd=03-31-2024 2>&1");
    ASSERT_EQ(status, 0) << out;
    const fs::path html = r.root() / "Sites" / profile / "HTML";
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(html)) {
      if (entry.path().extension() != ".htm") continue;
      ++pages;
      const std::string page = FileText(entry.path());
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(MissingKeyCell(page), "") << name;
      EXPECT_EQ(page.find("(Fin"), std::string::npos) << name;
      for (const std::string& linked : LinkedPages(page))
        EXPECT_TRUE(fs::exists(html / linked)) << name << " links " << linked;
    }
    EXPECT_GT(pages, 5);
  }
}

}  // namespace
}  // namespace orv::object
