#pragma once
// TfrmSearchEn: the visits that arrive per day and traffic source (the line's ClientLabel), into
// table SearchEn. Every source of a day gets an index (SrcEnNdx, written into the line) and a pay
// type: "Paid" when the source begins with "PPC" or the request's own query has a "source"
// parameter, else "Organic"
// (SetPayType changes it). Called for lines that open a visit.

#include <memory>
#include <string_view>

#include "mergemonitor/aggregators/indexed_aggregator.h"

namespace orv::agg {

class TfrmIPClients;

struct SearchEnExtra {
  FixedText<10> country;
  FixedText<8> pay_type;
};

class TfrmSearchEn final : public IndexedAggregator<SearchEnExtra> {
 public:
  TfrmSearchEn(const AggregatorDef& def, const RunContext& ctx)
      : IndexedAggregator(def, ctx, "SRCENNDX") {}
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  Status BindPeers(AggregatorSet& set) override;
  Status AddLine(TMyInfo& line) override;
  // The node of the line's day and of the visit label the client tracker keeps for the line's
  // client gets the pay type (8); nothing when there is no such node.
  void SetPayType(const TMyInfo& line, std::string_view pay_type);

 protected:
  std::span<const std::string_view> OnAppendFields() const override;
  void NodeValues(std::string_view key, const Node& n, std::span<FlushValue> on_append,
                  std::span<FlushValue> always, std::array<std::string, 4>& scratch) const override;

 private:
  TfrmIPClients* tracker_ = nullptr;
};

}  // namespace orv::agg
