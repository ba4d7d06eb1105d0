/*
 * Counts hits, page views, clients and bytes per day and user, and gives each pair an index that
 * is copied back into the line. AddLine updates the node in memory and queues a record when the
 * key is new to both memory and table. FlushToTable appends the queue first and then lets the base
 * class write the sums, so the order of those two steps matters.
 */
#include "mergemonitor/aggregators/tfrmauthuser.h"

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

std::unique_ptr<Aggregator> TfrmAuthUser::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmAuthUser>(def, ctx);
}

void TfrmAuthUser::Hold(Call call, TMyInfo& line) {
  // Takes the day from DDateTime, as AddLine does for its key; the two must agree, or the wrong
  // day's keys would be held.
  if (call == Call::kAddLine) HoldDay(DayText(line.DDateTime));
}

Status TfrmAuthUser::AddLine(TMyInfo& line) {
  const std::string_view user = ascii::Trim(line.AuthUser.view());
  if (user.empty() || user == "-") return Status::Ok();
  const DayText day(line.DDateTime);
  KeyBuilder kb;
  kb.Add(day, def_.keys[0].width).Add(user, def_.keys[1].width).Add({}, def_.keys[2].width);
  const std::string_view texts[] = {day.view(), user, {}};
  bool inserted = false, stored = false;
  auto node = FindOrCreate(kb.view(), texts, &inserted, &stored);
  if (!node.ok()) return node.status();
  Node& n = **node;
  // A key found in the table already has its record, so queueing it would append a duplicate. The
  // texts are copied because the line does not outlive the call.
  if (inserted && !stored) {
    NewRecord& r = new_records_.emplace_back();
    r.day.Set(day.view());
    r.user.Set(user);
    r.index = n.index;
    stored_.Add(texts, n.index.view());
  }
  n.hits += line.Hits;
  n.page_views += line.PageViews;
  n.clients += line.Clients;
  n.bytes += line.Bytes;
  line.AuthIndex.assign(n.index.view());
  return Status::Ok();
}

Status TfrmAuthUser::FlushToTable() {
  if (!new_records_.empty()) {
    // Before the flush's writer reads what the table holds.
    FlushSpec spec;
    spec.table = def_.table;
    spec.tag = def_.tag;
    spec.on_append = {"AUTHINDEX"};
    auto append = FlushWriter::Prepare(*ctx_.stats, spec);
    if (!append.ok()) return append.status();
    for (const NewRecord& r : new_records_) {
      const FlushValue keys[] = {FlushValue::Text(r.day.view()), FlushValue::Text(r.user.view()),
                                 FlushValue::Text({})};
      const FlushValue on_append[] = {FlushValue::Text(r.index.view())};
      ORV_RETURN_IF_ERROR(append->Append(keys, {}, on_append, {}));
    }
    // Cleared once all appends succeeded, so that a later flush does not append the same records
    // again. A failed append returns before this and keeps the queue.
    new_records_.clear();
  }
  return IndexedAggregator::FlushToTable();
}

void TfrmAuthUser::ClearTree() {
  IndexedAggregator::ClearTree();
  // The queued records carry indexes of nodes that were just dropped; left here, they would be
  // appended at the next flush.
  new_records_.clear();
}

}  // namespace orv::agg
