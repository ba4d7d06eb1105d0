/*
 * Builds a throwaway installation, fills it through the program's own table and registry
 * libraries, runs the real brakkon binary on it and reads back what it left. A test makes a
 * BrakkonRoot, adds log lines and profiles, then calls Run, or Start and Wait when it must act
 * while the child is alive. Parent and child share only the files under the root, and the helpers
 * open the databases anew on each call. The free functions write log lines whose number is known
 * and count them back, so sums can be compared exactly.
 */
#pragma once
// An installation root in a temporary folder, profiles in it, and brakkon run on it as a child
// process: what the end-to-end tests of the merge monitor stand on.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/datetime/clock.h"
#include "platform/registry/services.h"
#include "platform/registry/sqlite_registry.h"
#include "platform/xbase/table.h"
#include "shared/datamain.h"
#include "shared/funcs.h"
#include "shared/installation.h"
#include "shared/log_source_key.h"
#include "shared/site_folders.h"

// POSIX leaves this declaration to the program; Start copies the inherited environment from it.
extern char** environ;

namespace orv::merge::testing {

namespace fs = std::filesystem;

// An exit_code of -1 means that no child was started or reaped; a child ended by a signal gives
// 128 plus its number, so 137 for SIGKILL (9).
struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
  // Compares whole lines of standard output, leading spaces included. With out "a\nbc", "bc"
  // matches although no newline ends it, while "b" does not.
  bool HasLine(const std::string& line) const {
    std::size_t start = 0;
    while (start <= out.size()) {
      const std::size_t nl = out.find('\n', start);
      if (out.substr(start, nl == std::string::npos ? std::string::npos : nl - start) == line)
        return true;
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    return false;
  }
};

// Owns the temporary root for the length of one test. Setters use ASSERT macros, which need a void
// function and end only the helper, so the test itself goes on after a failure; getters return
// marker values instead.
class BrakkonRoot {
 public:
  explicit BrakkonRoot(const std::string& name) {
    // The process id keeps test programs running side by side apart; within one process the name
    // must differ between roots alive together, because the next line wipes the folder.
    root_ = fs::temp_directory_path() / ("orv_brakkon_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    auto made = shared::CreateInstallation(root_);
    EXPECT_TRUE(made.ok()) << made.status().ToString();
    // Set high so that ordinary tests do not meet the line cap, which ends a run with status 4.
    // Tests of the cap write their own value afterwards.
    SetControl("MaxLinesPerProfile", "10000000");
  }
  ~BrakkonRoot() {
    // The error_code form does not throw on a failed removal; an exception leaving a destructor
    // would end the test program.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  const fs::path& root() const { return root_; }
  fs::path LogFolder(const std::string& name) {
    const fs::path p = root_ / "logs" / name;
    fs::create_directories(p);
    return p;
  }

  // A profile row (CREATEACT "addto" unless given) and, with_folders, its site folder tree.
  void AddProfile(const std::string& name, std::map<std::string, std::string> fields,
                  bool with_folders = false) {
    auto db = shared::OpenDatamain(root_);
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    auto site = xbase::Table::Open(**db, "sSite");
    ASSERT_TRUE(site.ok()) << site.status().ToString();
    dt::SystemClock clock;
    // The callback fills the new row; the first field refused ends it with that field's status.
    // The map was taken by value, so adding the default CREATEACT leaves the caller's copy alone.
    const Status added = shared::AppendProfile(**site, clock, [&](xbase::Table& t) {
      ORV_RETURN_IF_ERROR(t.SetString("DESCRIPT", name));
      if (!fields.count("CREATEACT")) fields["CREATEACT"] = "addto";
      for (const auto& [field, value] : fields) ORV_RETURN_IF_ERROR(t.SetString(field, value));
      return Status::Ok();
    });
    ASSERT_TRUE(added.ok()) << added.ToString();
    ASSERT_TRUE((*site)->Close().ok());
    if (with_folders) {
      ASSERT_TRUE(shared::CreateSiteFolders(root_, name, true).ok());
    }
  }

  // Failures come back as texts in angle brackets, so a test expecting an empty field fails and
  // shows the cause instead of passing by mistake.
  std::string ProfileField(const std::string& name, const std::string& field) {
    auto db = shared::OpenDatamain(root_);
    if (!db.ok()) return "<no datamain>";
    auto site = xbase::Table::Open(**db, "sSite");
    if (!site.ok()) return "<no sSite>";
    const auto found = (*site)->Locate("DESCRIPT", name);
    if (!found.ok() || !*found) return "<no row>";
    return (*site)->GetString(field);
  }

  void SetProfileField(const std::string& profile, const std::string& field,
                       const std::string& value) {
    auto db = shared::OpenDatamain(root_);
    ASSERT_TRUE(db.ok());
    auto site = xbase::Table::Open(**db, "sSite");
    ASSERT_TRUE(site.ok());
    // value_or(false) makes a failed lookup and a name that is not there the same failure, before
    // Edit can touch another row.
    ASSERT_TRUE((*site)->Locate("DESCRIPT", profile).value_or(false));
    ASSERT_TRUE((*site)->Edit().ok());
    ASSERT_TRUE((*site)->SetString(field, value).ok());
    ASSERT_TRUE((*site)->Post().ok());
  }

  // A field of Datamain's settings record (Global).
  void SetGlobalField(const std::string& field, const std::string& value) {
    auto db = shared::OpenDatamain(root_);
    ASSERT_TRUE(db.ok());
    auto global = xbase::Table::Open(**db, "Global");
    ASSERT_TRUE(global.ok());
    ASSERT_TRUE((*global)->First().ok());
    // Checked before Edit because moving to the first row does not by itself show that there is
    // one.
    ASSERT_TRUE((*global)->has_record());
    ASSERT_TRUE((*global)->Edit().ok());
    ASSERT_TRUE((*global)->SetString(field, value).ok());
    ASSERT_TRUE((*global)->Post().ok());
  }

  // Stores a profile's log-source password the way the profile tools do: scrambled with the
  // default log-source key.
  void SetLogSourcePassword(const std::string& profile, const std::string& password) {
    auto db = shared::OpenDatamain(root_);
    ASSERT_TRUE(db.ok());
    auto site = xbase::Table::Open(**db, "sSite");
    ASSERT_TRUE(site.ok());
    ASSERT_TRUE((*site)->Locate("DESCRIPT", profile).value_or(false));
    ASSERT_TRUE((*site)->Edit().ok());
    // The unscrambling function also does the scrambling: XOR with the same key undoes itself, as
    // 0x41 ^ 0x17 = 0x56 and 0x56 ^ 0x17 = 0x41. The result can hold any byte, hence SetBytes and
    // not SetString.
    ASSERT_TRUE((*site)
                    ->SetBytes("MYPASSWORD",
                               shared::XorUnscrambleText(password, shared::kDefaultLogSourceKey))
                    .ok());
    ASSERT_TRUE((*site)->Post().ok());
  }

  // May be called while the child runs; the stop tests use it to ask a running merge to end.
  void SetControl(const std::string& name, const std::string& value) {
    auto reg = reg::SqliteRegistry::OpenAtRoot(root_);
    ASSERT_TRUE(reg.ok());
    ASSERT_TRUE((*reg)->Write(reg::SectionKey("Control"), name, value).ok());
  }
  std::string Read(const std::string& section, const std::string& name) {
    auto reg = reg::SqliteRegistry::OpenAtRoot(root_);
    if (!reg.ok()) return "<no registry>";
    // A value that was never written reads as "<missing>", distinct from one written as empty.
    return reg::ReadRegValue(**reg, reg::SectionKey(section), name, "<missing>");
  }

  // SUM(HITS) of the profile's complete log, -1 when there is no statistics database.
  std::int64_t Hits(const std::string& profile) {
    // SUM over no rows is NULL, which COALESCE makes 0. An empty log (0) thus stays apart from a
    // missing database or a failed query (-1).
    return QueryInt(profile, "SELECT COALESCE(SUM(HITS), 0) FROM Complete WHERE _DELETED = 0");
  }
  // BytesRead of the newest row of `file` (an older row of the name may be another file's).
  std::int64_t BytesRead(const std::string& profile, const fs::path& file) {
    sqlite3* db = OpenStats(profile);
    if (db == nullptr) return -1;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT BYTESREAD FROM FilesRead WHERE FILENAME = ?1 COLLATE NOCASE "
                       "ORDER BY rowid DESC LIMIT 1",
                       -1, &st, nullptr);
    // The lookup is by path text, so the path is normalised first: "logs/./a.log" becomes
    // "logs/a.log". NOCASE then ignores the case of ASCII letters only.
    const std::string key = file.lexically_normal().string();
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::int64_t v = -1;
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
  }
  // Returns the first column of the first row, or -1 if there is no database, the SQL does not
  // prepare or no row comes back. A NULL column reads as 0.
  std::int64_t QueryInt(const std::string& profile, const char* sql) {
    sqlite3* db = OpenStats(profile);
    if (db == nullptr) return -1;
    sqlite3_stmt* st = nullptr;
    std::int64_t v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    // Finalizing a null statement does nothing, so the path of a failed prepare can share this
    // cleanup.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
  }

  // Starts brakkon with the given arguments; stdout and stderr go to files of the root.
  pid_t Start(const std::vector<std::string>& args) {
    const std::string exe = std::string(ORV_BIN_DIR) + "/brakkon";
    // The root and the time zone are set here, and inherited entries of those names are dropped
    // below, so the child sees one value for each whatever the caller's environment holds.
    std::vector<std::string> env_text = {"ORVANTA_ROOT=" + root_.string(), "TZ=UTC"};
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string(*e).rfind("ORVANTA_ROOT=", 0) != 0 && std::string(*e).rfind("TZ=", 0) != 0)
        env_text.emplace_back(*e);
    }
    std::vector<char*> env;
    // Pointers are taken only once env_text is complete: a later emplace_back could move the
    // strings and leave them dangling. The same holds for argv_text.
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> argv_text = {exe};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both files are truncated at each start, so a RunResult holds the output of one run only and
    // has to be taken before the next.
    posix_spawn_file_actions_addopen(&actions, 1, (root_ / "out.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (root_ / "err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn has no way to switch to an arbitrary user, so that case goes through fork. The
    // file actions are freed on this path too.
    if (run_as_uid_ >= 0) {
      posix_spawn_file_actions_destroy(&actions);
      return StartAs(exe, argv, env);
    }
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << exe;
    // posix_spawn returns its error number directly. The -1 given here makes Wait skip waitpid and
    // leave exit_code at -1.
    return rc == 0 ? pid : -1;
  }
  RunResult Wait(pid_t pid) {
    RunResult r;
    int status = 0;
    // The pid > 0 test matters: waitpid(-1) would wait for any child of the test program. The
    // output is read after the child has ended, when it is complete.
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
      r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    r.out = Slurp(root_ / "out.txt");
    r.err = Slurp(root_ / "err.txt");
    return r;
  }
  RunResult Run(const std::vector<std::string>& args = {"--console"}) { return Wait(Start(args)); }

  // brakkon runs as this user from now on (a test run as root drops to it, so file modes hold
  // for the program); the installation root becomes theirs.
  void RunAs(uid_t uid, gid_t gid) {
    // From here on Start takes the fork path. Changing the owner and the user id both need
    // privileges, so the test program must have them.
    run_as_uid_ = static_cast<int>(uid);
    run_as_gid_ = static_cast<int>(gid);
    ChownTree(root_, uid, gid);
  }
  static void ChownTree(const fs::path& top, uid_t uid, gid_t gid) {
    // lchown changes a symbolic link itself, not the file it points to, which may lie outside the
    // root.
    ASSERT_EQ(::lchown(top.c_str(), uid, gid), 0) << top;
    for (const auto& entry : fs::recursive_directory_iterator(top))
      ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
  }

 private:
  pid_t StartAs(const std::string& exe, std::vector<char*>& argv, std::vector<char*>& env) {
    // The paths are built before fork, so the child allocates nothing between fork and execve;
    // another thread might have held the allocator's lock at the fork.
    const std::string out = (root_ / "out.txt").string();
    const std::string err = (root_ / "err.txt").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Opened before the privileges are dropped; the descriptors stay usable afterwards. Failures
      // leave through _exit, which does not flush buffers copied from the parent a second time.
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
      // The order is fixed: groups, then gid, then uid. Once the user id is an ordinary one, the
      // process may no longer change its groups.
      if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(run_as_gid_)) != 0 ||
          ::setuid(static_cast<uid_t>(run_as_uid_)) != 0)
        ::_exit(126);
      ::execve(exe.c_str(), argv.data(), env.data());
      ::_exit(127);
    }
    EXPECT_GT(pid, 0) << "cannot start " << exe;
    return pid;
  }

  // The caller closes the handle. Null means that the folders could not be resolved, no statistics
  // file exists yet or it did not open; read-only mode keeps the check from creating one.
  sqlite3* OpenStats(const std::string& profile) {
    const auto folders = shared::ResolveSiteFolders(root_, profile);
    if (!folders.ok() || !fs::exists(folders->statistics)) return nullptr;
    const fs::path file = folders->statistics;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      // sqlite3_open_v2 usually hands out a handle even when it fails, and that has to be closed
      // as well.
      sqlite3_close(db);
      return nullptr;
    }
    // Waits up to five seconds for a lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    return db;
  }
  // A file that cannot be opened gives an empty string.
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path root_;
  // -1 means that no user was set, so 0 stays usable as a real id.
  int run_as_uid_ = -1;
  int run_as_gid_ = -1;
};

// The text of every day log of the installation.
inline std::string DayLogs(const fs::path& root) {
  std::string text;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root / "logs", ec)) {
    // Only .log files directly in the folder count; the test's access logs lie one level down, in
    // LogFolder's subfolders, and stay out.
    if (!entry.is_regular_file(ec) || entry.path().extension() != ".log") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return text;
}

// NCSA combined lines, one second apart from 1 March 2024 plus `first` seconds; a few hundred
// clients and pages, all status 200, so every line is one hit of the complete log.
inline void AppendNcsaLines(const fs::path& file, int count, int first = 0) {
  std::ofstream out(file, std::ios::app | std::ios::binary);
  static const char* kMonths[] = {"Mar"};
  for (int i = first; i < first + count; ++i) {
    // For i = 100000 this gives day 2 and 13600 seconds, written as 03:46:40. The month is fixed,
    // so i has to stay below 31 * 86400 = 2678400.
    const int day = 1 + i / 86400;
    const int secs = i % 86400;
    char line[320];
    std::snprintf(
        line, sizeof(line),
        "10.0.%d.%d - - [%02d/%s/2024:%02d:%02d:%02d +0000] \"GET /page%d.html HTTP/1.1\" 200 %d "
        "\"http://www.example.org/from%d\" \"Mozilla/5.0 (X11; Linux x86_64) Firefox/%d.0\"\n",
        (i / 7) % 4, 1 + (i * 37) % 200, day, kMonths[0], secs / 3600, (secs / 60) % 60, secs % 60,
        (i * 13) % 50, 1000 + i % 5000, i % 20, 100 + i % 20);
    out << line;
  }
}

// The number of lines in the first `bytes` bytes of a file.
inline std::int64_t LinesInPrefix(const fs::path& file, std::int64_t bytes) {
  std::ifstream in(file, std::ios::binary);
  std::int64_t lines = 0;
  char c;
  for (std::int64_t i = 0; i < bytes && in.get(c); ++i) lines += c == '\n';
  return lines;
}

}  // namespace orv::merge::testing
