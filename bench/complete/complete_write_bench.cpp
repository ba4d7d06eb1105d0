// The complete log's records written into an empty Complete table the ways its save could write
// them: the journal of the file (WAL, as the table layer opens every file, or the rollback
// journal, still durable with synchronous=FULL) and the DDATETIME index kept while appending or
// built after the last append. One record a second, as many records as a million-line log gives
// (650,000; ORV_BENCH_LINES scales it: 0.65 records a line), 16 records a statement, one
// transaction, the texts and numbers of a day's traffic. The table is the one the table layer
// makes from the statistics catalogue.
//
// Counters: append_s (the statements), index_s (the index built after), commit_s, and total_s
// with the close (a WAL file is checkpointed there when the commit did not).

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "loggen/bench_log.h"
#include "platform/xbase/database.h"
#include "shared/statistics/statistics_catalogue.h"

namespace {

constexpr int kRowsPerStatement = 16;
constexpr const char* kColumns[] = {
    "DDATETIME", "HITS",       "PAGEVIEWS",  "CLIENTS",   "NKB",        "DDATE",      "DYEAR",
    "DMONTH",    "DWEEKNO",    "DHOUR",      "DTIME",     "DYEARMONTH", "STATUSCODE", "MYINDEX",
    "REFINDEX",  "PLATFORNDX", "BROWSERNDX", "AUTHINDEX", "IP",         "FILETYPE",   "CACHED",
    "DOW",       "DOM",        "EXITPAGE",   "SRCENNDX"};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

bool Exec(sqlite3* db, const std::string& sql, benchmark::State& state) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK) return true;
  state.SkipWithError((sql + ": " + (err != nullptr ? err : "?")).c_str());
  sqlite3_free(err);
  return false;
}

// One record's values, bound from parameter `p` on: second `k` of a day's traffic.
void BindRecord(sqlite3_stmt* st, int p, std::int64_t k) {
  char time[16], index[16], client[24];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(k / 3600 % 24),
                static_cast<int>(k / 60 % 60), static_cast<int>(k % 60));
  std::snprintf(index, sizeof index, "%10d", static_cast<int>(k % 5000));
  std::snprintf(client, sizeof client, "10.%d.%d.%d", static_cast<int>(k % 200),
                static_cast<int>(k / 7 % 250), static_cast<int>(k % 97));
  auto text = [&](const char* v) { sqlite3_bind_text(st, p++, v, -1, SQLITE_TRANSIENT); };
  sqlite3_bind_double(st, p++, 45000.0 + static_cast<double>(k) / 86400.0);
  sqlite3_bind_int64(st, p++, 1 + k % 3);
  sqlite3_bind_int64(st, p++, k % 2);
  sqlite3_bind_int64(st, p++, 1);
  sqlite3_bind_double(st, p++, static_cast<double>(1234 + k % 999));
  for (const char* v : {"20240301", "2024", "03"}) text(v);
  sqlite3_bind_int64(st, p++, 202409);
  text("12");
  text(time);
  text("202403");
  sqlite3_bind_int64(st, p++, 200);
  text(index);
  for (const char* v : {"", "         3", "         7", ""}) text(v);
  text(client);
  for (const char* v : {".htm", "", "5", "01"}) text(v);
  sqlite3_bind_int64(st, p++, k % 2);
  text("");
}

void BM_WriteComplete(benchmark::State& state) {
  const bool wal = state.range(0) != 0;
  const bool index_after = state.range(1) != 0;
  const std::int64_t records = orv::bench::BenchLines() * 65 / 100;
  double append_s = 0, index_s = 0, commit_s = 0;
  for (auto _ : state) {
    const std::filesystem::path dir = orv::bench::BenchDir() / "orvcompletebench";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    {
      // The file and its table as the table layer makes them (WAL, synchronous=FULL).
      auto made = orv::xbase::Database::Open(dir, std::string(orv::shared::kStatisticsFile),
                                             orv::shared::StatisticsCatalogue());
      if (!made.ok() || !(*made)->EnsureTable("Complete").ok())
        return state.SkipWithError("the statistics file could not be made");
    }
    sqlite3* db = nullptr;
    // As the table layer opens it: one thread, no connection mutex.
    sqlite3_open_v2((dir / std::string(orv::shared::kStatisticsFile)).c_str(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (!Exec(db, std::string("PRAGMA journal_mode=") + (wal ? "WAL" : "DELETE"), state) ||
        !Exec(db, "PRAGMA synchronous=FULL", state) || !Exec(db, "PRAGMA cache_size=-65536", state))
      return;
    if (index_after && !Exec(db, "DROP INDEX \"Complete_DDATETIME\"", state)) return;
    std::string sql = "INSERT INTO \"Complete\" (";
    for (int c = 0; c < kColumnCount; ++c) sql += std::string(c ? ", " : "") + kColumns[c];
    sql += ") VALUES ";
    for (int r = 0; r < kRowsPerStatement; ++r) {
      sql += r ? ", (" : "(";
      for (int c = 0; c < kColumnCount; ++c) sql += c ? ", ?" : "?";
      sql += ")";
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      return state.SkipWithError(sqlite3_errmsg(db));
    const auto t0 = std::chrono::steady_clock::now();
    if (!Exec(db, "BEGIN IMMEDIATE", state)) return;
    for (std::int64_t k = 0; k + kRowsPerStatement <= records; k += kRowsPerStatement) {
      for (int r = 0; r < kRowsPerStatement; ++r) BindRecord(st, r * kColumnCount + 1, k + r);
      if (sqlite3_step(st) != SQLITE_DONE) return state.SkipWithError(sqlite3_errmsg(db));
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    const auto t1 = std::chrono::steady_clock::now();
    if (index_after &&
        !Exec(db, "CREATE INDEX \"Complete_DDATETIME\" ON \"Complete\" (\"DDATETIME\")", state))
      return;
    const auto t2 = std::chrono::steady_clock::now();
    if (!Exec(db, "COMMIT", state)) return;
    const auto t3 = std::chrono::steady_clock::now();
    sqlite3_close(db);
    auto s = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    append_s += s(t0, t1);
    index_s += s(t1, t2);
    commit_s += s(t2, t3);
    state.SetIterationTime(s(t0, std::chrono::steady_clock::now()));
    std::filesystem::remove_all(dir, ec);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["records"] = static_cast<double>(records);
  state.counters["append_s"] = append_s / n;
  state.counters["index_s"] = index_s / n;
  state.counters["commit_s"] = commit_s / n;
}
BENCHMARK(BM_WriteComplete)
    ->ArgNames({"wal", "index_after"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
