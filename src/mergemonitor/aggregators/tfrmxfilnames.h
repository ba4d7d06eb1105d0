#pragma once
// TfrmXFilnames: the catalogue of conversion page variants (table filnamesc): a conversion index
// with the five parameter values of its page gets a sub-index, written into the line. A variant
// stored by an earlier run keeps its sub-index; a new one gets the next free number.

#include <memory>
#include <optional>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/key_table.h"
#include "mergemonitor/aggregators/stored_keys.h"
#include "mergemonitor/aggregators/tag_seek.h"

namespace orv::agg {

class TfrmXFilnames final : public Aggregator {
 public:
  TfrmXFilnames(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  // kAddConversion: AddLine.
  Status Take(Call call, TMyInfo& line) override;
  Status AddLine(TMyInfo& line) override;
  // The stored variants and the largest sub-index, before the lines.
  void BeforeLines() override;
  Status FlushToTable() override;
  void PrepareFlush() override { nodes_.PrepareSorted(); }
  void ClearTree() override;
  std::size_t size() const override { return nodes_.size(); }

 private:
  struct Node {
    FixedText<10> sub_index;
  };
  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  NextIndex next_;
  StoredKeys stored_;
};

}  // namespace orv::agg
