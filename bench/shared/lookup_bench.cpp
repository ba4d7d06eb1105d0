// Per-line look-ups of the lookup lists and the date routines the log parser calls.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/datetime/datetime.h"
#include "platform/datetime/format.h"
#include "shared/lookup_lists.h"
#include "shared/tmdm.h"

namespace {

namespace fs = std::filesystem;

// The shipped lists, installed once into a scratch folder.
orv::shared::TMDM& Lists() {
  // Runs on the first call only; the benchmarks call Lists() ahead of their timed loops, so
  // loading is not measured. The object is never deleted and stays valid until the process ends.
  static orv::shared::TMDM* mdm = [] {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/orv_lookup_bench_XXXXXX";
    const fs::path base = mkdtemp(tmpl);
    (void)orv::shared::InstallLookupLists(base);  // house-rule-ok: a bench set-up; checked below
    auto* m = new orv::shared::TMDM(base);
    // Stops the whole program, as timings over lists that did not load would mean nothing.
    if (!m->LoadLookupTables().ok()) abort();
    fs::remove_all(base);
    return m;
  }();
  return *mdm;
}

void BM_RegionOf(benchmark::State& state) {
  const orv::shared::TMDM& mdm = Lists();
  const char* codes[] = {"us", "DE", "jp", "zz", "com", "br"};
  std::size_t i = 0;
  // The 6 must equal the number of codes; the index wraps from "br" back to "us".
  for (auto _ : state) benchmark::DoNotOptimize(mdm.RegionOf(codes[i++ % 6]));
}
BENCHMARK(BM_RegionOf);

void BM_FindBrowserType(benchmark::State& state) {
  const orv::shared::TMDM& mdm = Lists();
  const char* names[] = {"Googlebot", "firefox", "Chrome", "NoSuchBrowser"};
  std::size_t i = 0;
  // Same scheme with 4 names, the last one meant as a miss.
  for (auto _ : state) benchmark::DoNotOptimize(mdm.FindBrowserType(names[i++ % 4]));
}
BENCHMARK(BM_FindBrowserType);

void BM_IsAdFile(benchmark::State& state) {
  const orv::shared::TMDM& mdm = Lists();
  for (auto _ : state)
    benchmark::DoNotOptimize(mdm.IsAdFile("/products/catalogue/summer/index.htm"));
}
BENCHMARK(BM_IsAdFile);

void BM_FindAttackDescription(benchmark::State& state) {
  const orv::shared::TMDM& mdm = Lists();
  for (auto _ : state)
    benchmark::DoNotOptimize(mdm.FindAttackDescription("/products/catalogue/summer/index.htm"));
}
BENCHMARK(BM_FindAttackDescription);

void BM_EncodeDecode(benchmark::State& state) {
  int d = 0;
  for (auto _ : state) {
    // The day runs from 1 to 28 and starts again: d = 27 gives 28, d = 28 gives 1. The changing
    // argument keeps the call from being worked out once and reused.
    const double v = orv::dt::EncodeDateTime(2024, 3, 1 + d++ % 28, 12, 30, 15);
    benchmark::DoNotOptimize(orv::dt::Decode(v));
  }
}
BENCHMARK(BM_EncodeDecode);

// In the pattern, mm lines up with the month 03 and nn with the minutes 05.
void BM_ParseDateTime(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(orv::dt::ParseDateTime("2024-03-04 21:05:03", "yyyy-mm-dd hh:nn:ss"));
}
BENCHMARK(BM_ParseDateTime);

}  // namespace

BENCHMARK_MAIN();
