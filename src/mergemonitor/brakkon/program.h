#pragma once
// The program around the merge monitor's forms: instance lock, signals, registry, the one tick.

#include <string>

namespace orv::merge {

struct ProgramOptions {
  bool console = false;    // print the run's log lines
  bool breakdown = false;  // the breakdown test form
  std::string breakdown_profile;
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitRunning = 3;

// Runs the program; returns its exit status. Never throws.
int RunProgram(const ProgramOptions& options);

}  // namespace orv::merge
