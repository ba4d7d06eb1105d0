// stroven as a service manager runs it: `stroven --foreground` on a temporary installation root,
// with a stand-in merge monitor (a small script that says it scans for a second and ends), driven
// by the signals of the service controls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/services.h"
#include "platform/registry/sqlite_registry.h"
#include "support/file_text.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

extern char** environ;

namespace orv::svc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Says it scans (Status\LinesScannedSoFar) for one second, then clears the value and says it
// stopped, as the merge monitor does at the end of a run; each start adds a line to starts.txt.
constexpr const char* kStandInMergeMonitor = R"(#!/bin/sh
set -e
echo run >> "$ORVANTA_ROOT/starts.txt"
put() {
  sqlite3 -cmd ".timeout 5000" "$ORVANTA_ROOT/registry.db" \
    "INSERT OR REPLACE INTO registry(key, name, value) VALUES('SOFTWARE\Orvanta\Version 3.0.0.0\$1', '$2', '$3');" >/dev/null
}
put Status LinesScannedSoFar 100
sleep 1
put Status LinesScannedSoFar ''
put Control MergeClientStopped True
)";

class StrovenProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path();
    auto registry = reg::SqliteRegistry::OpenAtRoot(root_);
    ASSERT_TRUE(registry.ok()) << registry.status().message();
    registry_ = std::move(*registry);
    reg::WriteProductSetting(*registry_, reg::kControl, "LogScanIntervalSeconds", "2");
    script_ = root_ / "standin-brakkon";
    test::WriteFile(script_, kStandInMergeMonitor);
    fs::permissions(script_, fs::perms::owner_all);
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void Start() { pid_ = Spawn(); }
  pid_t Spawn() {
    const std::string exe = std::string(ORV_BIN_DIR) + "/stroven";
    std::vector<std::string> args = {exe, "--foreground", "--merge-program", script_.string()};
    std::vector<std::string> env_text = {"ORVANTA_ROOT=" + root_.string()};
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string(*e).rfind("ORVANTA_ROOT=", 0) != 0) env_text.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
      pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  static int ExitStatus(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  std::string Control(std::string_view name) const {
    return reg::ReadProductSetting(*registry_, reg::kControl, name, "<none>");
  }
  int Starts() const {
    const std::string text = test::ReadFile(root_ / "starts.txt");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
  // Polls until `done` holds, at most `limit`; also collects the countdown values seen.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      seen_countdown_.push_back(Control("TimeBeforeNextScan"));
      if (done()) return true;
      std::this_thread::sleep_for(100ms);
    }
    return done();
  }

  test::TempFolder dir_{"stroven"};
  fs::path root_, script_;
  std::unique_ptr<reg::SqliteRegistry> registry_;
  pid_t pid_ = -1;
  std::vector<std::string> seen_countdown_;
};

TEST_F(StrovenProgramTest, KeepsTheMergeMonitorRunningPausesContinuesAndStops) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Control("MergeServerRunning") == "True"; }, 5s));

  // The first run is started at once; after it ends (5 s start wait, one heartbeat) the service
  // counts 2, 1 down and starts the merge monitor again.
  ASSERT_TRUE(WaitFor([&] { return Starts() >= 2; }, 20s)) << "starts: " << Starts();
  EXPECT_NE(std::find(seen_countdown_.begin(), seen_countdown_.end(), "2"), seen_countdown_.end());
  EXPECT_NE(std::find(seen_countdown_.begin(), seen_countdown_.end(), "1"), seen_countdown_.end());
  EXPECT_NE(Control("Counter"), "<none>");

  // Pause: no further step (no start, no heartbeat, no countdown write).
  ASSERT_EQ(::kill(pid_, SIGTSTP), 0);
  std::this_thread::sleep_for(1500ms);
  const int starts = Starts();
  const std::string counter = Control("Counter");
  const std::string countdown = Control("TimeBeforeNextScan");
  (void)reg::WriteProductSetting(*registry_, reg::kControl, "Counter", "paused-mark");
  (void)reg::WriteProductSetting(*registry_, reg::kControl, "TimeBeforeNextScan", "paused-mark");
  std::this_thread::sleep_for(4s);
  EXPECT_EQ(Starts(), starts);
  EXPECT_EQ(Control("Counter"), "paused-mark") << "was " << counter;
  EXPECT_EQ(Control("TimeBeforeNextScan"), "paused-mark") << "was " << countdown;

  // Continue: the values of the control, and the worker goes on.
  ASSERT_EQ(::kill(pid_, SIGCONT), 0);
  ASSERT_TRUE(WaitFor([&] { return Control("MergeClientStopped") == "False"; }, 3s));
  EXPECT_TRUE(WaitFor(
      [&] {
        return Control("Counter") != "paused-mark" ||
               Control("TimeBeforeNextScan") != "paused-mark";
      },
      8s));

  // Stop: the worker ends within about a second and the end values stay.
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  int status = 0;
  pid_t done = 0;
  const auto limit = std::chrono::steady_clock::now() + 5s;
  while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(50ms);
  ASSERT_EQ(done, pid_) << "stroven did not end after SIGTERM";
  pid_ = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Control("MergeServerRunning"), "False");
  EXPECT_EQ(Control("MergeClientStopped"), "True");
}

TEST_F(StrovenProgramTest, RefusesASecondCopyAndAMissingMergeProgram) {
  Start();
  ASSERT_GT(pid_, 0);
  ASSERT_TRUE(WaitFor([&] { return Control("MergeServerRunning") == "True"; }, 5s));
  EXPECT_EQ(ExitStatus(Spawn()), 3);  // one service per installation
  ::kill(pid_, SIGTERM);
  EXPECT_EQ(ExitStatus(pid_), 0);
  pid_ = -1;

  fs::remove(script_);
  EXPECT_EQ(ExitStatus(Spawn()), 1);
}

// The hits the merge left in a profile's statistics, -1 when there are none to read.
long long MergedHits(const fs::path& statistics) {
  sqlite3* db = nullptr;
  long long hits = -1;
  if (sqlite3_open_v2(statistics.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT SUM(HITS) FROM Complete WHERE _DELETED = 0", -1, &q,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW && sqlite3_column_type(q, 0) != SQLITE_NULL)
      hits = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return hits;
}

TEST_F(StrovenProgramTest, KeepsAProfileMergedWithTheRealMergeMonitor) {
  // A profile over the bundled NCSA sample, made as a user makes it.
  const fs::path samples = fs::path(ORV_SOURCE_DIR) / "data" / "samples";
  const std::vector<std::string> env = {"ORVANTA_ROOT=" + root_.string()};
  ASSERT_EQ(test::RunBuiltProgram("orvinit", {root_.string()}, env, root_).exit_code, 0);
  const test::ProgramRun added = test::RunBuiltProgram(
      "orvprofile",
      {"add", "Demo", "LOGINDIR=" + (samples / "ncsa" / "access_log*").string(), "CREATEACT=addto"},
      env, root_);
  ASSERT_EQ(added.exit_code, 0) << added.out << added.err;
  script_ = fs::path(ORV_BIN_DIR) / "brakkon";
  Start();
  const fs::path statistics = root_ / "Sites" / "Demo" / "Data" / "statistics.db";
  ASSERT_TRUE(WaitFor([&] { return MergedHits(statistics) > 0; }, 60s))
      << "stroven started no merge that counted the sample";
  // The first run has ended when the countdown shows; a second run finds nothing new.
  ASSERT_TRUE(WaitFor([&] { return Control("TimeBeforeNextScan") == "1"; }, 60s));
  const long long hits = MergedHits(statistics);
  reg::WriteProductSetting(*registry_, reg::kControl, "TimeBeforeNextScan", "mark");
  ASSERT_TRUE(WaitFor([&] { return Control("TimeBeforeNextScan") == "1"; }, 60s));
  EXPECT_EQ(MergedHits(statistics), hits);
  ::kill(pid_, SIGTERM);
  EXPECT_EQ(ExitStatus(pid_), 0);
  pid_ = -1;
  EXPECT_EQ(Control("MergeServerRunning"), "False");
}

}  // namespace
}  // namespace orv::svc
