/*
 * Sums hits, page views, clients and bytes per day and shortened referrer, and writes the record's
 * index into the line. AddLine normalises the referrer, finds its record and notes the referrer
 * with the client tracker, through which SetPaidSource later finds the same record again. The
 * descriptive texts of a record are packed into one pooled string by RefererExtra. At the save
 * NodeValues unpacks them and derives the referrer's main part and engine name. ClearTree has to
 * release the tracker's referrers before the records and texts go.
 */
#include "mergemonitor/aggregators/tfrmreferer.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

namespace {
// NodeValues fills its two spans by position, so the order of these names must match the indexes
// used there.
constexpr std::string_view kOnAppend[] = {"COUNTRYCOD", "REFTYPE", "PPCSERVICE"};
constexpr std::string_view kAlways[] = {"REFMAIN", "REFBASE"};

// Blank and "NotSpec" both mean that no paid service is known.
bool PaidServiceSet(std::string_view s) {
  s = ascii::Trim(s);
  return !s.empty() && s != "NotSpec";
}

// The text after the scheme of an absolute referrer ("http://", "https://"); empty otherwise.
std::string_view AfterScheme(std::string_view s) {
  if (ascii::StartsWithIgnoreCase(s, "http://")) return s.substr(7);
  if (ascii::StartsWithIgnoreCase(s, "https://")) return s.substr(8);
  return {};
}
}  // namespace

// The parts lie one after another, each as a length byte and its characters. With the bytes 2 a b
// 0 1 x, part 0 is "ab", part 1 is empty and part 2 is "x": the loop skips 3 bytes, then 1, then
// reads one character.
std::string_view RefererExtra::Get(Part part) const noexcept {
  std::string_view t = texts_.view();
  for (std::size_t i = 0; !t.empty(); ++i) {
    // Read as unsigned so that a length above 127 would not turn negative, and capped at what is
    // left of the text.
    const std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(t[0]), t.size() - 1);
    if (i == part) return t.substr(1, n);
    t.remove_prefix(1 + n);
  }
  return {};
}

// A value that is not given leaves its part as it is, while a given empty text clears it.
void RefererExtra::Set(TextPool& pool, const std::optional<std::string_view> (&values)[kParts]) {
  // The parts as they stand, read once; nothing is kept again when no part changes (a referrer's
  // visits mostly give it the same texts).
  std::string_view parts[kParts];
  std::string_view t = texts_.view();
  for (std::size_t i = 0; i < kParts && !t.empty(); ++i) {
    const std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(t[0]), t.size() - 1);
    parts[i] = t.substr(1, n);
    t.remove_prefix(1 + n);
  }
  bool changed = false;
  for (std::size_t i = 0; i < kParts; ++i) {
    if (!values[i]) continue;
    // Cut before comparing: the stored part is already cut, so an overlong value would otherwise
    // look changed on each call.
    const std::string_view v = CutText(*values[i], kWidths[i]);
    if (!SameText(v, parts[i])) {
      parts[i] = v;
      changed = true;
    }
  }
  if (!changed) return;
  // Room for one length byte per part and 78 characters; it has to grow along with kWidths. The
  // new text is built here because unchanged parts still point into the stored text that pool.Set
  // replaces.
  char text[kParts + 30 + 10 + 8 + 30];
  std::size_t len = 0;
  bool any = false;
  for (const std::string_view v : parts) {
    // One byte holds the length, so no width may exceed 255.
    text[len++] = static_cast<char>(v.size());
    if (!v.empty()) std::memcpy(text + len, v.data(), v.size());
    len += v.size();
    any = any || !v.empty();
  }
  // When all parts are empty an empty text is stored instead of a row of zero lengths; Get answers
  // both alike.
  pool.Set(texts_, any ? std::string_view(text, len) : std::string_view(), sizeof text);
}

TfrmReferer::TfrmReferer(const AggregatorDef& def, const RunContext& ctx)
    : IndexedAggregator(def, ctx, "REFINDEX") {
  if (ctx.search_engines != nullptr) engines_.LoadFromRows(*ctx.search_engines);
}

std::unique_ptr<Aggregator> TfrmReferer::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmReferer>(def, ctx);
}

Status TfrmReferer::BindPeers(AggregatorSet& set) {
  // The tracker may be null, and its users here check for that.
  tracker_ = set.Get<TfrmIPClients>(AggId::kIPClients);
  return Status::Ok();
}

std::string_view TfrmReferer::ReferrerType(const TMyInfo& line) {
  // Tested first, so a query decides the type even when the referrer itself is "-" or "Unknown".
  // The raw referrer is needed here, since normalising cuts the query off and renames "-".
  if (line.Referer.find('?') != std::string::npos || !line.RefQuery.empty()) return "SEngine";
  if (line.Referer == "Unknown") return "Direct";
  if (line.Referer != "-") return "Referer";
  return "Direct";
}

std::string TfrmReferer::NormaliseReferrer(std::string_view referrer) {
  std::string out;
  NormaliseReferrer(referrer, &out);
  return out;
}

// After the scheme, "host/dir/page" shrinks to "host/" and then loses its slash, so all pages of a
// host share one record. With a query, "host/find?q=x" keeps its path and becomes "host/find".
void TfrmReferer::NormaliseReferrer(std::string_view referrer, std::string* out_text) {
  std::string& out = *out_text;
  out.clear();
  std::string_view r = referrer;
  std::string_view scheme;
  std::size_t rest_at = 0;
  if (ascii::StartsWithIgnoreCase(r, "<http")) {
    if (!r.empty() && r.back() == '>') r.remove_suffix(1);
    scheme = ascii::StartsWithIgnoreCase(r.substr(1), "https") ? r.substr(1, 5) : r.substr(1, 4);
    // Skips "<", the scheme and "://": for "<https" that is 1 + 5 + 3, so the rest begins at
    // position 9.
    rest_at = 1 + scheme.size() + 3;
  } else if (ascii::StartsWithIgnoreCase(r, "http") || ascii::StartsWithIgnoreCase(r, "news")) {
    scheme = ascii::StartsWithIgnoreCase(r, "https") ? r.substr(0, 5) : r.substr(0, 4);
    rest_at = scheme.size() + 3;
  }
  if (!scheme.empty()) {
    std::string_view rest = rest_at < r.size() ? r.substr(rest_at) : std::string_view();
    // The cut comes before the search, so a "?" beyond the first 200 characters is not seen and
    // the text is then shortened at its first slash.
    rest = CutAt(rest, 200);
    const std::size_t q = rest.find('?');
    if (q != std::string_view::npos) {
      rest = rest.substr(0, q);
    } else if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
      rest = rest.substr(0, slash + 1);
    }
    out.assign(scheme);
    out.append("://");
    out.append(rest);
  } else {
    out.assign(r);
  }
  if (out == "-") out = "No Referer";
  // Cutting to the width comes before the slash test, so that a slash which becomes last through
  // the cut is dropped too.
  if (out.size() > kRefererWidth) out.resize(kRefererWidth);
  if (!out.empty() && out.back() == '/') out.pop_back();
}

std::string TfrmReferer::RefMain(std::string_view referrer) {
  const std::size_t slashes = referrer.find("//");
  std::string_view main = referrer;
  if (slashes != std::string_view::npos) {
    // The search begins behind the "//", whose second slash would otherwise end the text before
    // the host. With no further slash the whole referrer is used, up to 100 characters.
    const std::size_t end = referrer.find('/', slashes + 2);
    if (end != std::string_view::npos) main = referrer.substr(0, end);
  }
  return std::string(CutAt(main, 100));
}

Result<TfrmReferer::Node*> TfrmReferer::Node_(std::string_view day, std::string_view referrer,
                                              std::string_view file_index, bool* inserted) {
  // Plain lines pass an empty file index; LookupReferrerIndex may pass a real one and so gets a
  // separate record for the same day and referrer.
  KeyBuilder kb;
  kb.Add(day, def_.keys[0].width)
      .Add(referrer, def_.keys[1].width)
      .Add(file_index, def_.keys[2].width);
  const std::string_view texts[] = {day, referrer, file_index};
  return FindOrCreate(kb.view(), texts, inserted);
}

Status TfrmReferer::AddLine(TMyInfo& line) {
  // An empty referrer is not counted, and the line's RefIndex stays as it was.
  if (line.Referer.empty()) return Status::Ok();
  // The profile is told once, at the first line with a referrer, and again only after ClearTree.
  if (!noted_) {
    noted_ = true;
    if (ctx_.profile != nullptr) ctx_.profile->SetReferrerAvailable();
  }
  // The scratch text is reused from line to line; `referrer` points into it and ends with the next
  // call.
  NormaliseReferrer(line.Referer, &scratch_);
  const std::string_view referrer = scratch_;
  const DayText day(line.DDateTime);
  bool inserted = false;
  auto node = Node_(day, referrer, {}, &inserted);
  if (!node.ok()) return node.status();
  Node& n = **node;
  // The visit's referrer is the node's key text (the referrer, in the case first seen; the tracker
  // gives it to SetPaidSource only, which seeks it without case): it stays until ClearTree.
  if (tracker_ != nullptr)
    tracker_->SetReferrer(line.IP.view(), n.index.view(),
                          KeyParts::At(KeyTable<Node>::KeyOf(n), 1));
  const std::string_view source = line.CampaignSource.view();
  // Engine, domain suffix and type follow the latest line, but the paid service is passed only
  // when set, so a line without one does not wipe an earlier one.
  n.extra.Set(texts_, {ctx_.state->search_engine_name, line.DomainSuffix.view(), ReferrerType(line),
                       PaidServiceSet(source) ? std::optional(source) : std::nullopt});
  n.hits += line.Hits;
  n.page_views += line.PageViews;
  // Each counted line adds one client, whatever line.Clients says.
  n.clients += 1;
  n.bytes += line.Bytes;
  line.RefIndex.assign(n.index.view());
  return Status::Ok();
}

void TfrmReferer::SetPaidSource(const TMyInfo& line, std::string_view campaign_source) {
  if (tracker_ == nullptr) return;
  const std::string_view referrer = tracker_->GetReferrer(line.IP.view());
  KeyBuilder kb;
  kb.Add(DayText(line.DDateTime), def_.keys[0].width)
      .Add(referrer, def_.keys[1].width)
      .Add({}, def_.keys[2].width);
  // Only looks up and creates nothing: if the line's day differs from that of the referrer's
  // record, there may be no match and the source is dropped.
  Node* n = nodes_.Find(kb.view());
  // The first paid service stays; a later campaign source does not replace it.
  if (n != nullptr && !PaidServiceSet(n->extra.Get(RefererExtra::kPaidService)))
    n->extra.Set(texts_, {std::nullopt, std::nullopt, std::nullopt, campaign_source});
}

Result<std::string> TfrmReferer::LookupReferrerIndex(std::string_view day,
                                                     std::string_view file_index) {
  bool inserted = false;
  // A blank file index is the plain visit's: the one "Unknown" referrer record of the day.
  auto node = Node_(day, "Unknown", ascii::Trim(file_index), &inserted);
  if (!node.ok()) return node.status();
  // Only a new record gets the type "Direct"; one that AddLine has already filled keeps its own.
  if (inserted)
    (*node)->extra.Set(texts_,
                       {std::nullopt, std::nullopt, std::string_view("Direct"), std::nullopt});
  return std::string((*node)->index.view());
}

std::string TfrmReferer::FindReferrerIndex(const TMyInfo& line, std::string_view referrer) const {
  // Needs the same normalising as AddLine, or the key would not match. The answer is empty when
  // the day has no such record.
  const std::string normalised = NormaliseReferrer(referrer);
  KeyBuilder kb;
  kb.Add(DayText(line.DDateTime), def_.keys[0].width)
      .Add(normalised, def_.keys[1].width)
      .Add({}, def_.keys[2].width);
  const Node* n = nodes_.Find(kb.view());
  return n != nullptr ? std::string(n->index.view()) : std::string();
}

void TfrmReferer::ClearTree() {
  // The save ends the visits before it clears the referrers; any visit still open loses its
  // referrer, whose text goes now.
  if (tracker_ != nullptr) tracker_->ForgetReferrers();
  IndexedAggregator::ClearTree();
  texts_.Clear();  // no node holds its texts any more
  noted_ = false;
}

std::span<const std::string_view> TfrmReferer::OnAppendFields() const { return kOnAppend; }
std::span<const std::string_view> TfrmReferer::AlwaysFields() const { return kAlways; }

void TfrmReferer::NodeValues(std::string_view key, const Node& n, std::span<FlushValue> on_append,
                             std::span<FlushValue> always,
                             std::array<std::string, 4>& scratch) const {
  const std::string_view referrer = KeyParts::At(key, 1);
  on_append[0] = FlushValue::Text(n.extra.Get(RefererExtra::kCountry));
  on_append[1] = FlushValue::Text(n.extra.Get(RefererExtra::kRefType));
  on_append[2] = FlushValue::Text(n.extra.Get(RefererExtra::kPaidService));
  // The derived texts are kept in the caller's scratch, so they outlive this call.
  scratch[0] = RefMain(referrer);
  // The engine of the referrer: its search-engine name when known, else its host.
  const std::string_view engine = ascii::Trim(n.extra.Get(RefererExtra::kSearchEngine));
  std::string_view base;
  // A blank or "Unknown" engine name says nothing, so the referrer's text after the scheme, cut at
  // 50 characters, is looked up instead. Without an http or https scheme only the blank or
  // "Unknown" name is left, and "Unknown" is looked up.
  if (!engine.empty() && engine != "Unknown") {
    base = engines_.GetSearchEngineName(engine);
  } else {
    std::string_view text = AfterScheme(referrer);
    text = text.empty() ? engine : CutAt(text, 50);
    base = engines_.GetSearchEngineName(text.empty() ? std::string_view("Unknown") : text);
  }
  // A second try with the main part of the referrer, scheme included, when the first lookup gave
  // no name.
  if (base == "NotSpec") base = engines_.GetSearchEngineName(scratch[0]);
  scratch[1].assign(base);
  always[0] = FlushValue::Text(scratch[0]);
  always[1] = FlushValue::Text(scratch[1]);
}

}  // namespace orv::agg
