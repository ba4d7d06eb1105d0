#pragma once
// TfrmAuthUser: hits, page views, clients and kilobytes per authenticated user and day (table
// AuthUser). Every user and day gets an index (AuthIndex), written into the line. The record of a
// new key is appended as soon as the key is first seen (inside the run's transaction), so the
// flush only adds the sums.

#include <memory>
#include <optional>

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
  void ClearTree() override;

 private:
  std::optional<FlushWriter> append_;
};

}  // namespace orv::agg
