// Every program answers --help, --version and a wrong call the same way, and does nothing else
// when it does: no installation made, no database opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/installation.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Each name serves twice: as the file run from ORV_BIN_DIR and as the name the program must give
// itself in its messages. A program added here is held to all the cases of the first test.
const char* const kPrograms[] = {"brakkon",    "stroven",   "velmira", "orvinit",
                                 "orvprofile", "orvreport", "orvfox"};

class ProgramConventionsTest : public ::testing::Test {
 protected:
  // The ORVANTA_ROOT given here replaces one inherited from the calling environment, so a run is
  // pointed at this test's folder and not at an installation of the machine.
  orv::test::ProgramRun Run(const std::string& program, const std::vector<std::string>& args) {
    return orv::test::RunBuiltProgram(program, args, {"ORVANTA_ROOT=" + root_.string()},
                                      tmp_.path());
  }
  const orv::test::TempFolder tmp_{"orv_conventions"};
  // Just a path: the fixture does not make the folder, so a test can tell from its existence that
  // a program made it. It must stay declared after tmp_, from which it is built.
  const fs::path root_ = tmp_.path() / "root";
};

TEST_F(ProgramConventionsTest, HelpVersionAndWrongCalls) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_begins;  // what standard output begins with ("" : it is empty)
    std::string err_part;    // what standard error holds ("" : it is empty)
  };
  for (const std::string program : kPrograms) {
    // Built anew for each program because the expected texts hold its name: for orvfox, --help
    // must begin with "usage: orvfox ".
    const Case cases[] = {
        {{"--help"}, 0, "usage: " + program + " ", ""},
        {{"-h"}, 0, "usage: " + program + " ", ""},
        {{"--version"}, 0, program + " (Orvanta) " ORV_PROJECT_VERSION "\n", ""},
        {{"--no-such-option"},
         2,
         "",
         program + ": unknown option --no-such-option\nTry '" + program +
             " --help' for more information.\n"},
        {{"-Z"}, 2, "", "Try '" + program + " --help'"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(program + " " + c.args.front());
      const orv::test::ProgramRun run = Run(program, c.args);
      EXPECT_EQ(run.exit_code, c.status) << run.err;
      // An empty string begins any text, so the empty case needs its own comparison to prove that
      // nothing was printed.
      if (c.out_begins.empty())
        EXPECT_EQ(run.out, "");
      else
        EXPECT_EQ(run.out.substr(0, c.out_begins.size()), c.out_begins) << run.out;
      if (c.err_part.empty())
        EXPECT_EQ(run.err, "");
      else
        EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
      // orvinit once made an installation named after its option; nothing may be made.
      EXPECT_FALSE(fs::exists(c.args.front())) << "made " << c.args.front();
      EXPECT_FALSE(fs::exists(root_));
    }
  }
}

TEST_F(ProgramConventionsTest, MisspeltNamesAnsweredWithTheNearest) {
  // The near matches are picked from stored names, so the installation and both profiles must
  // exist first; ASSERT ends the test when one of these steps fails.
  ASSERT_TRUE(orv::shared::CreateInstallation(root_).ok());
  ASSERT_EQ(Run("orvprofile", {"add", "Shop"}).exit_code, 0);
  ASSERT_EQ(Run("orvprofile", {"add", "Blog"}).exit_code, 0);
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string err;
  };
  // The "Top Pags" row leaves off the closing bracket, which lets further names follow Top Pages.
  const Case cases[] = {
      {"orvreport", {"Shopp", "Top Pages"}, "orvreport: no such profile: Shopp (nearest: Shop)\n"},
      {"orvreport",
       {"Shop", "Top Pags"},
       "orvreport: no such report: Top Pags (nearest: Top Pages"},
      {"orvprofile",
       {"set", "Blgo", "SUSPEND=T"},
       "orvprofile: no such profile: Blgo (nearest: Blog)\n"},
      {"orvprofile", {"lsit"}, "orvprofile: no such command: lsit (nearest: list)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args.front());
    const orv::test::ProgramRun run = Run(c.program, c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
  }
}

TEST_F(ProgramConventionsTest, ReportAndProfileNamesMatchedWithoutCase) {
  ASSERT_TRUE(orv::shared::CreateInstallation(root_).ok());
  ASSERT_EQ(Run("orvprofile", {"add", "Shop"}).exit_code, 0);
  // Both names are given in lower case, while they are stored or known as Shop and Top Pages.
  const orv::test::ProgramRun run = Run("orvreport", {"shop", "top pages"});
  // The profile has merged nothing yet: the call reaches the stored profile and says so.
  EXPECT_EQ(run.exit_code, 1);
  // The message spells the profile Shop although the call said shop, so the stored row was found.
  // A name that is not found ends with exit code 2, as the test above expects, not 1.
  EXPECT_NE(run.err.find("profile Shop has no statistics yet"), std::string::npos) << run.err;
}

}  // namespace
