/*
 * Turns the sums held in memory per key into writes on the table its catalogue row names.
 * FlushToTable describes the columns in a FlushSpec, writes one row per node in sorted order and
 * empties the nodes once the writer has finished.
 */
#include "mergemonitor/aggregators/sum_aggregator.h"

#include <vector>

namespace orv::agg {

SumAggregator::SumAggregator(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

Status SumAggregator::FlushToTable() {
  const std::size_t n_keys = def_.n_keys();
  const std::size_t n_sums = def_.n_sums();
  FlushSpec spec;
  spec.table = def_.table;
  spec.tag = def_.tag;
  for (std::size_t i = 0; i < n_sums; ++i) {
    spec.sums.push_back(def_.sums[i].field);
    spec.sum_kinds.push_back(def_.sums[i].kind);
  }
  spec.batch_appends = true;  // keys live in the table's arena until the Clear below
  auto writer = FlushWriter::Prepare(*ctx_.stats, spec);
  if (!writer.ok()) return writer.status();

  FlushValue keys[kMaxKeyParts];
  FlushValue sums[kMaxSums];
  for (const auto* e : nodes_.SortedEntries()) {
    KeyParts parts(e->key);
    std::string_view part;
    // Every part is assigned, even when the key runs out of them, because keys is reused and would
    // otherwise carry the previous node's text.
    for (std::size_t i = 0; i < n_keys; ++i)
      keys[i] = FlushValue::Text(parts.Next(&part) ? part : std::string_view());
    for (std::size_t i = 0; i < n_sums; ++i) sums[i] = FlushValue::Int(e->rec.sums[i]);
    ORV_RETURN_IF_ERROR(writer->Write(std::span(keys, n_keys), std::span(sums, n_sums), {}, {}));
  }
  ORV_RETURN_IF_ERROR(writer->Finish());
  // An earlier error return leaves the nodes in place.
  nodes_.Clear();
  return Status::Ok();
}

}  // namespace orv::agg
