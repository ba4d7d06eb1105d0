#pragma once
// TfrmVisitIP and TfrmVisitAuth: for "Proxy" profiles, which client (VisitIP) or which
// authenticated user (VisitAuth) requested which file on which day. Common shape: key day, who,
// file index; sums hits, page views, clients and bytes (NKB of these two tables is the byte sum as
// a whole number).

#include <memory>

#include "mergemonitor/aggregators/sum_aggregator.h"

namespace orv::agg {

class TfrmVisitIP final : public SumAggregator {
 public:
  using SumAggregator::SumAggregator;
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);
  Status AddLine(TMyInfo& line) override;
};

class TfrmVisitAuth final : public SumAggregator {
 public:
  using SumAggregator::SumAggregator;
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);
  Status AddLine(TMyInfo& line) override;
};

}  // namespace orv::agg
