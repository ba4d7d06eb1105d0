#pragma once
// The state one merge-monitor process shares between its main window, the merge run, the
// per-profile driver and the breakdown engine: the stop flags and the line counters.
//
// The state belongs to the merge monitor's main thread (a file's line reader thread never touches
// it): the flags are set by handlers that run inside MessagePump::ProcessMessages (a stop signal,
// a stop answer) and read by the loops right after they have processed pending messages, so no
// flag needs to be atomic.

#include <cstdint>
#include <string>
#include <vector>

namespace orv::merge {

struct RunState {
  // Stop flag of the merge run (TfrmMergeIt): set by the main window's stop paths and by
  // RequestStop; the profile loop ends at its next check.
  bool merge_stop = false;
  // Run stop flag: set by RequestStop and by the engine; every loop ends at its next check and
  // the progress receiver answers "stop".
  bool run_stop = false;
  // Resume flag: a profile was cut short (MaxLinesPerProfile reached, or MergeClientStopped
  // became "True"); the run ends after it and LastSite keeps it.
  bool resume = false;
  // The application is ending (a quit or "stop, save and exit" request): after the current work
  // unwinds, the program writes its end values and exits.
  bool terminating = false;

  // Lines read in this run, and in the current profile.
  std::int64_t total_lines = 0;
  std::int64_t profile_lines = 0;
  // Control\MaxLinesPerProfile after normalisation.
  std::int64_t max_lines_per_profile = 200000;
  // Control\MergeThreads: 1 reads and counts a file's lines on one thread; more puts the
  // reading and parsing on a thread of their own.
  int merge_threads = 1;
  // The caller code of the work in hand: 23 while the merge run drives a profile.
  int run_type = 0;
  // The unknown-date prompt was answered "ignore all further errors": it is not shown again
  // for the rest of the run, in any profile.
  bool unknown_date_prompt_off = false;

  // What the current profile's merge did, file by file, for the run's report of it.
  struct ProfileTally {
    std::int64_t files = 0;           // log files read (a file with nothing new is not read)
    std::int64_t lines_read = 0;      // lines handed out by the reader
    std::int64_t counted = 0;         // lines that reached the aggregators
    std::int64_t dropped = 0;         // parsed lines the profile's filters left out
    std::int64_t no_status = 0;       // parsed lines without a status or date the statistics count
    std::int64_t not_recognised = 0;  // lines the parser could not use
  };
  ProfileTally tally{};
  // The current profile stopped at max_lines_per_profile with lines left.
  bool line_cap_reached = false;
  // What the line cap left of the current profile: the lines of the file it stopped in not yet
  // read (-1 when they could not be counted) and the log files of its walk not reached.
  struct LinesLeft {
    std::string file;
    std::int64_t lines = 0;
    std::int64_t files = 0;
  };
  LinesLeft lines_left{};
  // Profiles of this run that stopped at the line cap, and "<profile>: <error>" of every profile
  // that failed: the program's exit status and standard error come from these.
  std::vector<std::string> capped_profiles{};
  std::vector<std::string> failures{};
};

inline constexpr int kRunTypeMergeRun = 23;

}  // namespace orv::merge
