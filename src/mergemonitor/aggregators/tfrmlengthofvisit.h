#pragma once
// TfrmLengthOfVisit and TfrmViewsPerVisit: ended visits per day by length and by depth. They take
// no log lines; the client tracker credits every ended visit to both (AddVisit).
//
// Length buckets: the whole minutes right-aligned in five characters ("%5.0d"), every visit of 60
// minutes or more in "   60". Depth buckets: the page count capped at 20, right-aligned in eight.

#include <memory>
#include <string>
#include <string_view>

#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/sum_aggregator.h"

namespace orv::agg {

class TfrmLengthOfVisit final : public SumAggregator, public VisitLengthTarget {
 public:
  using SumAggregator::SumAggregator;
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  void AddVisit(std::string_view day, std::int64_t visits, std::int64_t page_views,
                std::int64_t minutes) override;
  // The bucket text of a visit length.
  static AlignedNumber MinutesBucket(std::int64_t minutes);
};

class TfrmViewsPerVisit final : public SumAggregator, public VisitDepthTarget {
 public:
  using SumAggregator::SumAggregator;
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  void AddVisit(std::string_view day, std::int64_t visits, std::int64_t page_count) override;
  static AlignedNumber PagesBucket(std::int64_t page_count);
};

}  // namespace orv::agg
