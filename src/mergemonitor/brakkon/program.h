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
// Every profile merged without an error, and one or more stopped at Control\MaxLinesPerProfile
// with lines left, which the next run merges.
inline constexpr int kExitLinesLeft = 4;

// Runs the program; returns its exit status: kExitFailed also when a profile failed (each
// failure is written to standard error, "brakkon: <profile>: <error>", as well as to the day log
// and the profile's LastError). Never throws.
int RunProgram(const ProgramOptions& options);

}  // namespace orv::merge
