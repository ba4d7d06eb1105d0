// Parse + every aggregator + the save step over a generated log, as the breakdown engine runs a
// profile: lines per second end to end, the save step's share, and the peak memory of the process.
//
// The log is made by the seeded generator (bench/loggen) on first use, in ORV_BENCH_DIR (default:
// the system's temporary folder), with ORV_BENCH_LINES lines (default 1,000,000). Each run starts
// on an empty statistics database. The check value (sum of Complete hits, IP records and credited
// visits) shows that a faster run still counted the same.
//
// Peak memory is the process's (getrusage): run one benchmark at a time (--benchmark_filter) for
// a figure of that benchmark alone.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "loggen/bench_log.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/client_directory.h"
#include "mergemonitor/parser/line_parser.h"
#include "mergemonitor/parser/log_reader.h"
#include "platform/xbase/database.h"
#include "shared/statistics/statistics_catalogue.h"

namespace {

using orv::bench::LogFormatKind;

using orv::bench::BenchDir;
using orv::bench::BenchLines;

double PeakRssMb() {
  // Linux gives ru_maxrss in KiB, so dividing by 1024 yields MiB: 204800 becomes 200. It is a
  // high-water mark and does not fall when memory is freed.
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// A statement that does not prepare or returns no row gives -1, while sum() over an empty table
// returns one row holding NULL, which reads as 0.
std::int64_t Scalar(orv::xbase::Database& db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr) != SQLITE_OK) return -1;
  const std::int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  return v;
}

// Owns a fresh folder and removes it with its contents on destruction. Whatever keeps files open
// in it has to be declared later, so that it is destroyed first.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (BenchDir() / "orvaggbench-XXXXXX").string();
    // mkdtemp replaces the six X in the buffer it is given, so it needs a writable string.
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Reads and parses the whole file; `take` gets every parsed line. Returns the lines parsed.
template <typename F>
std::int64_t ParseFile(const std::string& path, orv::merge::TMyInfo& info, F take) {
  orv::merge::ParserSettings settings;
  settings.def_page = "index.html";
  settings.download_extensions = ".exe.zip.pdf.";
  orv::merge::LineParser parser(settings, nullptr, nullptr);
  orv::merge::LogReader reader;
  if (!reader.OpenLog(path, 0).ok()) return -1;
  parser.BeginFile(path);
  std::int64_t lines = 0;
  int line_idx = 0;
  for (;;) {
    const auto r = reader.NextLine();
    if (r == orv::merge::NextLineResult::kEnd || r == orv::merge::NextLineResult::kReadError) break;
    if (r == orv::merge::NextLineResult::kSkipped) continue;
    // The first eight lines that are not skipped also go to TestEarlySigns, each before its own
    // ParseLine.
    if (line_idx < 8) {
      parser.TestEarlySigns(reader.line());
      ++line_idx;
    }
    // One info serves the whole file, so it is reset to keep one line's values out of the next.
    info.Reset();
    if (parser.ParseLine(reader.line(), info) != orv::merge::ParseResult::kLine) continue;
    ++lines;
    // A false from take ends the run with -1, the same value as a log that cannot be opened, so
    // the caller has to keep the reason itself.
    if (!take(info)) return -1;
  }
  return lines;
}

void BM_ParseOnly(benchmark::State& state) {
  // Made before the loop, so generating the log on first use is not timed.
  const orv::Result<std::string> log =
      orv::bench::EnsureBenchLog(LogFormatKind::kCombined, BenchLines());
  if (!log.ok()) return state.SkipWithError(log.status().ToString().c_str());
  const std::string& path = *log;
  orv::merge::TMyInfo info;
  std::int64_t total = 0;
  for (auto _ : state) {
    std::int64_t check = 0;
    total += ParseFile(path, info, [&](orv::merge::TMyInfo& l) {
      check += l.Hits;
      return true;
    });
    // Keeps the compiler from discarding the otherwise unused sum.
    benchmark::DoNotOptimize(check);
  }
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
// With real time, the rate counter divides by elapsed seconds, not CPU seconds; the fixed count
// reads the log exactly once.
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ParseAggregateSave(benchmark::State& state) {
  const orv::Result<std::string> log =
      orv::bench::EnsureBenchLog(LogFormatKind::kCombined, BenchLines());
  if (!log.ok()) return state.SkipWithError(log.status().ToString().c_str());
  const std::string& path = *log;
  orv::merge::TMyInfo info;
  std::int64_t total = 0, check = 0;
  double save_s = 0, lines_s = 0;
  std::size_t keys = 0;
  for (auto _ : state) {
    // Declared ahead of the database and the set, so both are destroyed before the folder is
    // removed.
    TempDir dir;
    auto db = orv::xbase::Database::Open(dir.path(), std::string(orv::shared::kStatisticsFile),
                                         orv::shared::StatisticsCatalogue());
    if (!db.ok()) {
      state.SkipWithError(db.status().ToString().c_str());
      return;
    }
    orv::agg::RunSettings settings;
    settings.spider_names = "[Googlebot][bingbot][Slurp]";
    settings.document_media_exts = ".pdf.doc.mp3.";
    orv::agg::BreakdownState shared_state;
    orv::agg::RangeClientDirectory directory({}, {},
                                             std::unordered_map<std::string, std::string>{});
    // The context points at the locals above, so they have to outlive the set created from it.
    orv::agg::RunContext ctx{db->get(), &settings, &shared_state, &directory};
    auto set = orv::agg::AggregatorSet::Create(ctx);
    if (!set.ok()) {
      state.SkipWithError(set.status().ToString().c_str());
      return;
    }
    // Carries the status out of the lambda, since ParseFile itself returns only -1.
    orv::Status failed;
    const auto t_lines = std::chrono::steady_clock::now();
    const std::int64_t lines = ParseFile(path, info, [&](orv::merge::TMyInfo& l) {
      // A line without a time is left out of the aggregators but still counts as parsed, and so
      // enters lines_per_s.
      if (l.DDateTime == 0) return true;
      l.PageViews = l.IsImage ? 0 : 1;
      // Both bounds are inclusive: 404 and 500 go to AddErrorLine, 200 and 304 to AddLine.
      orv::Status s = (l.StatusCode >= 400 && l.StatusCode <= 1000) ? (*set)->AddErrorLine(l)
                                                                    : (*set)->AddLine(l, nullptr);
      if (!s.ok()) failed = s;
      return s.ok();
    });
    if (lines < 0) {
      state.SkipWithError(failed.ToString().c_str());
      return;
    }
    lines_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t_lines).count();
    // Read before the save, so it is the number held once all lines are in.
    keys = (*set)->keys_held();
    const auto t0 = std::chrono::steady_clock::now();
    orv::Status saved = (*set)->Save([&](orv::xbase::Database& d) {
      return d.ExecuteNoValues(
          "INSERT INTO FilesRead (FILENAME, BYTESREAD) VALUES ('bench.log', 1)");
    });
    save_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!saved.ok()) {
      state.SkipWithError(saved.ToString().c_str());
      return;
    }
    total += lines;
    // Assigned, not added up, so the counter shows the last iteration's value.
    check = Scalar(**db, "SELECT sum(HITS) FROM Complete") +
            Scalar(**db, "SELECT count(*) FROM IP") +
            Scalar(**db, "SELECT sum(CLIENTS) FROM LengthOfVisit");
    set->reset();
  }
  // The timer is not paused inside the loop, so this rate also pays for opening the database, the
  // check queries and removing the folder. The two timed parts below leave those out.
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["save_s"] = save_s / static_cast<double>(state.iterations());
  state.counters["parse_add_s"] = lines_s / static_cast<double>(state.iterations());
  state.counters["keys_held"] = static_cast<double>(keys);
  state.counters["peak_rss_MB"] = PeakRssMb();
  state.counters["check"] = static_cast<double>(check);
}
BENCHMARK(BM_ParseAggregateSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
