// orv_loggen: writes a generated log.
//   orv_loggen --format=combined|w3c --lines=N [--seed=S] --out=PATH

#include <cstdio>
#include <cstdlib>
#include <string>

#include "loggen/loggen.h"

// Turns the command line into a LogGenOptions and an output path, hands both to GenerateLog and
// prints the line and byte counts it returns. Exit code 2 stands for a command line that is turned
// down before any writing starts, 1 for a failed generation and 0 for success. Options left out
// keep the defaults of LogGenOptions, while --out has none and must be given.
int main(int argc, char** argv) {
  orv::bench::LogGenOptions options;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      const std::string prefix = std::string(name) + "=";
      // The result points into argv[i] and not into arg, so it outlives this pass of the loop.
      // With "--lines=500" the prefix "--lines=" has 8 characters and the pointer lands on "500".
      return arg.rfind(prefix, 0) == 0 ? argv[i] + prefix.size() : nullptr;
    };
    if (const char* v = value("--format")) {
      auto kind = orv::bench::LogFormatByName(v);
      if (!kind.ok()) {
        std::fprintf(stderr, "%s\n", kind.status().message().c_str());
        return 2;
      }
      options.format = *kind;
    } else if (const char* v2 = value("--lines")) {
      options.lines = std::strtoll(v2, nullptr, 10);
    } else if (const char* v3 = value("--seed")) {
      options.seed = std::strtoull(v3, nullptr, 10);
    } else if (const char* v4 = value("--out")) {
      out = v4;
    } else {
      std::fprintf(stderr,
                   "usage: orv_loggen --format=combined|w3c --lines=N [--seed=S] --out=PATH\n");
      return 2;
    }
  }
  if (out.empty() || options.lines < 0) {
    std::fprintf(stderr,
                 "usage: orv_loggen --format=combined|w3c --lines=N [--seed=S] --out=PATH\n");
    return 2;
  }
  auto result = orv::bench::GenerateLog(options, out);
  if (!result.ok()) {
    std::fprintf(stderr, "%s\n", result.status().ToString().c_str());
    return 1;
  }
  std::printf("%lld lines, %lld bytes: %s\n", static_cast<long long>(result->lines),
              static_cast<long long>(result->size_bytes), out.c_str());
  return 0;
}
