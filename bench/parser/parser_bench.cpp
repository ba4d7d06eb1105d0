// Read + split + parse of a generated log, per format: lines per second and MB per second.
//
// The logs are made by the seeded generator (bench/loggen) on first use, in ORV_BENCH_DIR (default:
// the system's temporary folder), with ORV_BENCH_LINES lines (default 1,000,000). Each run reads
// the whole file through LogReader and LineParser as the breakdown engine does, and reports a check
// value (sum of bytes and status codes of the parsed lines) so a faster run is also shown to be a
// correct one.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "loggen/bench_log.h"
#include "mergemonitor/parser/line_parser.h"
#include "mergemonitor/parser/log_reader.h"

namespace {

using orv::bench::LogFormatKind;

void BM_ReadSplitParse(benchmark::State& state, LogFormatKind kind) {
  const std::int64_t lines_wanted = orv::bench::BenchLines();
  const orv::Result<std::string> log = orv::bench::EnsureBenchLog(kind, lines_wanted);
  if (!log.ok()) return state.SkipWithError(log.status().ToString().c_str());
  const std::string& path = *log;
  const auto size_bytes = static_cast<double>(std::filesystem::file_size(path));
  orv::merge::ParserSettings settings;
  settings.def_page = "index.html";
  settings.download_extensions = ".exe.zip.pdf.";
  std::int64_t lines_total = 0;
  std::int64_t check = 0;
  double bytes_total = 0;
  orv::merge::TMyInfo info;
  for (auto _ : state) {
    orv::merge::LineParser parser(settings, nullptr, nullptr);
    orv::merge::LogReader reader;
    if (!reader.OpenLog(path, 0).ok()) {
      state.SkipWithError("cannot open the generated log");
      return;
    }
    parser.BeginFile(path);
    std::int64_t lines = 0;
    int line_idx = 0;
    for (;;) {
      const auto r = reader.NextLine();
      if (r == orv::merge::NextLineResult::kEnd || r == orv::merge::NextLineResult::kReadError) {
        break;
      }
      if (r == orv::merge::NextLineResult::kSkipped) continue;
      if (line_idx < 8) {
        parser.TestEarlySigns(reader.line());
        ++line_idx;
      }
      info.Reset();
      if (parser.ParseLine(reader.line(), info) == orv::merge::ParseResult::kLine) {
        ++lines;
        check += info.Bytes + info.StatusCode;
      }
    }
    benchmark::DoNotOptimize(check);
    lines_total += lines;
    bytes_total += size_bytes;
  }
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(lines_total), benchmark::Counter::kIsRate);
  state.counters["MB_per_s"] = benchmark::Counter(bytes_total / 1e6, benchmark::Counter::kIsRate);
  state.counters["lines"] =
      static_cast<double>(lines_total / std::max<std::int64_t>(1, state.iterations()));
  state.counters["check"] =
      static_cast<double>(check / std::max<std::int64_t>(1, state.iterations()));
}

BENCHMARK_CAPTURE(BM_ReadSplitParse, combined, LogFormatKind::kCombined)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadSplitParse, w3c, LogFormatKind::kW3c)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The field splitter alone over one combined line, for the per-line cost of the split.
void BM_SplitCombinedLine(benchmark::State& state) {
  const std::string line =
      "192.168.10.7 - - [01/Mar/2016:02:00:00 +0100] \"GET /products/widget.php?id=42&lang=en "
      "HTTP/1.1\" 200 7533 \"http://www.google.com/search?q=blue+widgets&hl=en\" \"Mozilla/5.0 "
      "(Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
      "Safari/537.36\"";
  const auto splitter = orv::merge::FieldSplitter::ForSeparator(' ');
  orv::merge::LogLine out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(splitter.Split(line, out));
  }
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitCombinedLine);

}  // namespace

BENCHMARK_MAIN();
