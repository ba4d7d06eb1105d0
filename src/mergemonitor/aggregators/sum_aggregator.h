#pragma once
// SumAggregatorWith<Extra>: the common shape of an aggregator, driven by its catalogue row. Nodes
// are keyed by the row's key parts and carry one 64-bit sum per sum column and an Extra (values
// kept besides the sums: the last line's file type, an index given when the key was new, ...).
// The flush seeks each node's key on the row's tag, in ascending key order, and adds the sums to
// the stored values, or appends a record with the key fields, the sums and the row's on-append
// fields; the row's every-flush fields are set either way.
//
// A concrete aggregator derives from it, builds the key of a line (KeyBuilder with the row's
// widths) and calls Add, then sets the node's extra values. Extra must be trivially destructible
// (FixedText, numbers) and provide
//   void OnAppend(FlushValue* out) const;   // one value per field of the row's on_append
//   void Always(FlushValue* out) const;     // one value per field of the row's always
// whose texts point into the Extra itself. NoExtra has no values. SumAggregator is the shape
// without extra values.

#include <cstdint>
#include <span>
#include <string_view>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/key_table.h"
#include "mergemonitor/aggregators/run_context.h"

namespace orv::agg {

struct NoExtra {
  void OnAppend(FlushValue*) const {}
  void Always(FlushValue*) const {}
};

template <typename Extra>
class SumAggregatorWith : public Aggregator {
 public:
  struct Rec {
    std::int64_t sums[kMaxSums];
    Extra extra;
  };

  SumAggregatorWith(const AggregatorDef& def, const RunContext& ctx)
      : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

  void PrepareFlush() override { nodes_.PrepareSorted(); }

  Status FlushToTable() override {
    const std::size_t n_keys = def_.n_keys();
    const std::size_t n_sums = def_.n_sums();
    const std::size_t n_append = def_.n_on_append();
    const std::size_t n_always = def_.n_always();
    FlushSpec spec;
    spec.table = def_.table;
    spec.tag = def_.tag;
    for (std::size_t i = 0; i < n_sums; ++i) {
      spec.sums.push_back(def_.sums[i].field);
      spec.sum_kinds.push_back(def_.sums[i].kind);
    }
    for (std::size_t i = 0; i < n_append; ++i) spec.on_append.push_back(def_.on_append[i]);
    for (std::size_t i = 0; i < n_always; ++i) spec.always.push_back(def_.always[i]);
    spec.batch_appends = true;  // keys and extras live in the table's arena until the Clear below
    auto writer = FlushWriter::Prepare(*ctx_.stats, spec);
    if (!writer.ok()) return writer.status();

    FlushValue keys[kMaxKeyParts];
    FlushValue sums[kMaxSums];
    FlushValue on_append[kMaxExtras];
    FlushValue always[kMaxExtras];
    for (const auto* e : nodes_.SortedEntries()) {
      KeyParts parts(e->key());
      std::string_view part;
      for (std::size_t i = 0; i < n_keys; ++i)
        keys[i] = FlushValue::Text(parts.Next(&part) ? part : std::string_view());
      for (std::size_t i = 0; i < n_sums; ++i) sums[i] = FlushValue::Int(e->rec.sums[i]);
      e->rec.extra.OnAppend(on_append);
      e->rec.extra.Always(always);
      ORV_RETURN_IF_ERROR(writer->Write(std::span(keys, n_keys), std::span(sums, n_sums),
                                        std::span(on_append, n_append),
                                        std::span(always, n_always)));
    }
    ORV_RETURN_IF_ERROR(writer->Finish());
    nodes_.Clear();
    return Status::Ok();
  }

  void ClearTree() override { nodes_.Clear(); }
  std::size_t size() const override { return nodes_.size(); }

  const AggregatorDef& def() const noexcept { return def_; }

 protected:
  // Adds `deltas` (one per sum column; fewer leave the rest alone) to the node of `key` and
  // returns the node. *inserted (optional) tells whether the key was new.
  Rec& Add(std::string_view key, std::span<const std::int64_t> deltas, bool* inserted = nullptr) {
    Rec& r = nodes_.FindOrInsert(key, inserted);
    for (std::size_t i = 0; i < deltas.size() && i < kMaxSums; ++i) r.sums[i] += deltas[i];
    return r;
  }
  // The node of `key`, or null.
  Rec* Find(std::string_view key) const { return nodes_.Find(key); }

  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Rec> nodes_;
};

using SumAggregator = SumAggregatorWith<NoExtra>;

}  // namespace orv::agg
