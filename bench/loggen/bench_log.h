#pragma once
// What every benchmark over a generated log reads from its environment, and the generated log
// itself, made once and reused.
//
//   ORV_BENCH_LINES  lines of the generated log (default 1,000,000; a value that is no positive
//                    number gives the default)
//   ORV_BENCH_DIR    folder of the generated logs and the benchmarks' scratch files (default, and
//                    when empty: the system's temporary folder)

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/status.h"
#include "loggen/loggen.h"

namespace orv::bench {

std::int64_t BenchLines();
std::filesystem::path BenchDir();

// The path of the generated log of `kind` with `lines` lines in BenchDir(), written by the
// generator when it is not there yet. The generator is deterministic, so a file of that name
// always holds the same bytes and is reused. Io when it cannot be written.
Result<std::string> EnsureBenchLog(LogFormatKind kind, std::int64_t lines);

}  // namespace orv::bench
