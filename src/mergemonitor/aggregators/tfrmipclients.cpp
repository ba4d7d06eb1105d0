/*
 * Groups the lines of a log into visits by keeping one node for each client and measuring the gap
 * since the client's last page. TrackVisit has to meet a client first: the referrer, item and
 * download calls look its node up and change nothing when there is none. When the gap passes the
 * time-out, Ended sums the node up, the result goes to Credit or waits in the line's later stage,
 * and StartVisit reuses the node. FlushVisits credits what is still open and empties the tracker.
 */
#include "mergemonitor/aggregators/tfrmipclients.h"

#include <cmath>
#include <string>

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/parser/tmyinfo.h"
#include "platform/datetime/datetime.h"

namespace orv::agg {

namespace {
constexpr double kMsPerDay = 86400000.0;

std::int64_t WholeMs(double days) noexcept { return dt::RoundToWhole(days * kMsPerDay); }
}  // namespace

// The order of the two times does not matter, and a started minute is dropped: 119,999 ms apart
// gives 1.
std::int64_t WholeMinutesBetween(double from, double to) noexcept {
  const std::int64_t ms = WholeMs(to - from);
  return (ms < 0 ? -ms : ms) / 60000;
}

bool IsListedExtension(std::string_view file_type, std::string_view ext_list) noexcept {
  file_type = ascii::Trim(file_type);
  // A lone "." would match at any dot of the list, so at least one character must follow it.
  if (file_type.size() < 2 || file_type.front() != '.') return false;
  // ".pdf" must occur as ".pdf." in the list.
  for (std::size_t pos = ascii::FindIgnoreCase(ext_list, file_type);
       pos != std::string_view::npos;) {
    const std::size_t end = pos + file_type.size();
    if (end < ext_list.size() && ext_list[end] == '.') return true;
    // The search resumes one byte on, since a longer extension may hide the right one: in
    // ".pdfx.pdf." the match at 0 is followed by "x", the one at 5 by the closing dot.
    const std::size_t next = ascii::FindIgnoreCase(ext_list.substr(pos + 1), file_type);
    pos = next == std::string_view::npos ? next : pos + 1 + next;
  }
  return false;
}

TfrmIPClients::TfrmIPClients(const RunContext& ctx) : ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

std::unique_ptr<Aggregator> TfrmIPClients::Create(const AggregatorDef& def, const RunContext& ctx) {
  (void)def;
  return std::make_unique<TfrmIPClients>(ctx);
}

Status TfrmIPClients::Take(Call call, TMyInfo& line) {
  if (call == Call::kVisitFollowUp)
    SetDownloadKeys(line.IP.view(), line.KeysIndex.view(), line.FileType.view(),
                    line.ClientLabel.view());
  return Status::Ok();
}

// A cast gives null when the peer is absent or is no such target; Credit then skips that
// statistic.
Status TfrmIPClients::BindPeers(AggregatorSet& set) {
  length_ = dynamic_cast<VisitLengthTarget*>(set.Find(AggId::kLengthOfVisit));
  depth_ = dynamic_cast<VisitDepthTarget*>(set.Find(AggId::kViewsPerVisit));
  exits_ = dynamic_cast<ExitPageTarget*>(set.Find(AggId::kFilStat));
  return Status::Ok();
}

std::string_view TfrmIPClients::ClientKey(std::string_view client, KeyBuilder& kb) {
  kb.Reset();
  kb.Add(ascii::Trim(client), kClientWidth);
  return kb.view();
}

// Works in two steps because the entry's address is read from the slot: this call asks for the
// slot, and the call four clients later, when the slot has had time to arrive, asks for the entry.
void TfrmIPClients::LookAhead(std::string_view client) noexcept {
  KeyBuilder kb;
  const std::string_view key = ClientKey(client, kb);
  const std::uint32_t hash = nodes_.HashOf(key);
  PrefetchBytes(nodes_.SlotAhead(hash), 8);
  ahead_.Push(hash);
  // The entry with the key that follows it (a client's key is short).
  PrefetchBytes(nodes_.EntryAhead(ahead_.Back(kLookAhead / 2)),
                sizeof(KeyTable<Node>::Entry) + key.size());
}

// The remembered text is compared untrimmed, before any key is built. A client not found is not
// remembered, so TrackVisit can insert it later without leaving a stale answer here.
TfrmIPClients::Node* TfrmIPClients::FindNode(std::string_view client) const {
  if (last_client_node_ != nullptr && SameText(last_client_.view(), client))
    return last_client_node_;
  KeyBuilder kb;
  Node* n = nodes_.Find(ClientKey(client, kb));
  if (n != nullptr) Remember(client, n);
  return n;
}

void TfrmIPClients::Remember(std::string_view client, Node* n) const noexcept {
  // A text cut to fit could equal another client's, so a text too long for the buffer clears the
  // memory instead.
  if (client.size() > last_client_.capacity()) {
    last_client_node_ = nullptr;
    return;
  }
  last_client_.Set(client);
  last_client_node_ = n;
}

void TfrmIPClients::StartVisit(Node& n, const VisitLine& line) {
  n.visit_turn = static_cast<std::uint8_t>(next_turn_);
  // Turns run from 0 to 199 and then start again, which keeps them within the node's one byte.
  next_turn_ = (next_turn_ + 1) % kVisitTurns;
  const bool page = !line.is_image && !line.is_download;
  n.visit_start = line.time;
  if (page) {
    n.first_page = n.last_page = line.time;
    n.first_file.Set(line.my_index);
    n.last_file.Set(line.my_index);
    n.page_count = 1;
  } else {
    // -1 marks a visit without a page so far; TrackVisit and Ended test for it.
    n.first_page = n.last_page = -1;
    n.first_file.Set("-1");
    n.last_file.Set("-1");
    n.page_count = 0;
  }
  n.download_noted = false;
  n.ref_index.Set(line.ref_index);
  labels_.Set(n.visit_label, ctx_.state->search_engine_name, kVisitLabelWidth);
}

bool TfrmIPClients::TrackVisit(const VisitLine& line, merge::TMyInfo::LaterStage* later) {
  KeyBuilder kb;
  bool inserted = false;
  Node& n = nodes_.FindOrInsert(ClientKey(line.client, kb), &inserted);
  Remember(line.client, &n);
  if (inserted) {
    StartVisit(n, line);
    if (later != nullptr) later->visit_turn = n.visit_turn;
    return true;
  }
  // A reference to the run's shared state, so the name changed below is also what later readers of
  // that state see. A page without a name takes the visit's label; with "PPC -" and the label
  // "Foo" it becomes "PPC Foo".
  std::string& engine_name = ctx_.state->search_engine_name;
  if (!line.is_image && !line.is_download) {
    if (engine_name.empty()) {
      engine_name.assign(n.visit_label.view());
    } else if (engine_name == "PPC -") {
      engine_name = "PPC ";
      engine_name.append(n.visit_label.view());
      if (engine_name.size() > kVisitLabelWidth) engine_name.resize(kVisitLabelWidth);
    }
  }
  // Images never move last_page, so they do not keep a visit open: the gap runs from the last
  // page, or from the visit's start while there is none.
  const double since = n.last_page == -1 ? n.visit_start : n.last_page;
  const std::int64_t gap_ms = std::llabs(WholeMs(line.time - since));
  const std::int64_t timeout_ms =
      static_cast<std::int64_t>(ctx_.settings->VisitTimeoutMinutes()) * 60000;
  if (gap_ms <= timeout_ms) {
    if (!line.is_image) {
      n.last_page = line.time;
      n.last_file.Set(line.my_index);
      if (n.first_page == -1) {
        n.first_page = line.time;
        n.first_file.Set(line.my_index);
      }
      ++n.page_count;
    }
    labels_.Set(n.visit_label, engine_name, kVisitLabelWidth);
    if (later != nullptr) later->visit_turn = n.visit_turn;
    return false;
  }
  // The list is emptied but keeps its place in items_, and the client's next visit fills it again
  // through the same items_idx.
  if (n.items_idx > 0) items_[n.items_idx - 1].clear();
  // The ended visit must be read out before StartVisit overwrites the node.
  if (credit_later_ && later != nullptr) {
    later->ended = Ended(n);
    later->visit_ended = true;
  } else {
    Credit(Ended(n));
  }
  StartVisit(n, line);
  if (later != nullptr) later->visit_turn = n.visit_turn;
  return true;
}

std::int16_t TfrmIPClients::VisitTurnOf(std::string_view client) const {
  const Node* n = FindNode(client);
  return n == nullptr ? std::int16_t{-1} : std::int16_t{n->visit_turn};
}

TfrmIPClients::EndedVisit TfrmIPClients::Ended(const Node& n) const {
  EndedVisit v;
  v.start = n.visit_start;
  v.pages = n.page_count;
  // Pages at 10:00:00 and 10:02:59 give 2 minutes; a single page gives 0.
  v.minutes = n.first_page == -1 ? 0 : WholeMinutesBetween(n.first_page, n.last_page);
  // A visit of images only has no page to exit from.
  v.exit = n.last_page != -1;
  v.exit_file.assign(n.last_file.view());
  v.exit_time = n.last_page;
  return v;
}

// Length and depth count on the day the visit started, the exit page on the day of the last page,
// so a visit across midnight can touch two days.
void TfrmIPClients::Credit(const EndedVisit& visit) const {
  const DayText day(visit.start);
  if (length_ != nullptr) length_->AddVisit(day, 1, visit.pages, visit.minutes);
  if (depth_ != nullptr) depth_->AddVisit(day, 1, visit.pages);
  if (exits_ != nullptr && visit.exit)
    exits_->AddExitPage(visit.exit_file.view(), DayText(visit.exit_time));
}

std::string_view TfrmIPClients::GetReferrerIndex(std::string_view client) const {
  const Node* n = FindNode(client);
  return n ? n->ref_index.view() : std::string_view();
}

std::string_view TfrmIPClients::GetReferrer(std::string_view client) const {
  const Node* n = FindNode(client);
  return n && n->referrer != nullptr ? std::string_view(n->referrer, n->referrer_size)
                                     : std::string_view();
}

void TfrmIPClients::SetReferrer(std::string_view client, std::string_view ref_index,
                                std::string_view referrer) {
  if (ref_index.empty() || referrer.empty()) return;
  Node* n = FindNode(client);
  if (n == nullptr) return;
  n->ref_index.Set(ref_index);
  // The cut to 60 bytes also keeps the length within the one byte of referrer_size.
  referrer = CutText(referrer, kReferrerWidth);
  n->referrer = referrer.data();
  n->referrer_size = static_cast<std::uint8_t>(referrer.size());
}

void TfrmIPClients::ForgetReferrers() {
  if (nodes_.empty()) return;
  // The size stays as it was, so readers must test the pointer first, as GetReferrer does. The
  // referrer index is kept.
  for (auto* e : nodes_.Entries()) e->rec.referrer = nullptr;
}

std::string_view TfrmIPClients::GetVisitId(std::string_view client) const {
  const Node* n = FindNode(client);
  return n ? n->visit_label.view() : std::string_view();
}

std::string_view TfrmIPClients::GetKeysIndex(std::string_view client) const {
  const Node* n = FindNode(client);
  return n ? n->keys_index.view() : std::string_view();
}

bool TfrmIPClients::AddVisitItem(std::string_view client, std::string_view item) {
  if (client.empty() || item.empty()) return true;
  Node* n = FindNode(client);
  if (n == nullptr) return true;
  if (n->items_idx == 0) {
    items_.emplace_back();
    // Taken after the append, so the first list gets 1 and 0 stays free to mean no list.
    n->items_idx = static_cast<std::int32_t>(items_.size());
  }
  // Bound only after the append above, which may move the lists.
  std::vector<std::string>& items = items_[n->items_idx - 1];
  for (const std::string& s : items)
    if (ascii::EqualsIgnoreCase(s, item)) return false;
  items.emplace_back(item);
  return true;
}

bool TfrmIPClients::SetDownloadKeys(std::string_view client, std::string_view keys_index,
                                    std::string_view file_type, std::string_view client_label) {
  if (ascii::Trim(client).empty() || keys_index.empty()) return false;
  if (!IsDocumentOrMediaExt(file_type)) return false;
  Node* n = FindNode(client);
  // The first download that gets this far wins; StartVisit clears the flag for the next visit.
  if (n == nullptr || n->download_noted) return false;
  n->keys_index.Set(keys_index);
  n->download_noted = true;
  if (!client_label.empty()) labels_.Set(n->visit_label, client_label, kVisitLabelWidth);
  return true;
}

bool TfrmIPClients::IsDocumentOrMediaExt(std::string_view file_type) {
  // Too long for a slot's text: a cut copy could answer for another type, so such a type is looked
  // up each time.
  if (file_type.size() > decltype(ExtAnswer::type)::capacity())
    return LookUpDocumentOrMediaExt(file_type);
  const std::size_t n = file_type.size();
  // For ".pdf" this is (4 * 7 + 112 * 3 + 102) % 64 = 18. A type of one byte uses that byte twice,
  // and an empty one goes to slot 0.
  const std::size_t slot = n == 0
                               ? 0
                               : (n * 7 + static_cast<unsigned char>(file_type[n > 1 ? 1 : 0]) * 3 +
                                  static_cast<unsigned char>(file_type[n - 1])) %
                                     ext_answers_.size();
  ExtAnswer& a = ext_answers_[slot];
  // Without the used flag, an empty type could match a slot that was never filled.
  if (a.used && SameText(a.type.view(), file_type)) return a.listed;
  a.type.Set(file_type);
  a.listed = LookUpDocumentOrMediaExt(file_type);
  a.used = true;
  return a.listed;
}

bool TfrmIPClients::LookUpDocumentOrMediaExt(std::string_view file_type) {
  file_type = ascii::Trim(file_type);
  // A type of one extension is looked up in the set of the list's extensions; any other form is
  // tested on the list text itself.
  if (file_type.size() < 2 || file_type.front() != '.' ||
      file_type.find('.', 1) != std::string_view::npos || file_type.size() > kMaxKeyPartWidth)
    return IsListedExtension(file_type, ctx_.settings->document_media_exts);
  if (!exts_built_) {
    exts_built_ = true;
    const std::string_view list = ctx_.settings->document_media_exts;
    // Takes the same extensions the text search would accept, those with a dot on both sides:
    // ".pdf.mp3.txt" gives "pdf" and "mp3" but not "txt", and text before the first dot is passed
    // over.
    for (std::size_t pos = 0; pos < list.size();) {
      std::size_t dot = list.find('.', pos);
      if (dot == std::string_view::npos) dot = list.size();
      const std::string_view ext = list.substr(pos, dot - pos);
      // An extension counts only when the list closes it with a ".".
      if (!ext.empty() && dot < list.size() && pos > 0) {
        KeyBuilder kb;
        kb.Add(ext, kMaxKeyPartWidth);
        exts_.FindOrInsert(kb.view());
      }
      pos = dot + 1;
    }
  }
  KeyBuilder kb;
  // The set holds extensions without their dot.
  kb.Add(file_type.substr(1), kMaxKeyPartWidth);
  return exts_.Find(kb.view()) != nullptr;
}

void TfrmIPClients::FlushVisits() {
  // Credits directly in key order, even while CreditLater is on.
  for (const auto* e : nodes_.SortedEntries()) Credit(Ended(e->rec));
  ClearTree();
}

Status TfrmIPClients::FlushToTable() {
  FlushVisits();
  return Status::Ok();
}

void TfrmIPClients::ClearTree() {
  // The remembered node lies in nodes_ and would dangle after the clear. The extension set and its
  // answers stay, since they depend on the settings and not on the visits.
  last_client_node_ = nullptr;
  next_turn_ = 0;
  nodes_.Clear();
  labels_.Clear();
  items_.clear();
}

}  // namespace orv::agg
