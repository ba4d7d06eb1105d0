// The whole merge: brakkon run as its own process over a profile holding one generated log
// (NCSA combined or IIS W3C, ORV_BENCH_LINES lines, default 1,000,000), on a fresh installation
// root each time. Reports lines per second and MB per second of the whole process (its first tick
// runs at once), the peak memory of the process, and a check value
// (the hits and the page views of the complete log, which a faster run must not change).
//
// The logs go to ORV_BENCH_DIR (default: the temporary folder) and are reused when present.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "loggen/bench_log.h"
#include "platform/datetime/clock.h"
#include "platform/registry/services.h"
#include "platform/registry/sqlite_registry.h"
#include "platform/xbase/table.h"
#include "shared/datamain.h"
#include "shared/installation.h"
#include "shared/site_folders.h"

// Measures a complete child process instead of calls into the merge code. Each of the two
// registrations first makes sure its log exists, then builds an empty installation with one
// profile pointing at the log's folder while the timer is paused. Only the spawn and the wait are
// timed. Once the child has ended, its statistics database is read for the check values, so
// setting up, running and reading must stay in this order.
extern char** environ;

namespace {

namespace fs = std::filesystem;

using orv::bench::BenchDir;
using orv::bench::BenchLines;

// Goes by the link of the running executable, so the working directory does not matter; the /proc
// path ties this to Linux.
fs::path BrakkonPath() {
  // <build>/bench/merge_bench -> <build>/bin/brakkon
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "brakkon";
}

// The generated log of a format, made once and reused.
std::string LogFor(orv::bench::LogFormatKind kind, const char* name, std::int64_t lines) {
  // Format and line count are part of the folder name, so another ORV_BENCH_LINES gets its own
  // log. The folder holds just this log because the profile later takes in "*.log" from it.
  const fs::path folder =
      BenchDir() / ("orv_merge_bench_logs_" + std::string(name) + "_" + std::to_string(lines));
  const fs::path file = folder / (std::string(name) + ".log");
  if (!fs::exists(file)) {
    fs::create_directories(folder);
    orv::bench::LogGenOptions options;
    options.format = kind;
    options.lines = lines;
    auto made = orv::bench::GenerateLog(options, file.string());
    if (!made.ok()) return "";
  }
  return file.string();
}

// Gives -1 when the file cannot be opened, the statement fails or no row comes back. A SUM over no
// rows still yields one row holding NULL, which is read as 0.
std::int64_t QueryInt(const fs::path& db_file, const char* sql) {
  sqlite3* db = nullptr;
  std::int64_t v = -1;
  if (sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    // Finalizing comes before closing, since SQLite refuses to close a connection with a live
    // statement. A null statement is accepted here.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return v;
}

void BM_MergeRun(benchmark::State& state, orv::bench::LogFormatKind kind, const char* name) {
  const std::int64_t lines = BenchLines();
  const std::string log = LogFor(kind, name, lines);
  if (log.empty()) {
    state.SkipWithError("the log cannot be generated");
    return;
  }
  // Units of 1024 * 1024 bytes, whereas parser_bench.cpp divides by 1e6, so the two MB_per_s
  // figures are on different scales.
  const double log_mb = static_cast<double>(fs::file_size(log)) / (1024.0 * 1024.0);
  double seconds = 0;
  double peak_mb = 0;
  std::int64_t hits = 0;
  std::int64_t page_views = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path root = BenchDir() / ("orv_merge_bench_root_" + std::string(name));
    fs::remove_all(root);
    fs::create_directories(root);
    if (!orv::shared::CreateInstallation(root).ok()) {
      state.SkipWithError("the installation cannot be made");
      return;
    }
    {
      // The registry, database and table objects go out of scope at the end of this block, before
      // the child starts work on the same root.
      auto reg = orv::reg::SqliteRegistry::OpenAtRoot(root);
      if (!reg.ok() ||
          !(*reg)->Write(orv::reg::SectionKey("Control"), "MaxLinesPerProfile", "100000000").ok()) {
        state.SkipWithError("the registry cannot be written");
        return;
      }
      auto db = orv::shared::OpenDatamain(root);
      // A failed open of the database is carried over into site, so the one test of site.ok()
      // below covers both steps.
      auto site = db.ok() ? orv::xbase::Table::Open(**db, "sSite")
                          : orv::Result<std::unique_ptr<orv::xbase::Table>>(db.status());
      orv::dt::SystemClock clock;
      const std::string folder = fs::path(log).parent_path().string() + "/*.log";
      // The order of the || terms matters: site is dereferenced only after its check, and the
      // folders are made only once the record is in. "Bench" has to be the same in DESCRIPT, in
      // the folder call and in the statistics path further down.
      if (!site.ok() ||
          !orv::shared::AppendProfile(**site, clock,
                                      [&](orv::xbase::Table& t) {
                                        ORV_RETURN_IF_ERROR(t.SetString("DESCRIPT", "Bench"));
                                        ORV_RETURN_IF_ERROR(t.SetString("LOGINDIR", folder));
                                        return t.SetString("CREATEACT", "addto");
                                      })
               .ok() ||
          !orv::shared::CreateSiteFolders(root, "Bench", true).ok()) {
        state.SkipWithError("the profile cannot be made");
        return;
      }
    }
    const std::string exe = BrakkonPath().string();
    std::string env_root = "ORVANTA_ROOT=" + root.string();
    std::vector<char*> env = {env_root.data()};
    // An inherited ORVANTA_ROOT is left out, so the child sees one value, the fresh root. The
    // vector holds bare pointers, so env_root must live until the spawn.
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string(*e).rfind("ORVANTA_ROOT=", 0) != 0) env.push_back(*e);
    env.push_back(nullptr);
    std::string arg0 = exe;
    char* argv[] = {arg0.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's standard output to /dev/null to keep it out of the benchmark report;
    // standard error is still inherited.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child. RUSAGE_CHILDREN would keep the largest peak of
    // all children so far, and the second format could show the first one's memory.
    if (rc == 0) wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();

    state.PauseTiming();
    posix_spawn_file_actions_destroy(&actions);
    // WEXITSTATUS has a meaning only after WIFEXITED, so a child ended by a signal also counts as
    // failed.
    if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError(("brakkon failed: " + exe).c_str());
      return;
    }
    seconds = std::chrono::duration<double>(end - start).count();
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200.
    peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    const fs::path stats = root / "Sites" / "Bench" / "Data" / "statistics.db";
    hits = QueryInt(stats, "SELECT SUM(HITS) FROM Complete WHERE _DELETED = 0");
    page_views = QueryInt(stats, "SELECT SUM(PAGEVIEWS) FROM Complete WHERE _DELETED = 0");
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(lines);
  // Divided by the time taken around the child, not by the library's timer: 1,000,000 lines in 4
  // seconds give 250,000.
  state.counters["lines_per_s"] = static_cast<double>(lines) / seconds;
  state.counters["MB_per_s"] = log_mb / seconds;
  state.counters["merge_s"] = seconds;
  state.counters["peak_MB"] = peak_mb;
  state.counters["check_hits"] = static_cast<double>(hits);
  state.counters["check_pageviews"] = static_cast<double>(page_views);
}

// One iteration fits the body, which overwrites seconds and the check values on each pass instead
// of summing them. Real time is needed because the work happens in another process and hardly
// shows in this one's CPU time.
BENCHMARK_CAPTURE(BM_MergeRun, combined, orv::bench::LogFormatKind::kCombined, "combined")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_MergeRun, w3c, orv::bench::LogFormatKind::kW3c, "w3c")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
