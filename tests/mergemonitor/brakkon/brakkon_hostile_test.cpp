// brakkon under hostile input: links planted in a log folder and in a profile's Data folder.

#include <gtest/gtest.h>

#include <fstream>

#include "mergemonitor/brakkon/brakkon_harness.h"

namespace orv::merge::testing {
namespace {

std::string Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A link named like an access log that leads out of the log folder gives no format sample (no
// byte of the file it leads to lands in the profile's Data folder); a link planted at the
// sample's name is not written through; a real access log's sample is made 0640.
TEST(BrakkonHostile, LinksNeitherLeakAFileNorAreWrittenThrough) {
  BrakkonRoot r("links");
  const fs::path outside = r.root() / "outside";
  fs::create_directories(outside);
  {
    std::ofstream secret(outside / "shadow");
    secret << "root:$6$secret-hash-that-must-stay:19000:0:99999:7:::\n";
  }
  const fs::path leak_logs = r.LogFolder("leak");
  fs::create_symlink(outside / "shadow", leak_logs / "access_log");
  r.AddProfile("Leak", {{"LOGINDIR", (leak_logs / "access*").string()}});

  const fs::path planted_logs = r.LogFolder("planted");
  AppendNcsaLines(planted_logs / "access_log", 20);
  r.AddProfile("Planted", {{"LOGINDIR", (planted_logs / "access*").string()}}, true);
  const fs::path planted_sample = r.root() / "Sites" / "Planted" / "Data" / "AccessData.txt";
  fs::create_symlink(outside / "written-through", planted_sample);

  const fs::path fine_logs = r.LogFolder("fine");
  AppendNcsaLines(fine_logs / "access_log", 20);
  r.AddProfile("Fine", {{"LOGINDIR", (fine_logs / "access*").string()}});

  const RunResult run = r.Run();
  EXPECT_EQ(r.Hits("Fine"), 20) << run.out << run.err;
  EXPECT_EQ(r.Hits("Planted"), 20);

  for (const auto& entry : fs::recursive_directory_iterator(r.root() / "Sites")) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(Text(entry.path()).find("secret-hash"), std::string::npos) << entry.path();
  }
  EXPECT_FALSE(fs::exists(r.root() / "Sites" / "Leak" / "Data" / "AccessData.txt"));

  EXPECT_FALSE(fs::exists(outside / "written-through")) << "written through the planted link";
  EXPECT_TRUE(fs::is_symlink(planted_sample));
  EXPECT_NE(run.err.find("Planted: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("a link is in its place"), std::string::npos) << run.err;

  const fs::path sample = r.root() / "Sites" / "Fine" / "Data" / "AccessData.txt";
  ASSERT_TRUE(fs::is_regular_file(sample));
  EXPECT_EQ(fs::status(sample).permissions() & fs::perms::others_read, fs::perms::none);
  EXPECT_EQ(Text(sample), Text(fine_logs / "access_log").substr(0, 256));
}

// A run of NUL bytes ended by a line feed in mid-file is passed over: the lines after it are
// counted, and the next run finds nothing new (the resume point is past it, at the file's end).
TEST(BrakkonHostile, ANulRunInMidFileDoesNotStallTheFile) {
  BrakkonRoot r("nulrun");
  const fs::path logs = r.LogFolder("site");
  const fs::path log = logs / "access.log";
  AppendNcsaLines(log, 10);
  {
    std::ofstream out(log, std::ios::app | std::ios::binary);
    out << std::string(100, '\0') << '\n';
  }
  AppendNcsaLines(log, 10, 10);
  r.AddProfile("Site", {{"LOGINDIR", (logs / "*.log").string()}});
  const RunResult run = r.Run();
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(r.Hits("Site"), 20);
  EXPECT_EQ(r.BytesRead("Site", log), static_cast<std::int64_t>(fs::file_size(log)));
  AppendNcsaLines(log, 5, 20);
  ASSERT_EQ(r.Run().exit_code, 0);
  EXPECT_EQ(r.Hits("Site"), 25);
}

}  // namespace
}  // namespace orv::merge::testing
