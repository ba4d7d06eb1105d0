/*
 * Adds the hits of a line to each set watch that accepts it, in one node per day, and writes the
 * days as rows at the flush. BindPeers keeps the aggregator set itself, not its watches, so
 * AddLine asks for the current watches on every line; without a set or any active watch, nothing
 * is counted.
 */
#include "mergemonitor/aggregators/watch_stats.h"

#include <cmath>
#include <string>

#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

WatchStatsAggregator::WatchStatsAggregator(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

std::unique_ptr<Aggregator> WatchStatsAggregator::Create(const AggregatorDef& def,
                                                         const RunContext& ctx) {
  return std::make_unique<WatchStatsAggregator>(def, ctx);
}

Status WatchStatsAggregator::BindPeers(AggregatorSet& set) {
  set_ = &set;
  return Status::Ok();
}

Status WatchStatsAggregator::AddLine(TMyInfo& line) {
  const merge::Watches* watches = set_ != nullptr ? set_->watches() : nullptr;
  if (watches == nullptr || !watches->any() || line.Hits <= 0) return Status::Ok();
  if (ctx_.settings->interactive && ctx_.settings->profile_kind != 1) return Status::Ok();
  Node* node = nullptr;
  for (int w = 1; w <= merge::kMaxWatches; ++w) {
    if (!watches->IsSet(w)) continue;
    if (watches->WatchRefuses(w, line.URL, line.IP.view(), line.Referer)) continue;
    // The day's node is made at the first watch that accepts the line, so a line refused by all of
    // them leaves no row of zeros.
    if (node == nullptr) {
      KeyBuilder kb;
      kb.AddNumber(std::floor(line.DDateOnly));
      node = &nodes_.FindOrInsert(kb.view());
    }
    // Watches are numbered from 1 and the array from 0: a line with 3 hits accepted by watches 2
    // and 5 adds 3 to watch[1] and watch[4].
    node->watch[w - 1] += line.Hits;
  }
  return Status::Ok();
}

Status WatchStatsAggregator::FlushToTable() {
  FlushSpec spec;
  spec.table = def_.table;
  spec.tag = def_.tag;
  std::string names[merge::kMaxWatches];
  for (int i = 0; i < merge::kMaxWatches; ++i) {
    names[i] = "WATCH" + std::to_string(i + 1);
    spec.sums.push_back(names[i]);
    spec.sum_kinds.push_back(SumKind::kInteger);
  }
  spec.batch_appends = true;
  auto writer = FlushWriter::Prepare(*ctx_.stats, spec);
  if (!writer.ok()) return writer.status();
  // The key holds the day as a number, so the rows go out in numeric order.
  for (const auto* e : nodes_.SortedByNumber()) {
    const FlushValue keys[] = {FlushValue::Real(NumberPart(KeyParts::At(e->key(), 0)))};
    FlushValue sums[merge::kMaxWatches];
    for (int i = 0; i < merge::kMaxWatches; ++i) sums[i] = FlushValue::Int(e->rec.watch[i]);
    ORV_RETURN_IF_ERROR(writer->Write(keys, sums, {}, {}));
  }
  // Appends are batched, so the writer has to finish without error before the nodes may be
  // dropped.
  ORV_RETURN_IF_ERROR(writer->Finish());
  nodes_.Clear();
  return Status::Ok();
}

}  // namespace orv::agg
