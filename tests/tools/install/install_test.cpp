// `cmake --install` puts the programs, their man pages, the data files and the systemd units
// where an administrator looks for them, and the installed programs work from there alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives "", so the searches for a text in it fail without a separate
// check for the file.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The install step runs once for the whole suite and its result is shared through static members.
// The tests check install_.exit_code first, since without an installed tree their other checks
// mean nothing.
class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder comes first: Prefix() and the scratch path of the run below both go through tmp_.
    tmp_ = new orv::test::TempFolder("orv_install");
    install_ = orv::test::RunProgramFile(
        ORV_CMAKE_COMMAND, {"--install", ORV_BUILD_DIR, "--prefix", Prefix().string()}, {},
        tmp_->path());
  }
  static void TearDownTestSuite() {
    // Deleting the object removes the installed tree; a static object instead of a pointer would
    // keep it until the process ends.
    delete tmp_;
    tmp_ = nullptr;
  }
  static fs::path Prefix() { return tmp_->path() / "usr"; }
  orv::test::ProgramRun Installed(const std::string& program,
                                  const std::vector<std::string>& args) {
    // The program is named by its full path under the prefix, so the build folder's copy is not
    // the one that runs.
    return orv::test::RunProgramFile((Prefix() / "bin" / program).string(), args,
                                     {"ORVANTA_ROOT=" + (tmp_->path() / "root").string()},
                                     tmp_->path());
  }
  static orv::test::TempFolder* tmp_;
  static orv::test::ProgramRun install_;
};
orv::test::TempFolder* InstallTest::tmp_ = nullptr;
orv::test::ProgramRun InstallTest::install_;

TEST_F(InstallTest, ProgramsAndManPagesOfEachProgram) {
  ASSERT_EQ(install_.exit_code, 0) << install_.out << install_.err;
  for (const std::string program :
       {"brakkon", "stroven", "velmira", "orvinit", "orvprofile", "orvreport", "orvfox"}) {
    SCOPED_TRACE(program);
    const fs::path exe = Prefix() / "bin" / program;
    ASSERT_TRUE(fs::is_regular_file(exe));
    // The install may be run by root, so the execute bit for others decides whether ordinary users
    // can start the program.
    EXPECT_NE(fs::status(exe).permissions() & fs::perms::others_exec, fs::perms::none);
    const std::string page = Slurp(Prefix() / "share/man/man1" / (program + ".1"));
    EXPECT_NE(page.find(".TH "), std::string::npos) << "not a man page";
    // Man page source writes a literal minus as \-, so the option --help stands there as \-\-help.
    EXPECT_NE(page.find("\\-\\-help"), std::string::npos) << "the options are not in it";
    EXPECT_EQ(Installed(program, {"--version"}).exit_code, 0);
  }
}

TEST_F(InstallTest, TheInstalledProgramsMakeAnInstallationFromTheirOwnData) {
  ASSERT_EQ(install_.exit_code, 0);
  // The same path that Installed passes as ORVANTA_ROOT; the later calls find the installation
  // that orvinit makes here because the two agree.
  const fs::path root = tmp_->path() / "root";
  const orv::test::ProgramRun init = Installed("orvinit", {root.string()});
  ASSERT_EQ(init.exit_code, 0) << init.err;
  EXPECT_TRUE(fs::is_regular_file(root / "DataMDM" / "SearchEng.txt"));
  // The file is compared with the copy under the prefix, which ties the new installation to the
  // installed data.
  EXPECT_EQ(Slurp(root / "DataMDM" / "SearchEng.txt"),
            Slurp(Prefix() / "share/orvanta/DataMDM/SearchEng.txt"));
  // The steps build on one another: the profile points at the installed sample logs, brakkon
  // merges them, and the report then has statistics to print. Hence the ASSERT on the profile,
  // without which the rest cannot work.
  const orv::test::ProgramRun add =
      Installed("orvprofile",
                {"add", "Shop", "LOGINDIR=" + (Prefix() / "share/orvanta/samples/ncsa").string(),
                 "CREATEACT=addto"});
  ASSERT_EQ(add.exit_code, 0) << add.err;
  const orv::test::ProgramRun merge = Installed("brakkon", {});
  EXPECT_EQ(merge.exit_code, 0) << merge.out << merge.err;
  const orv::test::ProgramRun daily = Installed("orvreport", {"Shop", "Detail Daily Activity"});
  EXPECT_EQ(daily.exit_code, 0) << daily.err;
  // rfind with position 0 matches at the very start or not at all, so the column header must be
  // the first output.
  EXPECT_EQ(daily.out.rfind("DDATE,HITS,", 0), 0u) << daily.out;
}

TEST_F(InstallTest, SystemdUnitsNameTheInstalledProgramAndVerify) {
  ASSERT_EQ(install_.exit_code, 0);
  const fs::path units = Prefix() / "lib/systemd/system";
  const std::string service = Slurp(units / "brakkon.service");
  // The newline closes the search text, so the line must end right after the program path; an
  // added argument would fail the test. The path holds the temporary prefix, which shows that the
  // unit was written for this prefix and not for a fixed one.
  EXPECT_NE(service.find("ExecStart=" + (Prefix() / "bin/brakkon").string() + "\n"),
            std::string::npos)
      << service;
  EXPECT_NE(service.find("Environment=ORVANTA_ROOT=/var/lib/orvanta\n"), std::string::npos);
  EXPECT_NE(Slurp(units / "brakkon.timer").find("[Timer]"), std::string::npos);
  const std::string merging = Slurp(units / "stroven.service");
  // Unlike brakkon, stroven is started with --foreground, and the newline again allows nothing
  // after it.
  EXPECT_NE(merging.find("ExecStart=" + (Prefix() / "bin/stroven").string() + " --foreground\n"),
            std::string::npos)
      << merging;
  EXPECT_NE(merging.find("Environment=ORVANTA_ROOT=/var/lib/orvanta\n"), std::string::npos);
  // systemd's own check of both units (Debian's systemd package; CI installs it).
  const orv::test::ProgramRun verify =
      orv::test::RunProgramFile("/usr/bin/systemd-analyze",
                                {"verify", "--man=no", (units / "brakkon.service").string(),
                                 (units / "brakkon.timer").string()},
                                {}, tmp_->path());
  // Both streams are printed on failure, so the findings are seen whichever stream they went to.
  EXPECT_EQ(verify.exit_code, 0) << verify.out << verify.err;
}

}  // namespace
