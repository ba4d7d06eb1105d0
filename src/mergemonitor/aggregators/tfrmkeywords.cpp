/*
 * Sums hits, conversions and money per day, search engine, phrase index and conversion index, and
 * apart from that counts the single words of search phrases. A line is counted at once by AddLine
 * and AddKeyLine, or in two steps: Hold copies the values that depend on the breakdown's present
 * state, and a later Take counts from those copies. Both ways end in NodeOf and Count, so they
 * reach the same records. FlushToTable writes the records in sorted order and then empties the
 * table.
 */
#include "mergemonitor/aggregators/tfrmkeywords.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

TfrmKeywords::TfrmKeywords(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

std::unique_ptr<Aggregator> TfrmKeywords::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmKeywords>(def, ctx);
}

Status TfrmKeywords::Take(Call call, TMyInfo& line) {
  if (call == Call::kAddLine) {
    // With nothing held, the values come straight from the line and the breakdown's present state.
    if (!line.Later.keywords_held) return AddLine(line);
    const auto& held = line.Later.keywords;
    Node& n = NodeOf(line.DDateOnly, held.engine.view(), held.keys_index.view(), kNoConversion);
    ++n.hits;
    Count(n, line.TransType.view(), held.cost, held.revenue);
    // Held conversions bring their own engine, indexes and money, but the transaction type is
    // still read from the line. They raise converted and leave hits alone, so a line with two
    // conversions gives one hit and two converted.
    for (const auto& c : line.Later.conversions) {
      Node& cn =
          NodeOf(line.DDateOnly, c.engine.view(), c.keys_index.view(), c.conversion_index.view());
      ++cn.converted;
      Count(cn, line.TransType.view(), c.cost, c.revenue);
    }
    return Status::Ok();
  }
  if (call == Call::kAddConversion) AddKeyLine(line, line.MyConIndex.view(), line.KeysIndex.view());
  return Status::Ok();
}

void TfrmKeywords::Hold(Call call, TMyInfo& line) {
  if (call == Call::kAddLine) {
    auto& held = line.Later.keywords;
    // MarkLine also sets the phrase and the client label, so these side effects happen now and
    // Take does not repeat them.
    held.engine.assign(MarkLine(line));
    held.keys_index.assign(line.KeysIndex.view());
    held.cost = line.Cost;
    held.revenue = line.Revenue;
    line.Later.keywords_held = true;
    // Drops the conversions of an earlier use of this line object; kAddLine therefore has to be
    // held before the line's kAddConversion calls.
    line.Later.conversions.clear();
    return;
  }
  if (call != Call::kAddConversion || line.KeysIndex.empty()) return;
  const std::string_view engine = EngineText(false);
  // EngineName reads the buffer that EngineText has just filled, so the two calls cannot change
  // places.
  line.ClientLabel.assign(EngineName());
  auto& c = line.Later.conversions.emplace_back();
  c.engine.assign(engine);
  c.keys_index.assign(line.KeysIndex.view());
  c.conversion_index.assign(line.MyConIndex.view());
  c.cost = line.Cost;
  c.revenue = line.Revenue;
}

// The result points into engine_ and holds until the next call. A name of 6 characters gets 19
// blanks (25 in all), one of 3 gets 20 blanks (23 in all), and one of 30 keeps its first 25.
std::string_view TfrmKeywords::EngineText(bool unknown_when_blank) {
  // The name followed by 20 blanks, cut at 25: the name padded to 25 (longer names cut).
  std::string_view name = ctx_.state->search_engine_name;
  if (unknown_when_blank && ascii::Trim(name).empty()) name = "Unknown";
  const std::size_t kept = std::min(name.size(), sizeof engine_);
  const std::size_t size = std::min(name.size() + 20, sizeof engine_);
  std::memcpy(engine_, name.data(), kept);
  std::memset(engine_ + kept, ' ', size - kept);
  engine_name_size_ = kept;
  return std::string_view(engine_, size);
}

void TfrmKeywords::Count(Node& n, std::string_view trans_type, std::int64_t cost,
                         std::int64_t revenue) {
  const std::string_view type = ascii::Trim(trans_type);
  // The match is exact and minds case; another type adds its cost and revenue but raises no
  // counter.
  if (type == "order")
    ++n.orders;
  else if (type == "optin")
    ++n.optins;
  else if (type == "trial")
    ++n.trials;
  n.cost += cost;
  n.revenue += revenue;
}

TfrmKeywords::Node& TfrmKeywords::NodeOf(double day, std::string_view engine,
                                         std::string_view keys_index,
                                         std::string_view conversion_index) {
  KeyBuilder kb;
  // The parts follow the order of def_.keys, and FlushToTable takes them out of the key again by
  // the same positions.
  kb.Add(day_.Of(day), def_.keys[0].width)
      .Add(engine, def_.keys[1].width)
      .Add(keys_index, def_.keys[2].width)
      .Add(conversion_index, def_.keys[3].width);
  return nodes_.FindOrInsert(kb.view());
}

std::string_view TfrmKeywords::MarkLine(TMyInfo& line) {
  // A reference into the shared state: the "NotSpec" set below stays there for whoever reads the
  // phrase next.
  std::string& phrase = ctx_.state->search_phrase;
  if (phrase.empty() && ascii::Trim(line.TransType.view()).empty()) phrase = "NotSpec";
  const std::string_view engine = EngineText(true);
  const std::string_view label = ascii::Trim(line.ClientLabel.view());
  // A label that already names something else is kept here, whereas a conversion overwrites it in
  // every case.
  if (label.empty() || label == "Unknown") line.ClientLabel.assign(EngineName());
  return engine;
}

Status TfrmKeywords::AddLine(TMyInfo& line) {
  const std::string_view engine = MarkLine(line);
  Node& n = NodeOf(line.DDateOnly, engine, line.KeysIndex.view(), kNoConversion);
  ++n.hits;
  Count(n, line.TransType.view(), line.Cost, line.Revenue);
  return Status::Ok();
}

void TfrmKeywords::AddKeyLine(TMyInfo& line, std::string_view conversion_index,
                              std::string_view keys_index) {
  // Leaves before the client label is touched, as Hold does for the same case.
  if (keys_index.empty()) return;
  const std::string_view engine = EngineText(false);
  line.ClientLabel.assign(EngineName());
  Node& n = NodeOf(line.DDateOnly, engine, keys_index, conversion_index);
  ++n.converted;
  Count(n, line.TransType.view(), line.Cost, line.Revenue);
}

Status TfrmKeywords::FlushToTable() {
  FlushSpec spec;
  spec.table = def_.table;
  spec.tag = def_.tag;
  // Names, kinds and the sums array below must keep one common order; it differs from the field
  // order in Node, where optins come before trials.
  spec.sums = {"HITS", "CONVERTED", "TRIALS", "OPTINS", "ORDERS", "COST", "REVENUE"};
  spec.sum_kinds = {SumKind::kInteger, SumKind::kInteger, SumKind::kInteger, SumKind::kInteger,
                    SumKind::kInteger, SumKind::kMoney,   SumKind::kMoney};
  auto writer = FlushWriter::Prepare(*ctx_.stats, spec);
  if (!writer.ok()) return writer.status();
  for (const auto* e : nodes_.SortedEntries()) {
    const Node& n = e->rec;
    FlushValue keys[4];
    for (std::size_t i = 0; i < 4; ++i) keys[i] = FlushValue::Text(KeyParts::At(e->key(), i));
    const FlushValue sums[] = {FlushValue::Int(n.hits),   FlushValue::Int(n.converted),
                               FlushValue::Int(n.trials), FlushValue::Int(n.optins),
                               FlushValue::Int(n.orders), FlushValue::Int(n.cost),
                               FlushValue::Int(n.revenue)};
    ORV_RETURN_IF_ERROR(writer->Write(keys, sums, {}, {}));
  }
  // Reached only when every record was written; after an error the records are still in memory.
  nodes_.Clear();
  return Status::Ok();
}

TfrmKeyword::TfrmKeyword(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

std::unique_ptr<Aggregator> TfrmKeyword::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmKeyword>(def, ctx);
}

void TfrmKeyword::Hold(Call call, TMyInfo& line) {
  if (call != Call::kAddLine) return;
  line.Later.phrase.assign(ctx_.state->search_phrase);
  // The flag tells a held phrase that is empty from no held phrase at all, in which case AddLine
  // reads the shared state.
  line.Later.phrase_held = true;
}

Status TfrmKeyword::AddLine(TMyInfo& line) {
  std::string_view rest =
      line.Later.phrase_held ? std::string_view(line.Later.phrase) : ctx_.state->search_phrase;
  const std::string_view day = day_.Of(line.DDateOnly);
  // For "red  shoes" the first pass takes "red" and leaves "  shoes"; the trim drops both blanks,
  // and the second pass takes "shoes" and leaves nothing. A word that stands twice in the phrase
  // adds the hits twice.
  for (;;) {
    rest = ascii::Trim(rest);
    if (rest.empty()) break;
    const std::size_t blank = rest.find(' ');
    const std::string_view word = blank == std::string_view::npos ? rest : rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
    KeyBuilder kb;
    kb.Add(day, def_.keys[0].width).Add(word, def_.keys[1].width);
    nodes_.FindOrInsert(kb.view()).hits += line.Hits;
  }
  return Status::Ok();
}

Status TfrmKeyword::FlushToTable() {
  FlushSpec spec;
  spec.table = def_.table;
  spec.tag = def_.tag;
  spec.sums = {"HITS"};
  spec.sum_kinds = {SumKind::kFloat};
  auto writer = FlushWriter::Prepare(*ctx_.stats, spec);
  if (!writer.ok()) return writer.status();
  for (const auto* e : nodes_.SortedEntries()) {
    const FlushValue keys[] = {FlushValue::Text(KeyParts::At(e->key(), 0)),
                               FlushValue::Text(KeyParts::At(e->key(), 1))};
    const FlushValue sums[] = {FlushValue::Int(e->rec.hits)};
    ORV_RETURN_IF_ERROR(writer->Write(keys, sums, {}, {}));
  }
  nodes_.Clear();
  return Status::Ok();
}

}  // namespace orv::agg
