/*
 * Sums each line's counters into an in-memory node keyed by day and file index, then writes one
 * record per node at the flush and empties the tree. Only AddLine creates nodes; the entry and
 * exit calls look one up and count nothing when it is absent. All three build the key from the
 * same parts and widths, so a change to one must be made in the others.
 */
#include "mergemonitor/aggregators/tfrmfilstat.h"

#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

TfrmFilStat::TfrmFilStat(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

std::unique_ptr<Aggregator> TfrmFilStat::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmFilStat>(def, ctx);
}

Status TfrmFilStat::BindPeers(AggregatorSet& set) {
  tracker_ = set.Get<TfrmIPClients>(AggId::kIPClients);
  return Status::Ok();
}

Status TfrmFilStat::Take(Call call, TMyInfo& line) {
  if (call == Call::kAddLine) {
    ORV_RETURN_IF_ERROR(AddLine(line));
    // The client statistics' step comes right after this one: the visit it ended.
    if (line.Later.visit_ended && tracker_ != nullptr) tracker_->Credit(line.Later.ended);
    return Status::Ok();
  }
  if (call == Call::kEntryPage) AddEntryPage(line);
  return Status::Ok();
}

// Keeps Clients as it stands at this call, so a later change to the line does not reach the sum:
// held at 1 and then set to 0, AddLine still adds 1. The flag tells a held 0 from nothing held.
void TfrmFilStat::Hold(Call call, TMyInfo& line) {
  if (call != Call::kAddLine) return;
  line.Later.clients = line.Clients;
  line.Later.clients_held = true;
}

Status TfrmFilStat::AddLine(TMyInfo& line) {
  KeyBuilder kb;
  kb.Add(day_.Of(line.DDateTime), def_.keys[0].width).Add(line.MyIndex.view(), def_.keys[1].width);
  bool inserted = false;
  Node& n = nodes_.FindOrInsert(kb.view(), &inserted);
  // The first line of a day and file fixes the type; later lines leave it alone.
  if (inserted) types_.Set(n.file_type, line.FileType.view(), 10);
  n.hits += line.Hits;
  n.page_views += line.PageViews;
  n.clients += line.Later.clients_held ? line.Later.clients : line.Clients;
  n.bytes += line.Bytes;
  return Status::Ok();
}

void TfrmFilStat::AddEntryPage(const TMyInfo& line) {
  KeyBuilder kb;
  kb.Add(day_.Of(line.DDateTime), def_.keys[0].width).Add(line.MyIndex.view(), def_.keys[1].width);
  if (Node* n = nodes_.Find(kb.view())) ++n->clients;
}

void TfrmFilStat::AddExitPage(std::string_view file_index, std::string_view day) {
  KeyBuilder kb;
  // The day goes first, although it is the second parameter, to match the key AddLine stored.
  kb.Add(day, def_.keys[0].width).Add(file_index, def_.keys[1].width);
  if (Node* n = nodes_.Find(kb.view())) ++n->exits;
}

Status TfrmFilStat::FlushToTable() {
  FlushSpec spec;
  spec.table = def_.table;
  spec.tag = def_.tag;
  // Names, kinds and the values in sums[] below pair up by position.
  spec.sums = {"HITS", "PAGEVIEWS", "CLIENTS", "NKB", "EXITPAGE"};
  spec.sum_kinds = {SumKind::kInteger, SumKind::kInteger, SumKind::kInteger, SumKind::kFloat,
                    SumKind::kInteger};
  spec.on_append = {"FILETYPE"};
  auto writer = FlushWriter::Prepare(*ctx_.stats, spec);
  if (!writer.ok()) return writer.status();
  for (const auto* e : nodes_.SortedEntries()) {
    const Node& n = e->rec;
    const FlushValue keys[] = {FlushValue::Text(KeyParts::At(e->key(), 0)),
                               FlushValue::Text(KeyParts::At(e->key(), 1))};
    const FlushValue sums[] = {FlushValue::Int(n.hits), FlushValue::Int(n.page_views),
                               FlushValue::Int(n.clients), FlushValue::Int(n.bytes),
                               FlushValue::Int(n.exits)};
    const FlushValue on_append[] = {FlushValue::Text(n.file_type.view())};
    ORV_RETURN_IF_ERROR(writer->Write(keys, sums, on_append, {}));
  }
  // Reached only after every write succeeded; an earlier return keeps the nodes. It also drops the
  // pooled file types that the writes read.
  ClearTree();
  return Status::Ok();
}

}  // namespace orv::agg
