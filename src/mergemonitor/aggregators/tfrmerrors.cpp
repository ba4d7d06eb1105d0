/*
 * Counts failed requests by day, file index and status code, and sees to it that the client of
 * such a line has a master record. Take filters the lines, and AddLine then works in one of two
 * ways: in interactive mode it appends a record straight away, otherwise it gathers counts in
 * nodes_ until FlushToTable writes them. Both ways use the same writer_, prepared on first need
 * and dropped by ClearTree. BindPeers has to run before the first line, because AddLine reaches
 * the client masters through the pointer it sets.
 */
#include "mergemonitor/aggregators/tfrmerrors.h"

#include <string>
#include <vector>

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/spider_test.h"
#include "mergemonitor/parser/tmyinfo.h"
#include "shared/ip_countries.h"

namespace orv::agg {

namespace {

constexpr int kDirectAppendTries = 3;

}  // namespace

// def is kept by reference and must outlive this object, while ctx is copied.
TfrmErrors::TfrmErrors(const AggregatorDef& def, const RunContext& ctx)
    : def_(def),
      ctx_(ctx),
      nodes_(ctx.settings->hash_mode),
      clients_seen_(ctx.settings->hash_mode) {}

std::unique_ptr<Aggregator> TfrmErrors::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmErrors>(def, ctx);
}

Status TfrmErrors::Take(Call call, TMyInfo& line) {
  if (call == Call::kAddErrorLine) return AddLine(line);
  if (call == Call::kAddLine && line.StatusCode >= 400) return AddLine(line);
  return Status::Ok();
}

Status TfrmErrors::BindPeers(AggregatorSet& set) {
  masters_ = &set.client_masters();
  return Status::Ok();
}

void TfrmErrors::EnsureClientMaster(const TMyInfo& line, std::string_view client) {
  KeyBuilder kb;
  kb.Add(client, kClientWidth);
  bool inserted = false;
  clients_seen_.FindOrInsert(kb.view(), &inserted);
  if (!inserted) return;
  // The client is marked as seen even when its master already exists, so this look-up runs once
  // per client until ClearTree.
  if (masters_->Find(client) != nullptr) return;
  std::string resolved;
  std::string country;
  if (!client.empty() && !ascii::IsDigit(client.front()) &&
      client.find(':') == std::string_view::npos) {
    resolved.assign(client);
    const std::size_t dot = client.rfind('.');
    if (client == "Unknown") {
      country = "Unknown";
    } else {
      // "mail.example.de" gives ".de" and then "de"; "localhost" has no dot and "host." leaves
      // only the dot, so both end as "Unknown". The first empty test must come before front(),
      // which is undefined on an empty string.
      if (dot != std::string_view::npos) country.assign(client.substr(dot));
      if (country.empty()) country = "Unknown";
      if (country.front() == '.') country.erase(0, 1);
      if (country.empty()) country = "Unknown";
    }
  } else {
    resolved.reserve(client.size() + 1);
    resolved.push_back(' ');
    resolved.append(client.data(), client.size());
    // The country of the address ranges, as the addresses of good lines get it.
    Status ignored;
    if (ctx_.clients != nullptr)
      country = ctx_.clients->CountryOfNumber(shared::AddressRangeNumber(client), &ignored);
    // A look-up that yields no country, or a null ctx_.clients, does not stop the record from
    // being made.
    if (country.empty()) country = "Unknown";
  }
  // A resolved name that begins with a blank keeps it: the value is stored as it is. The record
  // is appended at the save, in the order the clients were first seen.
  masters_->AddForErrors(CutAt(client, kClientWidth),
                         {.browser_short = {},
                          .resolved = CutAt(resolved, 50),
                          .is_resolved = false,
                          .country = CutAt(country, 8),
                          .region = {},
                          .spider = IsSpiderClient(line, client, *ctx_.settings, spider_agents_),
                          .visit = 0});
}

Status TfrmErrors::EnsureWriter() {
  if (writer_) return Status::Ok();
  FlushSpec spec;
  spec.table = def_.table;
  spec.tag = def_.tag;
  spec.sums = {"HITS"};
  spec.sum_kinds = {SumKind::kInteger};
  // Tree mode lists IP under always because the flush writes a key twice and the second write has
  // to replace the client. Direct mode writes a record once, so IP goes in with the append.
  if (ctx_.settings->interactive) {
    spec.on_append = {"DDATETIME", "REFINDEX", "IP"};
  } else {
    spec.on_append = {"DDATETIME"};
    spec.always = {"IP"};
  }
  // A failed Prepare leaves writer_ empty, so the next call tries again.
  auto w = FlushWriter::Prepare(*ctx_.stats, spec);
  if (!w.ok()) return w.status();
  writer_.emplace(std::move(*w));
  return Status::Ok();
}

Status TfrmErrors::AddLine(TMyInfo& line) {
  const std::string_view client = CutAt(ascii::Trim(line.IP.view()), kClientWidth);
  EnsureClientMaster(line, client);
  const DayText day(line.DDateTime);
  char status_text[16];
  const int sn = std::snprintf(status_text, sizeof status_text, "%d", line.StatusCode);
  const std::string_view status(status_text, sn > 0 ? static_cast<std::size_t>(sn) : 0);

  if (ctx_.settings->interactive) {
    ORV_RETURN_IF_ERROR(EnsureWriter());
    const FlushValue keys[] = {FlushValue::Text(day.view()), FlushValue::Text(line.MyIndex.view()),
                               FlushValue::Text(status)};
    const FlushValue sums[] = {FlushValue::Int(1)};
    const FlushValue on_append[] = {FlushValue::Real(line.DDateTime),
                                    FlushValue::Text(line.RefIndex.view()),
                                    FlushValue::Text(client)};
    Status s;
    for (int attempt = 0; attempt < kDirectAppendTries; ++attempt) {
      s = writer_->Append(keys, sums, on_append, {});
      if (s.ok()) break;
    }
    return s;
  }

  // Key: day, file index and status, the index and status padded on the right as the tag's key.
  KeyBuilder kb;
  kb.Add(day, def_.keys[0].width)
      .Add(line.MyIndex.view(), def_.keys[1].width)
      .Add(status, def_.keys[2].width);
  bool inserted = false;
  Node& n = nodes_.FindOrInsert(kb.view(), &inserted);
  if (inserted) {
    n.first_time = line.DDateTime;
    n.first_client.Set(client);
    // The size already includes the new node, so the first key gets 1.
    n.order = nodes_.size();
  }
  ++n.count;
  n.client.Set(client);
  return Status::Ok();
}

Status TfrmErrors::FlushToTable() {
  if (!ctx_.settings->interactive && !nodes_.empty()) {
    ORV_RETURN_IF_ERROR(EnsureWriter());
    // First the record of each new key, in the order the keys were first seen, as its first line
    // found or made it (so the records get their numbers in that order); then the counts.
    std::vector<const KeyTable<Node>::Entry*> firsts(nodes_.size());
    // Nodes leave only through Clear, so the orders run from 1 to size() without gaps and every
    // slot is filled.
    for (const auto* e : nodes_.Entries()) firsts[e->rec.order - 1] = e;
    for (const auto* e : firsts) {
      const Node& n = e->rec;
      const FlushValue keys[] = {FlushValue::Text(KeyParts::At(e->key(), 0)),
                                 FlushValue::Text(KeyParts::At(e->key(), 1)),
                                 FlushValue::Text(KeyParts::At(e->key(), 2))};
      // A sum of 0 leaves the hits of a stored record as they are. For a key with four lines, the
      // first from A and the last from B, this pass writes 0 and A; the next adds 4 and puts B in
      // place of A.
      const FlushValue sums[] = {FlushValue::Int(0)};
      const FlushValue on_append[] = {FlushValue::Real(n.first_time)};
      const FlushValue always[] = {FlushValue::Text(n.first_client.view())};
      ORV_RETURN_IF_ERROR(writer_->Write(keys, sums, on_append, always));
    }
    for (const auto* e : nodes_.SortedEntries()) {
      const Node& n = e->rec;
      const FlushValue keys[] = {FlushValue::Text(KeyParts::At(e->key(), 0)),
                                 FlushValue::Text(KeyParts::At(e->key(), 1)),
                                 FlushValue::Text(KeyParts::At(e->key(), 2))};
      const FlushValue sums[] = {FlushValue::Int(n.count)};
      const FlushValue on_append[] = {FlushValue::Real(0)};
      const FlushValue always[] = {FlushValue::Text(n.client.view())};
      ORV_RETURN_IF_ERROR(writer_->Write(keys, sums, on_append, always));
    }
  }
  // Interactive mode comes here too, to drop its writer. A failed write returns earlier and leaves
  // the nodes in place.
  ClearTree();
  return Status::Ok();
}

void TfrmErrors::ClearTree() {
  nodes_.Clear();
  clients_seen_.Clear();
  writer_.reset();
}

}  // namespace orv::agg
