#include "mergemonitor/aggregators/tfrmip.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ascii.h"
#include "base/text.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/client_directory.h"
#include "mergemonitor/aggregators/client_masters.h"
#include "mergemonitor/aggregators/spider_test.h"
#include "mergemonitor/aggregators/tfrmcomplete.h"
#include "mergemonitor/aggregators/tfrmip_early.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/parser/tmyinfo.h"
#include "platform/datetime/datetime.h"
#include "platform/xbase/database.h"
#include "shared/funcs.h"
#include "shared/ip_countries.h"

namespace orv::agg {

namespace {

std::int64_t GapMs(double a, double b) {
  return std::llabs(dt::RoundToWhole((a - b) * 86400000.0));
}

const std::string kUpdateVisits =
    "UPDATE \"IPMain\" SET \"FIRSTVISIT\" = ?1, \"PREVVISIT\" = ?2 WHERE rowid = ?3";

}  // namespace

TfrmIP::TfrmIP(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

std::unique_ptr<Aggregator> TfrmIP::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmIP>(def, ctx);
}

Status TfrmIP::BindPeers(AggregatorSet& set) {
  masters_ = &set.client_masters();
  tracker_ = set.Get<TfrmIPClients>(AggId::kIPClients);
  complete_ = set.Get<TfrmComplete>(AggId::kComplete);
  return Status::Ok();
}

Status TfrmIP::Take(Call call, TMyInfo& line) {
  switch (call) {
    case Call::kAddLine:
      return ctx_.settings->interactive ? AddLineInteractive(line) : AddLine(line);
    case Call::kVisitFollowUp:
      SetLastFileIndex(line);
      return Status::Ok();
    default:
      return Status::Ok();
  }
}

std::string_view TfrmIP::DayKey(double when, std::string_view client, KeyBuilder& kb) const {
  return DayKeyOf(static_cast<int>(dt::WholeDays(when)), client, kb);
}

std::string_view TfrmIP::DayKeyOf(int day, std::string_view client, KeyBuilder& kb) const {
  // Lines come in date order: the day's text is made once per day, not once per line.
  if (day != day_cache_) {
    day_cache_ = day;
    const auto [end, ec] = std::to_chars(day_text_, day_text_ + sizeof day_text_, day);
    day_text_len_ = ec == std::errc() ? static_cast<std::size_t>(end - day_text_) : 0;
  }
  kb.Reset();
  kb.Add(std::string_view(day_text_, day_text_len_), 5).Add(client, kClientWidth);
  return kb.view();
}

PooledText TfrmIP::PlaceOf(std::string_view country, std::string_view region) {
  country = CutText(country, 8);
  region = CutText(region, 13);
  char text[1 + 8 + 13];
  text[0] = static_cast<char>(country.size());
  if (!country.empty()) std::memcpy(text + 1, country.data(), country.size());
  if (!region.empty()) std::memcpy(text + 1 + country.size(), region.data(), region.size());
  PooledText place;
  places_.Set(place, std::string_view(text, 1 + country.size() + region.size()), sizeof text);
  return place;
}

std::string_view TfrmIP::PlaceCountry(PooledText place) noexcept {
  const std::string_view text = place.view();
  return text.empty() ? text : text.substr(1, static_cast<unsigned char>(text[0]));
}

std::string_view TfrmIP::PlaceRegion(PooledText place) noexcept {
  const std::string_view text = place.view();
  return text.empty() ? text : text.substr(1 + static_cast<unsigned char>(text[0]));
}

bool TfrmIP::IsSpider(const TMyInfo& line, std::string_view client) {
  return IsSpiderClient(line, client, *ctx_.settings, spider_agents_);
}

std::string TfrmIP::CountryOf(const TMyInfo& line, std::string_view address) {
  if (!line.DomainSuffix.empty()) return std::string(line.DomainSuffix.view());
  if (address.empty() || ctx_.clients == nullptr) return {};
  Status ignored;
  return ctx_.clients->CountryOfNumber(shared::AddressRangeNumber(address), &ignored);
}

TfrmIP::Master& TfrmIP::AddMaster(TMyInfo& line, std::string_view client) {
  // An IPv6 address ("fe80::1") is no host name, whatever its first character.
  const bool host_name = !client.empty() && !ascii::IsDigit(client.front()) &&
                         client.find(':') == std::string_view::npos;
  // A log that gave a host name in place of the address has resolved it itself.
  std::string resolved = host_name ? std::string(client) : std::string();
  bool is_resolved = host_name;
  std::string country;
  ClientDirectory::MasterHit hit;
  Status ignored;
  const bool look_up = !host_name || ctx_.settings->master_lookup;
  const bool found = look_up && ctx_.clients != nullptr &&
                     ctx_.clients->FindMaster(shared::IpToNumber(client), &hit, &ignored);
  if (found) {
    resolved = hit.resolved_name;
    country = hit.country_code;
    is_resolved = true;
  } else {
    resolved.assign(client);
  }
  if (host_name) {
    country = CountryOf(line, client);
    if (!country.empty() && country.front() == '.') country.erase(0, 1);
  } else if (!found) {
    country = CountryOf(line, client);
  }
  if (country.empty()) country = "Unknown";
  line.DomainSuffix.assign(country);
  const std::string region =
      ctx_.clients != nullptr ? ctx_.clients->RegionOf(country) : std::string("Unknown");
  const double time = line.DDateTime;
  // The record is appended at the save, in the order the clients were first seen.
  Master& m = masters_->AddForClientStats(
      text::CutAt(client, kClientWidth), {.browser_short = text::CutAt(line.BrowserName.view(), 40),
                                          .resolved = text::CutAt(resolved, 50),
                                          .is_resolved = is_resolved,
                                          .country = text::CutAt(country, 8),
                                          .region = text::CutAt(region, 13),
                                          .spider = IsSpider(line, client),
                                          .visit = time});
  BeginRound(m, PlaceOf(country, region));
  return m;
}

void TfrmIP::BeginRound(Master& m, PooledText place) {
  m.round = round_;
  m.day_node = nullptr;
  m.day = 0;
  m.place = place;
  seen_.push_back(&m);
}

Status TfrmIP::ResolveClient(TMyInfo& line, std::string_view client, double time, bool* new_visit,
                             Master** master) {
  Master* m = masters_->Find(client);
  if (m == nullptr) {
    *master = &AddMaster(line, client);
    *new_visit = true;
    return Status::Ok();
  }
  *master = m;
  if (m->round != round_) {
    // The record may have been made by another statistic (the errors of a crawler whose first
    // request failed) or an earlier run: the spider test applies to it all the same.
    if (!m->spider && IsSpider(line, client)) masters_->MarkSpider(*m);
    const std::string_view country = ascii::Trim(m->country.view());
    BeginRound(*m, country.empty()
                       ? PlaceOf("Unknown", "Unknown")
                       : PlaceOf(country, ctx_.clients != nullptr ? ctx_.clients->RegionOf(country)
                                                                  : "Unknown"));
  }
  // The visit test: a gap above the time-out opens a visit.
  const std::int64_t timeout_ms =
      static_cast<std::int64_t>(ctx_.settings->VisitTimeoutMinutes()) * 60000;
  *new_visit = GapMs(time, m->prev_visit) > timeout_ms;
  m->prev_visit = time;
  if (*new_visit) m->first_visit = time;
  return Status::Ok();
}

void TfrmIP::TrackVisit(TMyInfo& line, std::string_view client, double time) {
  if (tracker_ == nullptr) return;
  if (line.StatusCode >= 400) {
    line.Later.visit_turn = tracker_->VisitTurnOf(client);
    return;
  }
  line.NewVisit = tracker_->TrackVisit({.client = client,
                                        .time = time,
                                        .is_image = line.IsImage,
                                        .is_download = line.IsDownload,
                                        .my_index = line.MyIndex.view(),
                                        .ref_index = line.RefIndex.view()},
                                       &line.Later);
}

void TfrmIP::LookAhead(const TMyInfo& line) noexcept {
  const std::string_view client = text::CutAt(ascii::Trim(line.IP.view()), kClientWidth);
  if (tracker_ != nullptr) tracker_->LookAhead(client);
  const std::uint32_t hash = masters_->HashOf(client);
  PrefetchBytes(masters_->SlotAhead(hash), 8);
  ahead_.Push(hash);
  // The entry with the key that follows it (a client's key is short: its length byte and text).
  PrefetchBytes(masters_->EntryAhead(ahead_.Back(kLookAhead / 2)),
                sizeof(KeyTable<Master>::Entry) + 1 + client.size());
  if (const auto* e = masters_->EntryAhead(ahead_.Back(kLookAhead / 4 * 3));
      e != nullptr && e->rec.round == round_)
    PrefetchBytes(e->rec.day_node, sizeof(Node));
}

Status TfrmIP::AddLine(TMyInfo& line) {
  if (!line.IsImage && line.StatusCode < 400) line.ExitPage = 1;
  const std::string_view client = text::CutAt(ascii::Trim(line.IP.view()), kClientWidth);
  const double time = line.DDateTime;
  bool new_visit = false;
  Master* cn = nullptr;
  ORV_RETURN_IF_ERROR(ResolveClient(line, client, time, &new_visit, &cn));
  TrackVisit(line, client, time);
  line.Clients = new_visit ? 1 : 0;

  // A client's lines mostly fall on one day: its node remembers the node of that day.
  const int day = static_cast<int>(dt::WholeDays(time));
  if (day < early_lowest_day_ || day > early_highest_day_) ORV_RETURN_IF_ERROR(StopEarlyDays());
  Node* dn = cn->day_node != nullptr && cn->day == day ? cn->day_node : nullptr;
  if (dn == nullptr) {
    KeyBuilder kb;
    bool inserted = false;
    dn = &nodes_.FindOrInsert(DayKeyOf(day, client, kb), &inserted);
    if (inserted) {
      dn->place = cn->place;
      if (early_ != nullptr) NotePending(*dn, day);
    }
    cn->day_node = dn;
    cn->day = day;
  }
  Node& n = *dn;
  last_day_node_ = &n;
  n.time = time;
  n.hits += line.Hits;
  n.page_views += line.PageViews;
  n.clients += line.Clients;
  n.bytes += line.Bytes;
  // line.IP is rewritten from its own text: copy the client first.
  char client_copy[kClientWidth];
  const std::size_t client_len = std::min(client.size(), sizeof client_copy);
  std::memcpy(client_copy, client.data(), client_len);
  line.IP.assign(std::string_view(client_copy, client_len));
  line.DomainSuffix.assign(PlaceCountry(n.place));
  if (time >= early_hand_at_) return HandOffDays(time);
  return Status::Ok();
}

Status TfrmIP::EnsureStatements() {
  if (ip_rows_) return Status::Ok();
  FlushSpec spec;
  spec.table = def_.table;
  spec.tag = def_.tag;
  spec.on_append = {"COUNTRYCOD", "REGIONCODE"};
  auto w = FlushWriter::Prepare(*ctx_.stats, spec);
  if (!w.ok()) return w.status();
  ip_rows_.emplace(std::move(*w));
  return Status::Ok();
}

Status TfrmIP::AddLineInteractive(TMyInfo& line) {
  const bool page = !line.IsImage && line.StatusCode < 400;
  if (page) line.ExitPage = 1;
  const std::string_view client = text::CutAt(ascii::Trim(line.IP.view()), kClientWidth);
  const double time = line.DDateTime;
  bool unused_visit = false;
  Master* cn = nullptr;
  ORV_RETURN_IF_ERROR(ResolveClient(line, client, time, &unused_visit, &cn));
  // The visit statistics (referrers, browsers, platforms, engines, countries, the last visits,
  // visit length and depth) count a line when it opens a visit, for every site type.
  TrackVisit(line, client, time);

  KeyBuilder kb;
  char day[16];
  const int dn = std::snprintf(day, sizeof day, "%d", static_cast<int>(line.DDateOnly));
  kb.Add(std::string_view(day, static_cast<std::size_t>(dn)), 5).Add(client, kClientWidth);
  bool inserted = false;
  Node& n = nodes_.FindOrInsert(kb.view(), &inserted);
  DayVisit& v = visits_.FindOrInsert(kb.view());
  const std::int64_t timeout_ms =
      static_cast<std::int64_t>(ctx_.settings->VisitTimeoutMinutes()) * 60000;
  if (!inserted) {
    if (v.visit_start == 0) v.visit_start = line.DDateTime;
    const std::int64_t gap_ms = GapMs(time, n.time);
    if (line.StatusCode < 400) {
      if (gap_ms > timeout_ms || !v.visit_open) {
        line.Clients = 1;
        v.visit_open = true;
        v.visit_start = line.DDateTime;
      }
      if (!line.IsImage) {
        line.ExitPage = 1;
        if (complete_ != nullptr) ORV_RETURN_IF_ERROR(complete_->ClearExitPage(v.last_page));
        v.last_page = line.DDateTime;
      }
    }
  } else {
    ORV_RETURN_IF_ERROR(EnsureStatements());
    const FlushValue keys[] = {
        FlushValue::Text(std::string_view(day, static_cast<std::size_t>(dn))),
        FlushValue::Text(client)};
    // The record of a new client and day carries the client's country and region, as the flush
    // of the ordinary adder gives them.
    const FlushValue place[] = {FlushValue::Text(PlaceCountry(cn->place)),
                                FlushValue::Text(PlaceRegion(cn->place))};
    bool appended = false;
    ORV_RETURN_IF_ERROR(ip_rows_->Write(keys, {}, place, {}, &appended));
    n.place = cn->place;
    if (line.StatusCode < 400) {
      line.Clients = appended ? 1 : 0;
      v.visit_open = true;
      v.visit_start = v.last_page = line.DDateTime;
    }
  }
  n.time = time;
  n.hits += line.Hits;
  n.page_views += line.PageViews;
  n.clients += line.Clients;
  n.bytes += line.Bytes;
  last_day_node_ = &n;
  const std::string client_copy(client);
  line.IP.assign(client_copy);
  line.DomainSuffix.assign(PlaceCountry(n.place));
  return Status::Ok();
}

void TfrmIP::SetLastFileIndex(const TMyInfo& line) {
  // The call follows AddLine of the same line: its node is the one AddLine used.
  if (last_day_node_ != nullptr) {
    last_day_node_->last_file.Set(line.MyIndex.view());
    return;
  }
  KeyBuilder kb;
  const std::string_view client = text::CutAt(ascii::Trim(line.IP.view()), kClientWidth);
  if (Node* n = nodes_.Find(DayKey(line.DDateTime, client, kb)))
    n->last_file.Set(line.MyIndex.view());
}

double TfrmIP::GetDateTime(std::string_view client, const TMyInfo& line) const {
  KeyBuilder kb;
  char day[16];
  const int dn = std::snprintf(day, sizeof day, "%d", static_cast<int>(line.DDateOnly));
  kb.Add(std::string_view(day, static_cast<std::size_t>(dn)), 5)
      .Add(text::CutAt(ascii::Trim(client), kClientWidth), kClientWidth);
  const DayVisit* v = visits_.Find(kb.view());
  return v ? v->visit_start : 0;
}

FlushSpec TfrmIP::Spec(const AggregatorDef& def) {
  FlushSpec spec;
  spec.table = def.table;
  spec.tag = def.tag;
  spec.sums = {"HITS", "PAGEVIEWS", "CLIENTS", "NKB"};
  spec.sum_kinds = {SumKind::kInteger, SumKind::kInteger, SumKind::kInteger, SumKind::kFloat};
  spec.on_append = {"COUNTRYCOD", "REGIONCODE"};
  spec.always = {"MYINDEX", "DDATETIME"};
  spec.batch_appends = true;  // every text lives in the nodes until ClearTree
  return spec;
}

Status TfrmIP::WriteNode(FlushWriter& writer, const Node& n) {
  const std::string_view key = KeyTable<Node>::KeyOf(n);
  const FlushValue keys[] = {FlushValue::Text(KeyParts::At(key, 0)),
                             FlushValue::Text(KeyParts::At(key, 1))};
  const FlushValue sums[] = {FlushValue::Int(n.hits), FlushValue::Int(n.page_views),
                             FlushValue::Int(n.clients), FlushValue::Int(n.bytes)};
  const FlushValue on_append[] = {FlushValue::Text(PlaceCountry(n.place)),
                                  FlushValue::Text(PlaceRegion(n.place))};
  const FlushValue always[] = {FlushValue::Text(n.last_file.view()), FlushValue::Real(n.time)};
  return writer.Write(keys, sums, on_append, always);
}

Status TfrmIP::FlushToTable() {
  if (Status ended = EndLineWrites(); !ended.ok()) {
    ClearTree();
    return ended;
  }
  // The days written while the lines were read are in IP: the others follow them, with the
  // writer that wrote them.
  std::string handed_through;
  std::optional<FlushWriter> writer = TakeEarlyWriter(&handed_through);
  if (!writer) {
    auto prepared = FlushWriter::Prepare(*ctx_.stats, Spec(def_));
    if (!prepared.ok()) return prepared.status();
    writer.emplace(std::move(*prepared));
  }
  // The clients' visit times go back into their IPMain records (by record number: the order
  // of the updates changes nothing).
  for (const Master* m : seen_) {
    if (m->rowid == 0) continue;
    const FlushValue v[] = {FlushValue::Real(m->first_visit), FlushValue::Real(m->prev_visit),
                            FlushValue::Int(m->rowid)};
    ORV_RETURN_IF_ERROR(ExecBound(*ctx_.stats, kUpdateVisits, v));
  }
  // The handed days (five digits each, as every day of the tree then) come first in key order.
  for (const auto* e : nodes_.SortedEntries()) {
    if (!handed_through.empty() && KeyParts::At(e->key(), 0) <= handed_through) continue;
    ORV_RETURN_IF_ERROR(WriteNode(*writer, e->rec));
  }
  ORV_RETURN_IF_ERROR(writer->Finish());
  ClearTree();
  return Status::Ok();
}

void TfrmIP::ClearTree() {
  EndEarlyDays();
  last_day_node_ = nullptr;
  nodes_.Clear();
  // The records stay with the run's client master records; their round state is dropped with
  // the round (a record whose visit times the round moved on is read again after a rollback).
  std::vector<Master*>().swap(seen_);
  ++round_;
  if (round_ == 0) round_ = 1;
  visits_.Clear();
  places_.Clear();
  ip_rows_.reset();
}

}  // namespace orv::agg
