#pragma once
// IndexedAggregator<Extra>: the shape of the aggregators that give every key of a day a record
// index and write it into the line (authenticated users, platforms, browsers, search engines,
// referrers). A node holds the index text, the four traffic sums (hits, page views, clients,
// bytes) and the aggregator's own values (Extra, trivially destructible).
//
// A new key is sought on the flush tag: a stored record gives its index; otherwise the index is
// the table's next free number (NextIndex: largest stored plus one). The stored keys and the
// largest index are read before the lines (StoredKeys), so the lines run no statement. The flush
// adds the four sums to HITS, PAGEVIEWS, CLIENTS and NKB (a float sum), setting the on-append
// fields of a record it has to create, in ascending key order.
//
// The key parts are those of the catalogue row (its tag's fields, with their widths).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/key_table.h"
#include "mergemonitor/aggregators/stored_keys.h"
#include "mergemonitor/aggregators/tag_seek.h"

namespace orv::agg {

template <typename Extra>
class IndexedAggregator : public Aggregator {
 public:
  struct Node {
    FixedText<10> index;
    std::int64_t hits, page_views, clients, bytes;
    Extra extra;
  };

  // `index_field`: the field holding the record index.
  IndexedAggregator(const AggregatorDef& def, const RunContext& ctx, std::string_view index_field)
      : def_(def),
        ctx_(ctx),
        nodes_(ctx.settings->hash_mode),
        index_field_(index_field),
        next_(def.table, index_field),
        stored_(def.table, def.tag, index_field) {}

  void PrepareFlush() override { nodes_.PrepareSorted(); }

  // The stored keys and the largest stored index, on the engine's thread (a failure is the first
  // new key's).
  void BeforeLines() override {
    stored_.Load(*ctx_.stats).IgnoreOnPurpose();  // kept: the first new key returns it
    next_.Read(*ctx_.stats);
    held_day_.clear();
  }

  Status FlushToTable() override {
    FlushSpec spec;
    spec.table = def_.table;
    spec.tag = def_.tag;
    spec.sums = {"HITS", "PAGEVIEWS", "CLIENTS", "NKB"};
    spec.sum_kinds = {SumKind::kInteger, SumKind::kInteger, SumKind::kInteger, SumKind::kFloat};
    spec.on_append.push_back(index_field_);
    for (std::string_view f : OnAppendFields()) spec.on_append.push_back(f);
    for (std::string_view f : AlwaysFields()) spec.always.push_back(f);
    auto writer = FlushWriter::Prepare(*ctx_.stats, spec);
    if (!writer.ok()) return writer.status();
    const std::size_t n_keys = def_.n_keys();
    std::vector<FlushValue> on_append(spec.on_append.size());
    std::vector<FlushValue> always(spec.always.size());
    std::array<std::string, 4> scratch;
    for (const auto* e : nodes_.SortedEntries()) {
      const Node& n = e->rec;
      FlushValue keys[kMaxKeyParts];
      KeyParts parts(e->key());
      std::string_view part;
      for (std::size_t i = 0; i < n_keys; ++i)
        keys[i] = FlushValue::Text(parts.Next(&part) ? part : std::string_view());
      const FlushValue sums[] = {FlushValue::Int(n.hits), FlushValue::Int(n.page_views),
                                 FlushValue::Int(n.clients), FlushValue::Int(n.bytes)};
      on_append[0] = FlushValue::Text(n.index.view());
      NodeValues(e->key(), n, std::span(on_append).subspan(1), std::span(always), scratch);
      ORV_RETURN_IF_ERROR(writer->Write(std::span(keys, n_keys), sums, on_append, always));
    }
    Clear();
    return Status::Ok();
  }

  void ClearTree() override { Clear(); }
  std::size_t size() const override { return nodes_.size(); }

 protected:
  // The fields set only on a record the flush creates (after the index field), and the fields set
  // at every flush.
  virtual std::span<const std::string_view> OnAppendFields() const { return {}; }
  virtual std::span<const std::string_view> AlwaysFields() const { return {}; }
  // Fills the values of those fields for a node. Texts may point into the node, the key or the
  // strings of `scratch`.
  virtual void NodeValues(std::string_view key, const Node& n, std::span<FlushValue> on_append,
                          std::span<FlushValue> always, std::array<std::string, 4>& scratch) const {
    (void)key, (void)n, (void)on_append, (void)always, (void)scratch;
  }

  // The node of `key` (built from `key_texts`, one per key part, with KeyBuilder). A new node
  // (*inserted) gets its index from the stored record of the key (*stored) or the next free
  // number. `stored` may be null.
  Result<Node*> FindOrCreate(std::string_view key, std::span<const std::string_view> key_texts,
                             bool* inserted, bool* stored = nullptr) {
    Node* found = nodes_.Find(key);
    if (found != nullptr) {
      *inserted = false;
      return found;
    }
    std::string index;
    bool from_table = false;
    ORV_RETURN_IF_ERROR(StoredOrNextIndex(key_texts, &index, &from_table));
    Node& n = nodes_.FindOrInsert(key);
    n.index.Set(index);
    *inserted = true;
    if (stored != nullptr) *stored = from_table;
    return &n;
  }

  // The index of the stored record of the key (*stored true), or the next free number as text.
  Status StoredOrNextIndex(std::span<const std::string_view> key_texts, std::string* index,
                           bool* stored) {
    StoredKeys::Value value;
    auto found = stored_.Find(ctx_.stats, key_texts, &value);
    if (!found.ok()) return found.status();
    *stored = *found;
    if (*found) {
      index->assign(value.view());
      return Status::Ok();
    }
    auto next = next_.Take(*ctx_.stats);
    if (!next.ok()) return next.status();
    *index = std::to_string(*next);
    return Status::Ok();
  }

  // At the step's own place on the engine's thread, for a step that counts in the later stage:
  // the stored keys of the line's day are read there, so the later stage's seek runs no statement.
  // A failed read is the answer of the day's keys.
  void HoldDay(std::string_view day) {
    if (day == held_day_) return;
    held_day_.assign(day);
    stored_.Prefetch(*ctx_.stats, day).IgnoreOnPurpose();  // kept for the day's keys
  }

  void Clear() {
    nodes_.Clear();
    stored_.Reset();
    next_.Reset();
    held_day_.clear();
  }

  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  std::string_view index_field_;
  NextIndex next_;
  StoredKeys stored_;
  std::string held_day_;  // the day HoldDay read last (engine's thread only)
};

}  // namespace orv::agg
