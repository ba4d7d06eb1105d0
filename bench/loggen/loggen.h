#pragma once
// A deterministic generator of realistic web-server logs for benchmarks: the same options give the
// same file on every machine (own pseudo-random generator, fixed start time, no clock).
//
// Formats: NCSA combined ("combined") and IIS W3C extended with its header lines ("w3c"). The
// traffic looks like a small site's: a few thousand clients in visits of several requests, pages,
// images, style sheets and scripts, queries, search-engine and internal referrers, a dozen agents,
// mostly 200 with some 304, 404, 301 and 500, times that only move forward.

#include <cstdint>
#include <string>

#include "base/status.h"

namespace orv::bench {

enum class LogFormatKind { kCombined, kW3c };

struct LogGenOptions {
  LogFormatKind format = LogFormatKind::kCombined;
  std::int64_t lines = 1'000'000;
  std::uint64_t seed = 20160301;
};

struct LogGenResult {
  std::int64_t lines = 0;       // data lines written (headers not counted)
  std::int64_t size_bytes = 0;  // file size
};

// Writes the log to path (replacing it). Returns Io when the file cannot be written.
Result<LogGenResult> GenerateLog(const LogGenOptions& options, const std::string& path);

// "combined" or "w3c"; Invalid for another name.
Result<LogFormatKind> LogFormatByName(const std::string& name);

}  // namespace orv::bench
