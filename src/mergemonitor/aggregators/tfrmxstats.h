#pragma once
// The conversion statistics of the common shape:
//  - TfrmXFileStat: conversions per day and conversion page variant (sub-index), table
//    filestatc; each of its four sums counts the converting lines.
//  - TfrmXIPCountry: visits (conversion index "0") and conversions with their cost and revenue
//    per day, country and conversion index, table XIPCountry.

#include <memory>

#include "mergemonitor/aggregators/sum_aggregator.h"

namespace orv::agg {

class TfrmXFileStat final : public SumAggregator {
 public:
  using SumAggregator::SumAggregator;
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);
  // kAddConversion: the line's day and sub-index.
  Status Take(Call call, TMyInfo& line) override;
};

class TfrmXIPCountry final : public SumAggregator {
 public:
  using SumAggregator::SumAggregator;
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);
  // kAddLine: a visit (clients + 1); kAddConversion: converted + 1, cost and revenue.
  Status Take(Call call, TMyInfo& line) override;
};

}  // namespace orv::agg
