#include "mergemonitor/aggregators/tfrmfiles.h"

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/tfrmreferer.h"
#include "mergemonitor/aggregators/tfrmsearchen.h"
#include "mergemonitor/aggregators/tfrmsearchphrases.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

namespace {

// A file type of digits and dots (the last part of an address taken as a host) is "Unknown".
std::string_view UnknownIfNumeric(std::string_view file_type) {
  const std::string_view first = CutAt(file_type, 10);
  if (first.empty()) return file_type;
  for (char c : first)
    if (!ascii::IsDigit(c) && c != '.') return file_type;
  return "Unknown";
}

// Replaces every `from` by `to` (to no longer than from), in place.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (s.compare(i, from.size(), from.data(), from.size()) == 0) {
      for (char c : to) s[out++] = c;
      i += from.size();
    } else {
      s[out++] = s[i++];
    }
  }
  s.resize(out);
}

}  // namespace

TfrmFiles::TfrmFiles(const AggregatorDef& def, const RunContext& ctx)
    : def_(def),
      ctx_(ctx),
      nodes_(ctx.settings->hash_mode),
      next_(def.table, "MYINDEX"),
      stored_(def.table, def.tag, "MYINDEX") {
  ResetSearchCache();
}

void TfrmFiles::BeforeLines() {
  stored_.Load(*ctx_.stats).IgnoreOnPurpose();  // a failure is the first new file's
  next_.Read(*ctx_.stats);
}

std::unique_ptr<Aggregator> TfrmFiles::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmFiles>(def, ctx);
}

Status TfrmFiles::BindPeers(AggregatorSet& set) {
  set_ = &set;
  phrases_ = set.Get<TfrmSearchPhrases>(AggId::kSearchPhrases);
  referer_ = set.Get<TfrmReferer>(AggId::kReferer);
  search_en_ = set.Get<TfrmSearchEn>(AggId::kSearchEn);
  return Status::Ok();
}

void TfrmFiles::ResetSearchCache() {
  if (ctx_.search_engines != nullptr) engines_.LoadFromRows(*ctx_.search_engines);
  cached_base_.clear();
  cached_engine_.clear();
  for (std::string& slot : indicator_slots_) slot.clear();
}

Status TfrmFiles::Take(Call call, TMyInfo& line) {
  if (call == Call::kAddLine || call == Call::kAddErrorLine) return AddLine(line);
  return Status::Ok();
}

std::string_view TfrmFiles::MainDirOf(std::string_view name) noexcept {
  if (name.empty()) return {};
  const bool leading = name.front() == '/' || name.front() == '\\';
  const std::size_t start = leading ? 1 : 0;
  if (name.size() <= start) return name;
  // The extension: the last "." of the last path segment.
  std::size_t ext = name.rfind('.');
  const std::size_t last_slash = name.find_last_of("/\\");
  if (ext != std::string_view::npos && last_slash != std::string_view::npos && ext < last_slash)
    ext = std::string_view::npos;
  std::size_t first_slash = std::string_view::npos;
  for (std::size_t i = start; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '/' || c == '\\') {
      if (leading) return name.substr(0, i);
      if (first_slash != std::string_view::npos) return name.substr(0, i);
      first_slash = i;
      continue;
    }
    if (c == '.' && ext != std::string_view::npos && i >= ext) {
      // The extension ends the scan.
      if (first_slash == std::string_view::npos) return "/";
      return name.substr(0, first_slash + 1);
    }
  }
  return name;
}

std::string_view TfrmFiles::ReferrerHost(std::string_view referrer) noexcept {
  std::string_view r = CutAt(referrer, 100);
  // Everything up to and including the "http://" (or "https://") goes.
  for (std::size_t at = r.find("://"); at != std::string_view::npos; at = r.find("://", at + 1)) {
    const bool http = at >= 4 && ascii::EqualsIgnoreCase(r.substr(at - 4, 4), "http");
    const bool https = at >= 5 && ascii::EqualsIgnoreCase(r.substr(at - 5, 5), "https");
    if (http || https) {
      r = CutAt(r.substr(at + 3), 100);
      break;
    }
  }
  const std::size_t www = ascii::FindIgnoreCase(r, "www.");
  if (www != std::string_view::npos) r = CutAt(r.substr(www + 4), 100);
  const std::size_t slash = r.find('/');
  return slash == std::string_view::npos ? r : r.substr(0, slash);
}

void TfrmFiles::NormalisePhrase() {
  std::string& p = state_->search_phrase;
  if (p.empty()) return;
  const std::string_view t = ascii::Trim(p);
  if (t.size() != p.size()) {
    const std::size_t lead = static_cast<std::size_t>(t.data() - p.data());
    p.erase(0, lead);
    p.resize(t.size());
  }
  for (char& c : p) c = ascii::ToLower(c);
  for (char& c : p)
    if (c == '+') c = ' ';
  ReplaceAll(p, "%2b", "+");
  ReplaceAll(p, "%2d", "-");
  ReplaceAll(p, "  ", " ");
}

Status TfrmFiles::NewNode(std::string_view file_name, xbase::Database* db, Node& n) {
  const std::string_view keys[] = {ascii::Trim(file_name)};
  auto found = stored_.Find(db, keys, &n.index);
  if (!found.ok()) return found.status();
  if (!*found) {
    auto next = next_.Take(*ctx_.stats);  // read before the lines: no statement
    if (!next.ok()) return next.status();
    n.index.Set(RightAligned(*next, 10));
  }
  // The category is worked out for a stored file too: the flush writes it every time, so a
  // stored category is never replaced by a default.
  n.category = 0;
  n.acceptable = true;
  if (ctx_.settings->profile_kind != 1) {
    bool acceptable = true;
    const int category =
        ctx_.categories != nullptr ? ctx_.categories->FindCategoryOf(file_name, &acceptable) : -1;
    n.category = category > 0 ? category : 19;
    n.acceptable = ctx_.categories != nullptr ? acceptable : true;
  }
  return Status::Ok();
}

void TfrmFiles::PrepareLine(TMyInfo& line) {
  // The breakdown's values of one line start as the engine starts them for every line.
  prepared_state_.search_engine_name.clear();
  prepared_state_.search_phrase.assign(line.CampaignDetail);
  Analyse(line, prepared_state_);
  line.Files.engine_name.assign(prepared_state_.search_engine_name);
  line.Files.phrase.assign(prepared_state_.search_phrase);
}

void TfrmFiles::Analyse(TMyInfo& line, BreakdownState& state) {
  state_ = &state;
  TMyInfo::FileAnalysis& out = line.Files;
  // 1. The host of an absolute request; the path after it.
  const std::string_view url = line.URL;
  std::string_view path = url;
  std::string_view host;
  if (const std::size_t pos = url.find("//"); pos != std::string_view::npos) {
    const std::string_view after = url.substr(pos + 2);
    const std::size_t slash = after.find('/');
    host = CutAt(after.substr(0, slash), 50);
    if (!host.empty() && ascii::StartsWithIgnoreCase(url, "http"))
      path = slash == std::string_view::npos ? std::string_view() : after.substr(slash + 1);
  }
  std::string_view file_name = CutAt(path, kNameWidth);
  // 2., 3. Domain name and file type.
  const std::string_view domain = host.empty() ? CutAt(path, 50) : host;
  std::string_view file_type = CutAt(ascii::Trim(line.FileType.view()), 10);
  // 4. Proxy and media profiles catalogue the host.
  if (ctx_.settings->profile_kind != 1 && !ctx_.settings->interactive) {
    file_name = domain;
    file_type = UnknownIfNumeric(file_type);
  }
  // 5. The page parameters the query gives.
  FixedText<kParamWidth> params[5];
  if (!line.QueryParams.empty()) ParseQueryParameters(params, file_name, line);
  for (int i = 0; i < 5; ++i) out.params[i].assign(params[i].view());
  // 7. The referrer's host, when the query analysis has not set it.
  if (line.RefDomain.empty()) line.RefDomain.assign(ReferrerHost(line.Referer));
  // 8. The search phrase, normalised.
  NormalisePhrase();
  // What the node of the file takes from the line.
  const auto at = [&url](std::string_view part) {
    return part.empty() ? 0 : static_cast<std::size_t>(part.data() - url.data());
  };
  out.name_at = at(file_name);
  out.name_size = file_name.size();
  const std::string_view domain_name = domain.substr(0, domain.find('?'));
  out.domain_at = at(domain_name);
  out.domain_size = domain_name.size();
  out.file_type.assign(file_type);
  out.main_dir.assign(MainDirOf(file_name));
  out.prepared = true;
}

bool TfrmFiles::CataloguesApart() const {
  const auto from_memory = [](const StoredKeys& keys) {
    return keys.loaded() && !keys.sought() && !keys.day_keyed();
  };
  return from_memory(stored_) && (phrases_ == nullptr || phrases_->AnsweredFromMemory(from_memory));
}

void TfrmFiles::Catalogue(TMyInfo& line, bool counted) {
  TMyInfo::FileAnalysis& f = line.Files;
  if (!apart_ || !f.prepared) return;  // AddLine refuses a line not catalogued
  f.catalogued = true;
  f.phrase_step = false;
  f.step_failure = Status::Ok();
  f.failure = AddNode(line, nullptr, f.phrase);
  if (!f.failure.ok() || !counted || phrases_ == nullptr) return;
  // The search phrases' own step: no step between the two changes the breakdown's phrase.
  f.step_phrase.assign(f.phrase);
  FixedText<10> index;
  f.step_failure = phrases_->CataloguePhrase(nullptr, f.step_phrase, &index, &f.phrase_step);
  if (f.phrase_step) f.step_keys_index.assign(index.view());
}

Status TfrmFiles::AddLine(TMyInfo& line) {
  if (!line.Files.prepared) Analyse(line, *ctx_.state);
  const TMyInfo::FileAnalysis& in = line.Files;
  // The visit's referrer and traffic source of a paid-source parameter.
  for (const auto& source : in.paid_sources) {
    if (referer_ != nullptr) referer_->SetPaidSource(line, source.view());
    if (search_en_ != nullptr) search_en_->SetPayType(line, "Paid");
  }
  // Catalogued before: the indexes are in the line, the breakdown's phrase came with it.
  if (in.catalogued) return in.failure;
  if (apart_) return Status::Invalid("a line reached the file catalogue before its node was made");
  return AddNode(line, ctx_.stats, ctx_.state->search_phrase);
}

Status TfrmFiles::AddNode(TMyInfo& line, xbase::Database* db, std::string& phrase) {
  const TMyInfo::FileAnalysis& in = line.Files;
  const std::string_view url = line.URL;
  const std::string_view file_name = url.substr(in.name_at, in.name_size);
  // The node: the file name and the page parameters.
  KeyBuilder kb;
  kb.Add(ascii::TrimRight(file_name), kNameWidth);
  for (const auto& p : in.params) kb.Add(ascii::TrimRight(p.view()), kParamWidth);
  Node* n = nodes_.Find(kb.view());
  if (n == nullptr) {
    Node fresh{};
    ORV_RETURN_IF_ERROR(NewNode(file_name, db, fresh));
    n = &nodes_.FindOrInsert(kb.view());
    *n = fresh;
  }
  // 6. The file index into the line.
  line.MyIndex.assign(n->index.view());
  // 8. The search phrase catalogued.
  if (phrases_ != nullptr) {
    line.KeysIndex.assign(phrases_->LookupPhraseIndex(line.KeysIndex.view(), phrase));
    FixedText<10> index;
    bool found = false;
    ORV_RETURN_IF_ERROR(phrases_->CataloguePhrase(db, phrase, &index, &found));
    if (found) line.KeysIndex.assign(index.view());
  }
  // 9. The values the last line of a node decides.
  texts_.Set(n->file_type, in.file_type.view(), 10);
  texts_.Set(n->main_dir, in.main_dir, 25);
  const std::string_view domain = CutText(url.substr(in.domain_at, in.domain_size), kDomainWidth);
  if (!domain.empty() && KeyParts::At(KeyTable<Node>::KeyOf(*n), 0).starts_with(domain)) {
    n->domain = PooledText();
    n->domain_in_name = static_cast<std::uint8_t>(domain.size());
  } else {
    texts_.Set(n->domain, domain, kDomainWidth);
    n->domain_in_name = 0;
  }
  return Status::Ok();
}

std::string_view TfrmFiles::DomainOf(const Node& n, std::string_view name) noexcept {
  return n.domain_in_name != 0 ? name.substr(0, n.domain_in_name) : n.domain.view();
}

Status TfrmFiles::FlushToTable() {
  FlushSpec spec;
  spec.table = def_.table;
  spec.tag = def_.tag;
  spec.on_append = {"MYINDEX", "FILETYPE"};
  spec.always = {"CATEGORYIN", "ACCEPTABLE", "MAINDIR", "DOMAINNAME", "PARAM1",
                 "PARAM2",     "PARAM3",     "PARAM4",  "PARAM5"};
  auto writer = FlushWriter::Prepare(*ctx_.stats, spec);
  if (!writer.ok()) return writer.status();
  for (const auto* e : nodes_.SortedEntries()) {
    const Node& n = e->rec;
    KeyParts parts(e->key());
    std::string_view name, p;
    parts.Next(&name);
    const FlushValue keys[] = {FlushValue::Text(ascii::Trim(name))};
    const FlushValue on_append[] = {FlushValue::Text(n.index.view()),
                                    FlushValue::Text(n.file_type.view())};
    FlushValue always[9] = {FlushValue::Int(n.category), FlushValue::Int(n.acceptable ? 1 : 0),
                            FlushValue::Text(n.main_dir.view()),
                            FlushValue::Text(DomainOf(n, name))};
    for (int i = 0; i < 5; ++i)
      always[4 + i] = FlushValue::Text(parts.Next(&p) ? p : std::string_view());
    ORV_RETURN_IF_ERROR(writer->Write(keys, {}, on_append, always));
  }
  ClearTree();
  return Status::Ok();
}

void TfrmFiles::ClearTree() {
  nodes_.Clear();
  texts_.Clear();  // no node holds its texts any more
  next_.Reset();
  stored_.Reset();
}

}  // namespace orv::agg
