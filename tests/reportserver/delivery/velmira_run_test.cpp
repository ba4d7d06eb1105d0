// The report run as an administrator starts it: `velmira CreateAllReports` over a profile merged
// from the bundled NCSA sample, delivered as the profile's settings say (a copy into a folder of
// the installation), with its progress lines on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace orv::delivery {
namespace {

namespace fs = std::filesystem;

TEST(VelmiraRunTest, CopiesTheSiteIntoTheProfilesFolder) {
  test::TempFolder dir("velmirarun");
  const fs::path root = dir.path();
  const fs::path samples = fs::path(ORV_SOURCE_DIR) / "data" / "samples";
  const std::vector<std::string> env = {"ORVANTA_ROOT=" + root.string()};
  auto run = [&](const std::string& program, const std::vector<std::string>& args) {
    return test::RunBuiltProgram(program, args, env, root);
  };
  ASSERT_EQ(run("orvinit", {root.string()}).exit_code, 0);
  const test::ProgramRun added = run(
      "orvprofile", {"add", "Demo", "LOGINDIR=" + (samples / "ncsa" / "access_log*").string(),
                     "CREATEACT=addto", "OUTPUTTO=Copy to folder", "RESULTSTO=Published\\%site%"});
  ASSERT_EQ(added.exit_code, 0) << added.out << added.err;
  ASSERT_EQ(run("brakkon", {}).exit_code, 0);

  const test::ProgramRun reports = run("velmira", {"CreateAllReports", "SiteName=Demo",
                                                   "DateStart=01-01-2000", "DateEnd=12-31-2030"});
  ASSERT_EQ(reports.exit_code, 0) << reports.err;
  EXPECT_NE(reports.err.find("Creating Top Pages ("), std::string::npos) << reports.err;
  EXPECT_NE(reports.err.find("All reports written"), std::string::npos) << reports.err;
  EXPECT_NE(reports.err.find("Report Copied to Folder Published\\Demo"), std::string::npos)
      << reports.err;
  const fs::path published = root / "Published" / "Demo";
  for (const char* file : {"default.htm", "toc.htm", "toppages.htm", "allreports.htm"})
    EXPECT_TRUE(fs::exists(published / file)) << file;
  // A report the engine hands under a key of its own ("LengthOfVisit") names its rows by its
  // catalogue row's field in a run as in a single request: minutes, not the default "0".
  std::ifstream visit(published / "lengthofvisit.htm", std::ios::binary);
  const std::string page((std::istreambuf_iterator<char>(visit)), std::istreambuf_iterator<char>());
  EXPECT_NE(page.find("<TD class=\"tdb\" align=\"Left\">0 - 1</TD>"), std::string::npos) << page;

  // A run whose end lies before its start is refused before anything is written: the site
  // already there stays as it is.
  const fs::path site = root / "Sites" / "Demo" / "HTML";
  const test::ProgramRun reversed = run("velmira", {"CreateAllReports", "SiteName=Demo",
                                                    "DateStart=12-31-2030", "DateEnd=01-01-2000"});
  EXPECT_EQ(reversed.exit_code, 1);
  EXPECT_NE(reversed.err.find("DateEnd 01-01-2000 is before DateStart 12-31-2030"),
            std::string::npos)
      << reversed.err;
  EXPECT_EQ(reversed.err.find("Creating "), std::string::npos) << reversed.err;
  EXPECT_TRUE(fs::exists(site / "toppages.htm"));
  // So is a single report over such a period.
  const test::ProgramRun reversed_page =
      run("velmira", {"CreateSingleReportASP", "SiteName=Demo", "ReportName=Top Pages",
                      "DateStartStr=12-31-2030", "DateEndStr=01-01-2000", "SessionID=abc"});
  EXPECT_NE(reversed_page.exit_code, 0);
  EXPECT_NE(reversed_page.err.find("DateEndStr 01-01-2000 is before DateStartStr 12-31-2030"),
            std::string::npos)
      << reversed_page.err;
  EXPECT_EQ(reversed_page.out.find("<TABLE"), std::string::npos) << reversed_page.out;

  // A target outside the installation is refused and reported as a failure.
  ASSERT_EQ(run("orvprofile",
                {"set", "Demo", "RESULTSTO=/tmp/orv-elsewhere-" + std::to_string(::getpid())})
                .exit_code,
            0);
  const test::ProgramRun refused = run("velmira", {"CreateAllReports", "SiteName=Demo",
                                                   "DateStart=01-01-2000", "DateEnd=12-31-2030"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("Error: Could not copy report to Folder /tmp/orv-elsewhere-"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists("/tmp/orv-elsewhere-" + std::to_string(::getpid())));
}

}  // namespace
}  // namespace orv::delivery
