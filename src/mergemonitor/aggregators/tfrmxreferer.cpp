/*
 * Sums visits and conversions in memory under a key of day, referrer index and conversion index,
 * then writes one row per key at the flush. Take sends plain lines to AddLine and conversions to
 * AddVisitLine; both reach their sums through NodeOf, so lines with equal key parts share a node.
 * BindPeers has to run before the lines, because the two peers supply the referrer index when a
 * line has none of its own.
 */
#include "mergemonitor/aggregators/tfrmxreferer.h"

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/aggregators/tfrmreferer.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

TfrmxReferer::TfrmxReferer(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

std::unique_ptr<Aggregator> TfrmxReferer::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmxReferer>(def, ctx);
}

Status TfrmxReferer::BindPeers(AggregatorSet& set) {
  referer_ = set.Get<TfrmReferer>(AggId::kReferer);
  tracker_ = set.Get<TfrmIPClients>(AggId::kIPClients);
  return Status::Ok();
}

Status TfrmxReferer::Take(Call call, TMyInfo& line) {
  if (call == Call::kAddLine) return AddLine(line);
  if (call == Call::kAddConversion) return AddVisitLine(line);
  return Status::Ok();
}

Result<std::string> TfrmxReferer::UnknownReferrer(const TMyInfo& line) {
  // Without the referrer statistic there is nothing to look up, so the line still counts, under
  // referrer index "0".
  if (referer_ == nullptr) return std::string("0");
  return referer_->LookupReferrerIndex(DayText(line.DDateTime), std::string_view("          "));
}

TfrmxReferer::Node& TfrmxReferer::NodeOf(const TMyInfo& line, std::string_view ref_index,
                                         std::string_view conversion) {
  KeyBuilder kb;
  kb.Add(DayText(line.DDateTime), def_.keys[0].width)
      .Add(ref_index, def_.keys[1].width)
      .Add(conversion, def_.keys[2].width);
  return nodes_.FindOrInsert(kb.view());
}

Status TfrmxReferer::AddLine(TMyInfo& line) {
  std::string_view ref_index = ascii::Trim(line.RefIndex.view());
  std::string unknown;
  if (ref_index.empty()) {
    auto idx = UnknownReferrer(line);
    if (!idx.ok()) return idx.status();
    // ref_index is only a view, so the text moves to the string outside this block; idx ends with
    // the block, before NodeOf reads the view.
    unknown = std::move(*idx);
    ref_index = unknown;
  }
  ++NodeOf(line, ref_index, kNoConversion).clients;
  return Status::Ok();
}

Status TfrmxReferer::AddVisitLine(TMyInfo& line) {
  std::string_view ref_index = ascii::Trim(line.RefIndex.view());
  // The line's own index comes first; the client tracker is asked by IP address only when that is
  // blank. Its answer can be blank too, hence the second test below.
  if (ref_index.empty() && tracker_ != nullptr)
    ref_index = tracker_->GetReferrerIndex(line.IP.view());
  std::string unknown;
  if (ascii::Trim(ref_index).empty()) {
    auto idx = UnknownReferrer(line);
    if (!idx.ok()) return idx.status();
    unknown = std::move(*idx);
    ref_index = unknown;
  }
  // A conversion with cost 250 and revenue 1000 adds 1, 250 and 1000 here and leaves clients
  // alone, since only AddLine counts visits.
  Node& n = NodeOf(line, ref_index, line.MyConIndex.view());
  ++n.converted;
  n.cost += line.Cost;
  n.revenue += line.Revenue;
  return Status::Ok();
}

Status TfrmxReferer::FlushToTable() {
  FlushSpec spec;
  spec.table = def_.table;
  spec.tag = def_.tag;
  spec.sums = {"CLIENTS", "CONVERTED", "COST", "REVENUE"};
  spec.sum_kinds = {SumKind::kInteger, SumKind::kInteger, SumKind::kMoney, SumKind::kMoney};
  auto writer = FlushWriter::Prepare(*ctx_.stats, spec);
  if (!writer.ok()) return writer.status();
  for (const auto* e : nodes_.SortedEntries()) {
    const Node& n = e->rec;
    const FlushValue keys[] = {FlushValue::Text(KeyParts::At(e->key(), 0)),
                               FlushValue::Text(KeyParts::At(e->key(), 1)),
                               FlushValue::Text(KeyParts::At(e->key(), 2))};
    const FlushValue sums[] = {FlushValue::Int(n.clients), FlushValue::Int(n.converted),
                               FlushValue::Int(n.cost), FlushValue::Int(n.revenue)};
    ORV_RETURN_IF_ERROR(writer->Write(keys, sums, {}, {}));
  }
  // Reached only after every row was written; an earlier error returns with the nodes still in
  // memory.
  nodes_.Clear();
  return Status::Ok();
}

}  // namespace orv::agg
