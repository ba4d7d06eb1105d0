/*
 * Gives each combination of a conversion index and five parameter values its own sub-index and
 * writes it into the line. AddLine, reached through Take for conversions only, looks in the nodes,
 * then in the stored keys, and takes the next number when both miss. The flush writes the nodes in
 * key order and then drops all state.
 */
#include "mergemonitor/aggregators/tfrmxfilnames.h"

#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

TfrmXFilnames::TfrmXFilnames(const AggregatorDef& def, const RunContext& ctx)
    : def_(def),
      ctx_(ctx),
      nodes_(ctx.settings->hash_mode),
      next_(def.table, "SUBINDEX"),
      stored_(def.table, def.tag, "SUBINDEX") {}

void TfrmXFilnames::BeforeLines() {
  stored_.Load(*ctx_.stats).IgnoreOnPurpose();  // a failure is the first new variant's
  next_.Read(*ctx_.stats);
}

std::unique_ptr<Aggregator> TfrmXFilnames::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmXFilnames>(def, ctx);
}

Status TfrmXFilnames::Take(Call call, TMyInfo& line) {
  if (call == Call::kAddConversion) return AddLine(line);
  return Status::Ok();
}

Status TfrmXFilnames::AddLine(TMyInfo& line) {
  KeyBuilder kb;
  kb.Add(line.MyConIndex.view(), def_.keys[0].width);
  // The texts repeat the parts of the key in the same order, as the stored keys are searched by
  // separate values and the nodes by the joined key.
  std::string_view texts[6] = {CutAt(line.MyConIndex.view(), def_.keys[0].width)};
  // "summer-campaign-a" and "summer-campaign-b" agree in their first 15 characters and so count as
  // the same value.
  for (int i = 0; i < 5; ++i) {
    // Parameter values take part in the key with their first 15 characters.
    texts[1 + i] = CutAt(line.ConvParams[i].view(), 15);
    kb.Add(texts[1 + i], 15);
  }
  Node* n = nodes_.Find(kb.view());
  if (n == nullptr) {
    StoredKeys::Value sub;
    auto found = stored_.Find(ctx_.stats, texts, &sub);
    if (!found.ok()) return found.status();
    if (!*found) {
      auto next = next_.Take(*ctx_.stats);
      if (!next.ok()) return next.status();
      // Number 12 becomes "12" and eight blanks, and the line receives it in that form.
      sub.Set(PadRightBlanks(std::to_string(*next), 10));
    }
    // The node is made only after an index was obtained, so a failed look-up leaves none without
    // one.
    n = &nodes_.FindOrInsert(kb.view());
    n->sub_index = sub;
  }
  line.SubIndex.assign(n->sub_index.view());
  return Status::Ok();
}

Status TfrmXFilnames::FlushToTable() {
  FlushSpec spec;
  spec.table = def_.table;
  spec.tag = def_.tag;
  spec.on_append = {"SUBINDEX"};
  auto writer = FlushWriter::Prepare(*ctx_.stats, spec);
  if (!writer.ok()) return writer.status();
  for (const auto* e : nodes_.SortedEntries()) {
    FlushValue keys[6];
    // Part i of the key is column i, because AddLine added the conversion index first and then the
    // five parameters.
    for (std::size_t i = 0; i < 6; ++i) keys[i] = FlushValue::Text(KeyParts::At(e->key(), i));
    const FlushValue on_append[] = {FlushValue::Text(e->rec.sub_index.view())};
    ORV_RETURN_IF_ERROR(writer->Write(keys, {}, on_append, {}));
  }
  ClearTree();
  return Status::Ok();
}

void TfrmXFilnames::ClearTree() {
  nodes_.Clear();
  next_.Reset();
  stored_.Reset();
}

}  // namespace orv::agg
