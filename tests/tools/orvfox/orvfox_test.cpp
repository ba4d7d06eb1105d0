// orvfox as an operator calls it: rows on standard output, errors on standard error with exit 1.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct CallResult {
  int exit_code = -1;
  std::string out, err;
};

// Each test gets its own installation folder with a small Referer table in Data, written through
// SQLite directly. What orvfox reads is therefore known without relying on another program of the
// project.
class OrvfoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "Data");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "Data" / "statistics.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE Referer (REFMAIN TEXT DEFAULT '', HITS INTEGER DEFAULT 0, "
                     "_DELETED INTEGER NOT NULL DEFAULT 0);"
                     "INSERT INTO Referer (REFMAIN, HITS, _DELETED) VALUES ('www.a.com', 3, 0), "
                     "('www.b.com', 5, 0), ('www.a.com', 4, 0), ('www.c.com', 9, 1);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
  }

  // Runs orvfox with the arguments, without a shell in between.
  CallResult Call(std::vector<std::string> args) {
    // Returned as it is when a pipe cannot be made: exit code -1, which none of the tests expects.
    CallResult r;
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out_pipe[1], 1);
      dup2(err_pipe[1], 2);
      close(out_pipe[0]);
      close(err_pipe[0]);
      std::vector<char*> argv;
      // Set after the fork, so it changes the child's environment and leaves the test process as
      // it was.
      setenv("ORVANTA_ROOT", dir_.c_str(), 1);  // the temporary folder is the installation
      static std::string prog = std::string(ORV_BIN_DIR) + "/orvfox";
      argv.push_back(prog.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(prog.c_str(), argv.data());
      // Reached when execv fails. _exit ends the child at once, without running the test process's
      // exit handlers or flushing its copied buffers a second time.
      _exit(127);
    }
    // The parent must give up its write ends, or the reads below would never see the end of the
    // output, even after the child is gone.
    close(out_pipe[1]);
    close(err_pipe[1]);
    // Reads until end of file, so a pipe's contents are complete however many pieces they come in.
    // It also closes the descriptor, which must not be used afterwards.
    auto drain = [](int fd) {
      std::string s;
      std::array<char, 4096> buf;
      for (ssize_t n; (n = read(fd, buf.data(), buf.size())) > 0;)
        s.append(buf.data(), static_cast<std::size_t>(n));
      close(fd);
      return s;
    };
    r.out = drain(out_pipe[0]);
    r.err = drain(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, so it cannot be taken for a program that chose its exit
    // code.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  // The order matters: dir_ is initialised from tmp_, which must exist by then.
  const orv::test::TempFolder tmp_{"orvfox_test"};
  const fs::path dir_ = tmp_.path();
};

TEST_F(OrvfoxTest, PrintsRowsTabSeparated) {
  CallResult r =
      Call({(dir_ / "Data").string(),
            "SELECT RefMain, sum(Hits) Hits FROM FORCE Referer GROUP BY RefMain ORDER BY Hits desc "
            "into cursor qcur"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "www.a.com\t7\nwww.b.com\t5\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(OrvfoxTest, ParametersStayValues) {
  // The value holds quotes and an "or 1=1" that would change the condition if it were pasted into
  // the command text. As a plain value it equals no RefMain, so the count is 0.
  CallResult r = Call({"--text", "m=www.a.com\" or 1=1 or \"", (dir_ / "Data").string(),
                       "SELECT count(*) FROM Referer WHERE RefMain = ?m"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "0\n");
  r = Call(
      {"--int", "n=4", (dir_ / "Data").string(), "SELECT RefMain FROM Referer WHERE Hits > ?n"});
  // Of the live rows with 3, 5 and 4 hits, just 5 is greater than 4. Comparing as a number and
  // leaving out the deleted 9 are both needed for this result.
  EXPECT_EQ(r.out, "www.b.com\n");
}

TEST_F(OrvfoxTest, CommandsPrintNothing) {
  CallResult r = Call({(dir_ / "Data").string(), "use Referer"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

// The exit code tells two kinds of failure apart: 1 when the command or folder fails while being
// carried out, 2 when the call itself is wrong, such as a missing command or an --int value that
// is not a number.
TEST_F(OrvfoxTest, ErrorsGoToStandardErrorWithExitCodeOne) {
  CallResult r = Call({(dir_ / "Data").string(), "SELECT nosuch FROM Referer"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Column \"nosuch\" is not found"), std::string::npos) << r.err;
  r = Call({(dir_ / "nowhere").string(), "SELECT * FROM Referer"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
  r = Call({(dir_ / "Data").string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("Try 'orvfox --help'"), std::string::npos) << r.err;
  r = Call({"--int", "n=x", (dir_ / "Data").string(), "SELECT 1 FROM Referer"});
  EXPECT_EQ(r.exit_code, 2);
}

// Neither FOLDER nor "set default to" leaves the installation, and orvfox never makes a
// database: not outside the installation, not in a folder of it that holds none.
TEST_F(OrvfoxTest, FoldersStayInTheInstallationAndNoDatabaseIsMade) {
  // A real, existing folder, so the refusal has to come from where it lies and not from its being
  // missing.
  const orv::test::TempFolder outside("orvfox_outside");
  fs::create_directories(dir_ / "Logs");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Both ways to choose a folder are tried, the argument and "set default to", against both rules.
  // "../.." climbs from Data past the installation folder, so a relative path is held to the same
  // limit as an absolute one.
  const Case cases[] = {
      {{(dir_ / "Data").string(), "set default to \"" + outside.path().string() + "\""},
       "outside the base folder"},
      {{outside.path().string(), "SELECT 1 FROM Referer"}, "outside the base folder"},
      {{(dir_ / "Data").string(), "set default to \"../..\""}, "outside the base folder"},
      {{(dir_ / "Logs").string(), "SELECT 1 FROM Referer"}, "holds no database"},
      {{(dir_ / "Data").string(), "set default to \"" + (dir_ / "Logs").string() + "\""},
       "holds no database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CallResult r = Call(c.args);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // An empty folder after all the calls shows that no database file was made on the way to the
  // error.
  EXPECT_TRUE(fs::is_empty(outside.path()));
  EXPECT_TRUE(fs::is_empty(dir_ / "Logs"));
}

}  // namespace
