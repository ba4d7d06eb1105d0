#include "mergemonitor/aggregators/tfrmsearchphrases.h"

#include <cstring>

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

TfrmSearchPhrases::TfrmSearchPhrases(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode), next_(def.table, "KEYSINDEX") {}

std::unique_ptr<Aggregator> TfrmSearchPhrases::Create(const AggregatorDef& def,
                                                      const RunContext& ctx) {
  return std::make_unique<TfrmSearchPhrases>(def, ctx);
}

void TfrmSearchPhrases::Normalise(std::string_view phrase, std::string* out) {
  const std::string_view t = ascii::Trim(phrase);
  // One pass: a pair of blanks becomes one blank (a run of three keeps two), quotes go; the
  // pairs are those of the phrase as given, quotes included.
  out->resize(t.size());
  char* const o = out->data();
  std::size_t n = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == ' ' && i + 1 < t.size() && t[i + 1] == ' ') {
      o[n++] = ' ';
      ++i;
      continue;
    }
    if (c != '"') o[n++] = c;
  }
  const std::string_view trimmed = ascii::Trim(std::string_view(o, n));
  const std::size_t lead = static_cast<std::size_t>(trimmed.data() - o);
  if (lead != 0) std::memmove(o, o + lead, trimmed.size());
  out->resize(trimmed.size());
}

Status TfrmSearchPhrases::Prepare() {
  if (!seeker_) {
    auto s = TagSeeker::Prepare(*ctx_.stats, def_.table, def_.tag, {"KEYSINDEX"});
    if (!s.ok()) return s.status();
    seeker_.emplace(std::move(*s));
  }
  if (!append_) {
    FlushSpec spec;
    spec.table = def_.table;
    spec.tag = def_.tag;
    spec.on_append = {"KEYSINDEX"};
    auto w = FlushWriter::Prepare(*ctx_.stats, spec);
    if (!w.ok()) return w.status();
    append_.emplace(std::move(*w));
  }
  if (!checked_empty_) {
    checked_empty_ = true;
    QueryRow row;
    auto any = QueryFirstRow(*ctx_.stats, "SELECT 1 FROM \"srcphrases\" LIMIT 1", {}, &row);
    if (!any.ok()) return any.status();
    if (!*any) ORV_RETURN_IF_ERROR(AddEmptyPhrase());
  }
  return Status::Ok();
}

Status TfrmSearchPhrases::AddEmptyPhrase() {
  const FlushValue keys[] = {FlushValue::Text({})};
  const FlushValue on_append[] = {FlushValue::Text(merge::kKeysIndexStart)};
  return append_->Append(keys, {}, on_append, {});
}

Status TfrmSearchPhrases::Take(Call call, TMyInfo& line) {
  if (call == Call::kAddLine) return AddLine(line);
  return Status::Ok();
}

Status TfrmSearchPhrases::AddLine(TMyInfo& line) {
  ORV_RETURN_IF_ERROR(Prepare());
  std::string& phrase = ctx_.state->search_phrase;
  if (phrase.empty()) return Status::Ok();
  Normalise(phrase, &scratch_);
  phrase = scratch_;
  phrase.append("  ");
  const std::string_view key_text = CutAt(scratch_, kPhraseWidth);
  KeyBuilder kb;
  kb.Add(key_text, kPhraseWidth);
  Node* n = nodes_.Find(kb.view());
  if (n == nullptr) {
    const std::string_view keys[] = {key_text};
    QueryRow row;
    auto found = seeker_->Seek(keys, &row);
    if (!found.ok()) return found.status();
    std::string index;
    if (*found) {
      index = row.texts[1];
    } else {
      auto next = next_.Take(*ctx_.stats);
      if (!next.ok()) return next.status();
      index = std::to_string(*next);
      const FlushValue key_values[] = {FlushValue::Text(key_text)};
      const FlushValue on_append[] = {FlushValue::Text(index)};
      ORV_RETURN_IF_ERROR(append_->Append(key_values, {}, on_append, {}));
    }
    n = &nodes_.FindOrInsert(kb.view());
    n->index.Set(index);
  }
  line.KeysIndex.assign(n->index.view());
  return Status::Ok();
}

std::string_view TfrmSearchPhrases::LookupPhraseIndex(std::string_view fallback,
                                                      std::string_view phrase) const {
  KeyBuilder kb;
  kb.Add(ascii::Trim(phrase), kPhraseWidth);
  const Node* n = nodes_.Find(kb.view());
  return n != nullptr ? n->index.view() : fallback;
}

Status TfrmSearchPhrases::FlushToTable() {
  ClearTree();
  return Status::Ok();
}

void TfrmSearchPhrases::ClearTree() {
  nodes_.Clear();
  next_.Reset();
  seeker_.reset();
  append_.reset();
  checked_empty_ = false;
}

}  // namespace orv::agg
