#pragma once

// How a merge spends Control\MergeThreads: the number of threads that work on a file's lines at
// the same time, the engine's own thread (which counts the lines into the aggregators) included.
// Each thread above the first is given to the next helper in the order of what it takes off the
// engine's thread: the line reader, the complete log's writer, the preparer of the checked lines,
// then a parse worker and a later-stage thread in turns, as many as there is work for, the file
// catalogue's thread after the first later-stage thread.

namespace orv::merge {

// Parse workers beyond four give nothing: the reader's own work per line (reading, splitting,
// the copy for the worker) is about a quarter of a worker's.
inline constexpr int kMostParseWorkers = 4;

struct ThreadPlan {
  bool reader = false;           // the lines read (and parsed, without workers) beside the engine
  bool complete_writer = false;  // the complete log's seconds written while the lines are read
  bool preparer = false;         // the checked lines prepared on a thread of their own
  int parse_workers = 0;         // threads that parse the reader's blocks of lines
  int later_stages = 0;          // the aggregators' later stage: a chain of this many threads
  bool cataloguer = false;  // the file catalogue's own work, between the preparer and the engine

  // Every thread of the plan, the engine's own included.
  int Threads() const noexcept {
    return 1 + int{reader} + int{complete_writer} + int{preparer} + int{cataloguer} +
           parse_workers + later_stages;
  }
};

// `threads` as normalised (1 and up); `later_groups` is how many threads the later stage can use
// (0 where it stays on the engine's thread, as for an interactive profile: the file catalogue
// then stays there too).
ThreadPlan PlanMergeThreads(int threads, int later_groups) noexcept;

}  // namespace orv::merge
