/*
 * The log's file name, built from the format and the line count, acts as a cache key: a file found
 * under it is returned without running the generator.
 */
#include "loggen/bench_log.h"

#include <cstdlib>
#include <system_error>

namespace orv::bench {

std::int64_t BenchLines() {
  if (const char* v = std::getenv("ORV_BENCH_LINES")) {
    // Text with no leading number gives 0, so "abc" and "-5" both fall through to the default,
    // while "500x" counts as 500.
    const long long n = std::strtoll(v, nullptr, 10);
    if (n > 0) return n;
  }
  return 1'000'000;
}

std::filesystem::path BenchDir() {
  const char* dir = std::getenv("ORV_BENCH_DIR");
  return dir != nullptr && *dir != '\0' ? std::filesystem::path(dir)
                                        : std::filesystem::temp_directory_path();
}

Result<std::string> EnsureBenchLog(LogFormatKind kind, std::int64_t lines) {
  // The name holds the generator's version, the format and the lines (the seed is fixed).
  const std::string name = std::string("orv_loggen1_") +
                           (kind == LogFormatKind::kW3c ? "w3c" : "combined") + "_" +
                           std::to_string(lines) + ".log";
  const std::string path = (BenchDir() / name).string();
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return path;
  LogGenOptions options;
  options.format = kind;
  options.lines = lines;
  auto made = GenerateLog(options, path);
  if (!made.ok()) return made.status();
  return path;
}

}  // namespace orv::bench
