#pragma once
// TfrmxTransact: one record per transaction line (table xtransact): a line that opens a visit or
// carries a transaction type, with a non-blank type. Two identical lines make two records; the
// flush appends them all, in line order.

#include <cstdint>
#include <memory>
#include <vector>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/fixed_text.h"

namespace orv::agg {

class TfrmReferer;

class TfrmxTransact final : public Aggregator {
 public:
  TfrmxTransact(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  Status BindPeers(AggregatorSet& set) override;
  // kAddTransaction: AddLine.
  Status Take(Call call, TMyInfo& line) override;
  Status AddLine(TMyInfo& line) override;
  Status FlushToTable() override;
  void ClearTree() override { records_.clear(); }
  std::size_t size() const override { return records_.size(); }

 private:
  struct Record {
    double when;
    FixedText<25> source, campaign;
    FixedText<10> trans_type;
    FixedText<30> prod_cat;
    FixedText<35> product;
    FixedText<15> action;
    FixedText<10> id;
    FixedText<20> ip;
    FixedText<10> keys_index, ref_index;
    FixedText<20> aff_id;
    std::int32_t clicks, trials, optins, orders, quantity;
    std::int64_t cost, revenue;
    double aff_percent;
  };

  const AggregatorDef& def_;
  const RunContext ctx_;
  TfrmReferer* referer_ = nullptr;
  std::vector<Record> records_;
};

}  // namespace orv::agg
