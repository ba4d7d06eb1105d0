// orvprofile as an administrator uses it: profiles that a merge can use, checked log folders,
// every field shown and explained, nothing stored by a call that fails.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shared/funcs.h"
#include "shared/installation.h"
#include "shared/log_source_key.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Each test starts from a new installation without profiles and a folder of four log files. The
// tests look at results through the program's own show and list, and open datamain.db directly
// where the stored bytes or the table's columns matter.
class OrvprofileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(orv::shared::CreateInstallation(root_).ok());
    fs::create_directories(logs_);
    // The names are chosen for the patterns used below: access.log* matches three of them, *.gz
    // one, *.log two, and the bare folder all four.
    for (const char* name : {"access.log", "access.log.1", "access.log.2.gz", "error.log"})
      std::ofstream(logs_ / name) << "x\n";
  }
  orv::test::ProgramRun Run(const std::vector<std::string>& args) {
    return orv::test::RunBuiltProgram("orvprofile", args, {"ORVANTA_ROOT=" + root_.string()},
                                      tmp_.path());
  }
  // FIELD value of `show`, "" when the line is missing.
  std::string Shown(const std::string& profile, const std::string& field) {
    const orv::test::ProgramRun run = Run({"show", profile});
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      // The blank after the name keeps a field from matching a longer one that begins with the
      // same letters.
      if (line.rfind(field + " ", 0) != 0) continue;
      // Skips the padding between name and value. A line with nothing but blanks after the name
      // yields "", which stands for a field that is shown but empty.
      const std::size_t value = line.find_first_not_of(' ', field.size());
      return value == std::string::npos ? "" : line.substr(value);
    }
    // Differs from "" on purpose: tests use it to prove that a profile does not exist, which an
    // empty value could not show.
    return "<no line>";
  }

  const orv::test::TempFolder tmp_{"orvprofile_test"};
  const fs::path root_ = tmp_.path() / "root";
  const fs::path logs_ = tmp_.path() / "logs";
};

TEST_F(OrvprofileTest, AddMakesAProfileAMergeCanUse) {
  // The field name is given in lower case here and read back as LOGINDIR, so the case of a name
  // must not matter. The pattern goes to the program unexpanded, as there is no shell in between.
  const orv::test::ProgramRun run =
      Run({"add", "Shop", "logindir=" + (logs_ / "access.log*").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("profile Shop added"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("3 files match now"), std::string::npos) << run.out;
  // CREATEACT was not given, so addto is the default that add fills in.
  EXPECT_EQ(Shown("Shop", "CREATEACT"), "addto");
  EXPECT_EQ(Shown("Shop", "LOGINDIR"), (logs_ / "access.log*").string());
  EXPECT_TRUE(fs::is_directory(root_ / "Sites" / "Shop" / "Data"));

  // A value given wins over the default.
  ASSERT_EQ(Run({"add", "Blog", "CREATEACT=overwrite"}).exit_code, 0);
  EXPECT_EQ(Shown("Blog", "CREATEACT"), "overwrite");
}

TEST_F(OrvprofileTest, LogFoldersAreCheckedAndAFolderMeansEveryFile) {
  struct Case {
    std::string login_dir;
    int status;
    std::string stored;  // LOGINDIR afterwards ("<no line>": no profile)
    std::string said;    // on standard output (status 0) or standard error
  };
  const std::string logs = logs_.string();
  const Case cases[] = {
      {logs, 0, logs + "/*", "4 files match now"},
      {logs + "/", 0, logs + "/*", "4 files match now"},
      {logs + "/*.gz", 0, logs + "/*.gz", "1 file matches now"},
      {logs + "/nothing*", 0, logs + "/nothing*", "0 files match now"},
      {logs + "/*.log;" + logs + "/error*", 0, logs + "/*.log;" + logs + "/error*",
       "2 files match now"},
      {(tmp_.path() / "missing" / "*.log").string(), 1, "<no line>",
       "the log folder " + (tmp_.path() / "missing").string() + " does not exist"},
  };
  // One name for each case, in the same order; a new case needs a new name here, because every add
  // must meet a profile that does not exist yet.
  const std::vector<std::string> profiles = {"P1", "P2", "P3", "P4", "P5", "P6"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string& profile = profiles[i];
    SCOPED_TRACE(c.login_dir);
    const orv::test::ProgramRun run = Run({"add", profile, "LOGINDIR=" + c.login_dir});
    EXPECT_EQ(run.exit_code, c.status) << run.err;
    // The count of files goes to standard output, the refusal to standard error, so the status
    // decides which of them is searched.
    EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.said), std::string::npos)
        << run.out << run.err;
    // Checked after failures too: for the missing folder, "<no line>" proves that the refused add
    // left no profile.
    EXPECT_EQ(Shown(profile, "LOGINDIR"), c.stored);
  }

  // set checks the same way and keeps the old value when the folder is missing.
  EXPECT_EQ(Run({"set", "P1", "LOGINDIR=/nonexistent/x/*.log"}).exit_code, 1);
  EXPECT_EQ(Shown("P1", "LOGINDIR"), logs + "/*");
  const orv::test::ProgramRun set = Run({"set", "P1", "LOGINDIR=" + logs + "/error.log"});
  EXPECT_EQ(set.exit_code, 0) << set.err;
  EXPECT_NE(set.out.find("1 file matches now"), std::string::npos) << set.out;

  // Remote folders of an FTP profile are not looked for on this machine.
  EXPECT_EQ(Run({"add", "Remote", "METHOD=AutoFTP", "LOGINDIR=/logs/ex*.log"}).exit_code, 0);
  EXPECT_EQ(Shown("Remote", "LOGINDIR"), "/logs/ex*.log");
}

// A field of a fixed set of values takes one of them, in its own spelling whatever the case
// given; anything else is refused and nothing is stored (a profile type outside the set wrote
// a report site without a single report).
TEST_F(OrvprofileTest, AFieldOfFixedValuesTakesOnlyOneOfThem) {
  struct Case {
    const char* given;
    const char* stored;  // nullptr: refused
  };
  // The cases run in this order on one profile. The two refused PROFILTYPE values must leave Media
  // from the second case, and the refused append must leave useexisting from the case before it.
  // An empty value counts as outside the set.
  const Case cases[] = {
      {"PROFILTYPE=traffic and ecommerce", "Traffic and eCommerce"},
      {"profiltype=Media", "Media"},
      {"PROFILTYPE=Interactive", nullptr},
      {"PROFILTYPE=", nullptr},
      {"CREATEACT=UseExisting", "useexisting"},
      {"CREATEACT=append", nullptr},
  };
  ASSERT_EQ(Run({"add", "Shop", "LOGINDIR=" + logs_.string()}).exit_code, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // Cuts "PROFILTYPE=traffic and ecommerce" at the equals sign and keeps PROFILTYPE.
    const std::string field = std::string(c.given).substr(0, std::string(c.given).find('='));
    // show prints field names in capitals and Shown compares them exactly, so the one lower-case
    // name among the cases is translated.
    const std::string upper = field == "profiltype" ? "PROFILTYPE" : field;
    // Read before the call, so a refusal can be checked against whatever the earlier cases left.
    const std::string before = Shown("Shop", upper);
    const orv::test::ProgramRun set = Run({"set", "Shop", c.given});
    if (c.stored != nullptr) {
      EXPECT_EQ(set.exit_code, 0) << set.err;
      EXPECT_EQ(Shown("Shop", upper), c.stored);
      continue;
    }
    EXPECT_EQ(set.exit_code, 1);
    EXPECT_NE(set.err.find(upper + " cannot be"), std::string::npos) << set.err;
    // The message must offer the allowed values and not just reject the given one.
    EXPECT_NE(set.err.find("it is one of \""), std::string::npos) << set.err;
    EXPECT_EQ(Shown("Shop", upper), before) << "nothing stored";
  }
  // add is held to the same rule as set, but there the whole profile must be missing afterwards
  // and not just the value.
  const orv::test::ProgramRun add = Run({"add", "Blog", "PROFILTYPE=Interactive"});
  EXPECT_EQ(add.exit_code, 1);
  EXPECT_EQ(Shown("Blog", "PROFILTYPE"), "<no line>") << "no profile row left behind";
}

TEST_F(OrvprofileTest, ShowListsEveryFieldAndHidesSecrets) {
  ASSERT_EQ(Run({"add", "Shop", "MYPASSWORD=hunter2", "SITEDESC=www.shop.example"}).exit_code, 0);
  const orv::test::ProgramRun run = Run({"show", "shop"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Searches the whole output, so the password may not turn up under another field either.
  EXPECT_EQ(run.out.find("hunter2"), std::string::npos);
  // A stored password is shown as a mark that tells it is there without telling what it is.
  EXPECT_EQ(Shown("Shop", "MYPASSWORD"), "(set)");
  // Neither DESCRIPT nor GROUPNAME was given: the first takes the profile's name, the second a
  // default.
  EXPECT_EQ(Shown("Shop", "DESCRIPT"), "Shop");
  EXPECT_EQ(Shown("Shop", "SITEDESC"), "www.shop.example");
  EXPECT_EQ(Shown("Shop", "GROUPNAME"), "Group1");
}

// The FTP delivery password is stored as the report runs read it: scrambled under the delivery
// key, never as given.
TEST_F(OrvprofileTest, TheDeliveryPasswordIsStoredScrambledUnderTheDeliveryKey) {
  ASSERT_EQ(Run({"add", "Shop", "OUTPASS=s3cret-ftp"}).exit_code, 0);
  sqlite3* db = nullptr;
  // Opened read-only, so the test can neither change the database nor make a new one if the file
  // is missing, which the default open mode would do.
  ASSERT_EQ(sqlite3_open_v2((root_ / "Datamain" / "datamain.db").c_str(), &db, SQLITE_OPEN_READONLY,
                            nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT OUTPASS FROM sSite WHERE TRIM(DESCRIPT) = 'Shop'", -1,
                               &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // Taken by length and not as a C string, because scrambled bytes may include a zero. The copy
  // must be made before sqlite3_finalize, after which the column pointer is no longer valid.
  const std::string stored(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                           static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  // Undoing the scrambling with the delivery key must give the password back exactly; this fails
  // if another key was used or the stored bytes were cut or padded.
  EXPECT_EQ(orv::shared::XorUnscrambleText(stored, orv::shared::kDefaultDeliveryKey), "s3cret-ftp");
}

TEST_F(OrvprofileTest, FieldsExplainsEveryFieldOfTheTable) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((root_ / "Datamain" / "datamain.db").c_str(), &db, SQLITE_OPEN_READONLY,
                            nullptr),
            SQLITE_OK);
  std::vector<std::string> columns;
  sqlite3_stmt* st = nullptr;
  // The column names come from the database itself, so a column added to sSite without an
  // explanation makes this test fail with no change here.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('sSite')", -1, &st, nullptr),
            SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // _DELETED is the row's deletion mark and not a field that an administrator sets, so fields
    // must not list it.
    if (name != "_DELETED") columns.push_back(name);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  // Without this check an empty column list and an empty output would compare equal and the test
  // would prove nothing.
  ASSERT_FALSE(columns.empty());

  const orv::test::ProgramRun run = Run({"fields"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> explained;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t blank = line.find(' ');
    ASSERT_NE(blank, std::string::npos) << line;
    // Something other than blanks must follow the name, so a field listed without its meaning is
    // reported with its line.
    EXPECT_NE(line.find_first_not_of(' ', blank), std::string::npos) << "no meaning: " << line;
    explained.push_back(line.substr(0, blank));
  }
  // Comparing the whole lists also checks the order of the table and catches a field that is
  // explained twice or does not exist.
  EXPECT_EQ(explained, columns);
}

TEST_F(OrvprofileTest, ListHasAHeader) {
  ASSERT_EQ(Run({"add", "Shop", "LOGINDIR=" + logs_.string()}).exit_code, 0);
  const orv::test::ProgramRun run = Run({"list"});
  EXPECT_EQ(run.out, "PROFILE\tLOGINDIR\tLAST ERROR\nShop\t" + logs_.string() + "/*\t\n");
}

// A name the profile table, a folder or a report could not carry is refused before anything is
// written: no row cut to the field's width, no folder.
TEST_F(OrvprofileTest, ABadNameIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string name;
    std::string why;
  };
  // One name for each reason: 300 characters against a limit of 40, a quote inside the name, and a
  // path that would lead out of the folder where profiles are kept.
  const Case cases[] = {{std::string(300, 'a'), "longer than 40 characters"},
                        {"Sh\"op", "holds the character \""},
                        {"../etc", "folder separator"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const orv::test::ProgramRun run = Run({"add", c.name, "LOGINDIR=" + logs_.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
  }
  // Just the header is left, so none of the three calls stored a row, not even a shortened one.
  EXPECT_EQ(Run({"list"}).out, "PROFILE\tLOGINDIR\tLAST ERROR\n") << "no row left behind";
  // Sites is the parent of the profile folders, as the first test shows with Sites/Shop/Data; its
  // absence means that no folder was made for any of the names.
  EXPECT_FALSE(fs::exists(root_ / "Sites")) << "no folder made";
  // The limit itself is allowed: 40 characters pass, so a check that refused names of exactly that
  // length would fail here.
  ASSERT_EQ(Run({"add", std::string(40, 'b')}).exit_code, 0) << "forty characters fit";
}

}  // namespace
