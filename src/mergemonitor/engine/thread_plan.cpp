#include "mergemonitor/engine/thread_plan.h"

namespace orv::merge {

ThreadPlan PlanMergeThreads(int threads, int later_groups) noexcept {
  ThreadPlan plan;
  int left = threads - 1;  // the engine's own thread
  const auto take = [&left] { return left > 0 ? (--left, true) : false; };
  plan.reader = take();
  plan.complete_writer = take();
  plan.preparer = take();
  // Workers and later stages in turns, each kind until it has no more use; the file catalogue's
  // thread once the later stage has its first (which takes more off the engine's thread).
  for (bool worker_next = true; left > 0;) {
    if (!plan.cataloguer && plan.later_stages > 0) {
      plan.cataloguer = take();
      continue;
    }
    const bool worker_wanted = plan.parse_workers < kMostParseWorkers;
    const bool stage_wanted = plan.later_stages < later_groups;
    if (!worker_wanted && !stage_wanted) break;
    if (worker_wanted && (worker_next || !stage_wanted))
      ++plan.parse_workers;
    else
      ++plan.later_stages;
    --left;
    worker_next = !worker_next;
  }
  return plan;
}

}  // namespace orv::merge
