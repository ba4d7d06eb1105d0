#pragma once
// The state of TfrmIP's days written while the lines are read (tfrmip_early.cpp).

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "mergemonitor/aggregators/background_writer.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/tfrmip.h"
#include "platform/sqlite/statement.h"

namespace orv::agg {

// The engine's thread's, but for `writer` and the statement, which are the writer thread's from
// the first hand-off until it ends.
struct TfrmIP::EarlyDays {
  struct Pending {
    int day;
    Node* node;
  };
  static constexpr int kNoDay = INT_MIN;
  std::int64_t last_stored_record = 0;  // the largest record number before the first early one
  double hold_days = 0;
  std::optional<FlushWriter> writer;
  sqlite::Statement take_back;
  std::vector<Pending> pending;  // the nodes of the days not handed, as they came
  int pending_lowest = INT_MAX;
  int handed_through = kNoDay;               // the newest day handed
  std::unique_ptr<BackgroundWriter> thread;  // from the first hand-off; last: ends first
};

}  // namespace orv::agg
