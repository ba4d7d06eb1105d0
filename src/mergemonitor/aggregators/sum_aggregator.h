#pragma once
// SumAggregator: the common shape of an aggregator, driven by its catalogue row. Nodes are keyed
// by the row's key parts and carry one 64-bit sum per sum column; the flush seeks each node's key
// on the row's tag, adds the sums to the stored values or appends a record with the key fields and
// the sums, in ascending key order.
//
// A concrete aggregator derives from it, builds the key of a line (KeyBuilder with the row's
// widths) and calls Add. Subclasses that write more fields at the flush override FlushExtras.

#include <cstdint>
#include <span>
#include <string_view>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/key_table.h"

namespace orv::agg {

struct SumRec {
  std::int64_t sums[kMaxSums];
};

class SumAggregator : public Aggregator {
 public:
  SumAggregator(const AggregatorDef& def, const RunContext& ctx);

  Status FlushToTable() override;
  void ClearTree() override { nodes_.Clear(); }
  std::size_t size() const override { return nodes_.size(); }

  const AggregatorDef& def() const noexcept { return def_; }

 protected:
  // Adds `deltas` (one per sum column, fewer means zero for the rest) to the node of `key`.
  void Add(std::string_view key, std::span<const std::int64_t> deltas) {
    SumRec& r = nodes_.FindOrInsert(key);
    for (std::size_t i = 0; i < deltas.size() && i < kMaxSums; ++i) r.sums[i] += deltas[i];
  }

  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<SumRec> nodes_;
};

}  // namespace orv::agg
