#pragma once
// TfrmAuthUser: hits, page views, clients and kilobytes per authenticated user and day (table
// AuthUser). Every user and day gets an index (AuthIndex), written into the line. The records of
// the new keys are appended at the save, in the order the keys were first seen (the record numbers
// of appends made at first sight), before the flush adds the sums.

#include <memory>
#include <vector>

#include "mergemonitor/aggregators/indexed_aggregator.h"

namespace orv::agg {

struct AuthUserExtra {};

class TfrmAuthUser final : public IndexedAggregator<AuthUserExtra> {
 public:
  TfrmAuthUser(const AggregatorDef& def, const RunContext& ctx)
      : IndexedAggregator(def, ctx, "AUTHINDEX") {}
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  // Lines whose trimmed user name is empty or "-" are left out.
  Status AddLine(TMyInfo& line) override;
  // In the later stage: the stored users of the line's day are read at the step's place.
  void Hold(Call call, TMyInfo& line) override;
  Status FlushToTable() override;
  void ClearTree() override;

 private:
  struct NewRecord {
    FixedText<5> day;
    FixedText<40> user;
    FixedText<10> index;
  };
  std::vector<NewRecord> new_records_;  // in order of first sight
};

}  // namespace orv::agg
