#pragma once
// The watch statistics: for each counted line with hits, every set watch that does not refuse the
// line adds the line's hits to "Watch" + its number on the row of the line's day (table
// WatchStats, one row a day keyed by the day at midnight). Summed in memory and written at the
// save step like every other statistic, in the same transaction.

#include <memory>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/key_table.h"
#include "mergemonitor/filters/watches.h"

namespace orv::agg {

class WatchStatsAggregator final : public Aggregator {
 public:
  WatchStatsAggregator(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  Status BindPeers(AggregatorSet& set) override;
  Status AddLine(TMyInfo& line) override;
  Status FlushToTable() override;
  void ClearTree() override { nodes_.Clear(); }
  std::size_t size() const override { return nodes_.size(); }

 private:
  struct Node {
    std::int64_t watch[merge::kMaxWatches];
  };
  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  AggregatorSet* set_ = nullptr;  // for the profile's watches, set per file
};

}  // namespace orv::agg
