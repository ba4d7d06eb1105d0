#pragma once
// TfrmxReferer: per day, referrer and conversion page, the visits a referrer sent and the
// conversions, cost and revenue that followed (table xReferer). Plain visits count under the
// conversion index "0" (right-aligned in ten); a visit without a referrer index counts under the
// "Unknown" referrer of its day.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/key_table.h"

namespace orv::agg {

class TfrmReferer;
class TfrmIPClients;

class TfrmxReferer final : public Aggregator {
 public:
  TfrmxReferer(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  Status BindPeers(AggregatorSet& set) override;
  // kAddLine: a visit (AddLine); kAddConversion: a conversion of a visit (AddVisitLine).
  Status Take(Call call, TMyInfo& line) override;
  Status AddLine(TMyInfo& line) override;
  Status AddVisitLine(TMyInfo& line);

  Status FlushToTable() override;
  void PrepareFlush() override { nodes_.PrepareSorted(); }
  void ClearTree() override { nodes_.Clear(); }
  std::size_t size() const override { return nodes_.size(); }

 private:
  struct Node {
    std::int64_t clients, converted, cost, revenue;
  };
  // The referrer index of a line without one: that of the "Unknown" referrer of its day.
  Result<std::string> UnknownReferrer(const TMyInfo& line);
  Node& NodeOf(const TMyInfo& line, std::string_view ref_index, std::string_view conversion);

  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  TfrmReferer* referer_ = nullptr;
  TfrmIPClients* tracker_ = nullptr;
};

}  // namespace orv::agg
