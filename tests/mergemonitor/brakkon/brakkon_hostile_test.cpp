// brakkon under hostile input: links planted in a log folder and in a profile's Data folder.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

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

// A junk first line is dropped and counted; the file's own lines after it are merged, and the
// next run goes on from the end of the file.
TEST(BrakkonHostile, AJunkFirstLineLosesNothingOfItsFile) {
  BrakkonRoot r("junkfirst");
  const fs::path logs = r.LogFolder("site");
  const fs::path log = logs / "access.log";
  { std::ofstream(log, std::ios::binary) << "this is not a log line\n"; }
  AppendNcsaLines(log, 20);
  r.AddProfile("Site", {{"LOGINDIR", (logs / "*.log").string()}});
  const RunResult run = r.Run({"--console"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(r.Hits("Site"), 20);
  EXPECT_EQ(run.out.find("No line of"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("1 of 21 lines dropped"), std::string::npos) << run.out;
  AppendNcsaLines(log, 5, 20);
  ASSERT_EQ(r.Run().exit_code, 0);
  EXPECT_EQ(r.Hits("Site"), 25);
}

// While another process holds registry.db in a write transaction for longer than the run, the
// run waits for the registry once (its busy timeout), merges, reports the failed write on
// standard error and ends with status 1; it never waits for as long as the lock is held.
TEST(BrakkonHostile, AHeldRegistryIsReportedOnceAndNeverWaitedForWithoutBound) {
  BrakkonRoot r("heldregistry");
  const fs::path logs = r.LogFolder("site");
  AppendNcsaLines(logs / "access.log", 30);
  r.AddProfile("Site", {{"LOGINDIR", (logs / "*.log").string()}});

  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open((r.root() / "registry.db").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const pid_t pid = r.Start({"--console"});
  // The lock is held until brakkon ends, or until this deadline (a hang) has passed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  ASSERT_TRUE(ended) << "brakkon waited for the held registry without bound";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = Text(r.root() / "err.txt");
  EXPECT_NE(err.find("brakkon: the registry could not be written"), std::string::npos) << err;
  EXPECT_EQ(err.find("could not be written", err.find("could not be written") + 1),
            std::string::npos)
      << "reported once: " << err;
  EXPECT_EQ(r.Hits("Site"), 30) << "the merge itself went on";
}

// A damaged statistics database fails its profile in every mode, not only with --console: the
// run says so on standard error, LastError keeps it and the status is 1. Once the file is
// mended, the next run merges and clears LastError.
TEST(BrakkonHostile, ADamagedStatisticsDatabaseFailsItsProfileUntilItIsMended) {
  BrakkonRoot r("damaged");
  const fs::path logs = r.LogFolder("site");
  const fs::path log = logs / "access.log";
  AppendNcsaLines(log, 30);
  r.AddProfile("Site", {{"LOGINDIR", (logs / "*.log").string()}});
  ASSERT_EQ(r.Run({}).exit_code, 0);
  const fs::path db = r.root() / "Sites" / "Site" / "Data" / "statistics.db";
  const fs::path kept = r.root() / "statistics.kept";
  fs::copy_file(db, kept);
  {
    std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    const std::string junk(4000, 'x');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  AppendNcsaLines(log, 20, 30);

  const RunResult damaged = r.Run({});
  EXPECT_EQ(damaged.exit_code, 1) << damaged.err;
  EXPECT_NE(damaged.err.find("brakkon: Site: "), std::string::npos) << damaged.err;
  EXPECT_NE(damaged.err.find("malformed"), std::string::npos) << damaged.err;
  EXPECT_NE(r.ProfileField("Site", "LASTERROR").find("malformed"), std::string::npos)
      << r.ProfileField("Site", "LASTERROR");

  fs::remove(db);
  fs::copy_file(kept, db);
  const RunResult mended = r.Run({});
  EXPECT_EQ(mended.exit_code, 0) << mended.err;
  EXPECT_EQ(r.ProfileField("Site", "LASTERROR"), "");
  EXPECT_EQ(r.Hits("Site"), 50) << "the lines of the failed run are merged now, once";
}

// A statistics database the program may read but not write fails its profile in every mode
// (LastError, standard error, the day log, status 1), and only a run that merges clears
// LastError. Run as root, the test drops brakkon to the user "nobody", for whom file modes hold.
TEST(BrakkonHostile, AReadOnlyStatisticsDatabaseFailsItsProfileInEveryModeUntilItIsWritable) {
  BrakkonRoot r("readonly");
  const fs::path logs = r.LogFolder("site");
  const fs::path log = logs / "access.log";
  AppendNcsaLines(log, 30);
  r.AddProfile("Site", {{"LOGINDIR", (logs / "*.log").string()}});
  const bool root = ::geteuid() == 0;
  uid_t owner = ::geteuid();
  gid_t group = ::getegid();
  if (root) {
    const struct passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user nobody to run brakkon as";
    owner = nobody->pw_uid;
    group = nobody->pw_gid;
    r.RunAs(owner, group);
  }
  ASSERT_EQ(r.Run({}).exit_code, 0);
  const fs::path db = r.root() / "Sites" / "Site" / "Data" / "statistics.db";
  // The files the test opened itself (as root) go back to brakkon's user, all but the database.
  const auto read_only = [&](bool yes) {
    if (root) {
      r.RunAs(owner, group);
      if (yes) {
        ASSERT_EQ(::chown(db.c_str(), 0, 0), 0);
      }
    }
    // SQLite gives its -wal and -shm files the mode of the database: they are mended with it.
    const fs::perms mode =
        yes ? fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read
            : fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(db, mode);
    for (const char* companion : {"-wal", "-shm"}) {
      const fs::path file = db.string() + companion;
      if (!yes && fs::exists(file)) fs::permissions(file, mode);
    }
  };
  AppendNcsaLines(log, 20, 30);

  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{}, std::vector<std::string>{"--console"}}) {
    SCOPED_TRACE(mode.empty() ? "as the timer runs it" : "--console");
    read_only(true);
    const RunResult run = r.Run(mode);
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("brakkon: Site: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("readonly"), std::string::npos) << run.err;
    EXPECT_NE(r.ProfileField("Site", "LASTERROR").find("readonly"), std::string::npos)
        << r.ProfileField("Site", "LASTERROR");
    EXPECT_EQ(r.Hits("Site"), 30);
  }
  EXPECT_NE(DayLogs(r.root()).find("readonly"), std::string::npos);

  read_only(false);
  const RunResult writable = r.Run({});
  EXPECT_EQ(writable.exit_code, 0) << writable.err;
  EXPECT_EQ(r.ProfileField("Site", "LASTERROR"), "");
  EXPECT_EQ(r.Hits("Site"), 50) << "the lines of the failed runs are merged now, once";
}

}  // namespace
}  // namespace orv::merge::testing
