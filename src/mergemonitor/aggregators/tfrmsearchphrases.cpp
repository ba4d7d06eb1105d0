/*
 * Gives search phrases an index that stays the same for equal normalised phrases. BeforeLines
 * reads the stored state, then AddLine either takes over the result the line brings in Files or
 * calls CataloguePhrase. That looks in the nodes, then in the stored keys, and only then takes a
 * new index and queues a record. FlushToTable appends the queue and clears all state, so
 * BeforeLines has to run again before lines can be handled without a database.
 */
#include "mergemonitor/aggregators/tfrmsearchphrases.h"

#include <cstring>

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

TfrmSearchPhrases::TfrmSearchPhrases(const AggregatorDef& def, const RunContext& ctx)
    : def_(def),
      ctx_(ctx),
      nodes_(ctx.settings->hash_mode),
      next_(def.table, "KEYSINDEX"),
      stored_(def.table, def.tag, "KEYSINDEX") {}

std::unique_ptr<Aggregator> TfrmSearchPhrases::Create(const AggregatorDef& def,
                                                      const RunContext& ctx) {
  return std::make_unique<TfrmSearchPhrases>(def, ctx);
}

void TfrmSearchPhrases::Normalise(std::string_view phrase, std::string* out) {
  // The result is built in *out while the phrase is still being read, so *out must not be the
  // string that the phrase views.
  const std::string_view t = ascii::Trim(phrase);
  // One pass: a pair of blanks becomes one blank (a run of three keeps two), quotes go; the
  // pairs are those of the phrase as given, quotes included.
  out->resize(t.size());
  char* const o = out->data();
  std::size_t n = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    // The test looks at the input, not at what was written: a quote between two blanks keeps them
    // from being a pair, so both stay once the quote is gone.
    if (c == ' ' && i + 1 < t.size() && t[i + 1] == ' ') {
      o[n++] = ' ';
      ++i;
      continue;
    }
    if (c != '"') o[n++] = c;
  }
  // Removing quotes can expose blanks at the ends: a quoted " shoes " comes out of the loop with a
  // blank on each side. The text is then moved to the front, with memmove because the two ranges
  // can overlap.
  const std::string_view trimmed = ascii::Trim(std::string_view(o, n));
  const std::size_t lead = static_cast<std::size_t>(trimmed.data() - o);
  if (lead != 0) std::memmove(o, o + lead, trimmed.size());
  out->resize(trimmed.size());
}

namespace {
constexpr std::string_view kAnyPhrase = "SELECT 1 FROM \"srcphrases\" LIMIT 1";
}  // namespace

void TfrmSearchPhrases::BeforeLines() {
  stored_.Load(*ctx_.stats).IgnoreOnPurpose();  // a failure is the first new phrase's
  next_.Read(*ctx_.stats);
  QueryRow row;
  auto any = QueryFirstRow(*ctx_.stats, std::string(kAnyPhrase), {}, &row);
  // Set even when the query failed, so that the first Prepare returns the kept failure instead of
  // querying again.
  any_stored_known_ = true;
  any_status_ = any.status();
  any_stored_ = any.ok() && *any;
}

Status TfrmSearchPhrases::Prepare(xbase::Database* db) {
  // The check runs once until ClearTree; repeating it would queue the record for no phrase again,
  // as the table stays empty until the flush.
  if (checked_empty_) return Status::Ok();
  checked_empty_ = true;
  if (!any_stored_known_) {
    if (db == nullptr) return Status::Invalid("the stored search phrases were not read");
    QueryRow row;
    auto any = QueryFirstRow(*db, std::string(kAnyPhrase), {}, &row);
    if (!any.ok()) return any.status();
    any_stored_known_ = true;
    any_stored_ = *any;
  }
  ORV_RETURN_IF_ERROR(any_status_);
  if (any_stored_) return Status::Ok();
  // The record for no phrase comes first, and the largest index counts it.
  const std::string_view empty[] = {{}};
  NewRecord& r = new_records_.emplace_back();
  r.index.Set(merge::kKeysIndexStart);
  stored_.Add(empty, r.index.view());
  if (db != nullptr) next_.Read(*db);  // no statement when BeforeLines read it
  // Index 1 is now in use by the record for no phrase, so the numbering has to go on after it.
  next_.AtLeast(1);
  return Status::Ok();
}

Status TfrmSearchPhrases::Take(Call call, TMyInfo& line) {
  // Other calls leave the KeysIndex that the line already carries.
  if (call == Call::kAddLine) return AddLine(line);
  return Status::Ok();
}

Status TfrmSearchPhrases::AddLine(TMyInfo& line) {
  const TMyInfo::FileAnalysis& f = line.Files;
  // The phrase step was done earlier for this line; its failure is reported here, and otherwise
  // its phrase and index are copied without a second look-up.
  if (f.catalogued) {
    if (!f.step_failure.ok()) return f.step_failure;
    if (f.phrase_step) {
      ctx_.state->search_phrase.assign(f.step_phrase);
      line.KeysIndex.assign(f.step_keys_index.view());
    }
    return Status::Ok();
  }
  FixedText<10> index;
  bool found = false;
  ORV_RETURN_IF_ERROR(CataloguePhrase(ctx_.stats, ctx_.state->search_phrase, &index, &found));
  if (found) line.KeysIndex.assign(index.view());
  return Status::Ok();
}

Status TfrmSearchPhrases::CataloguePhrase(xbase::Database* db, std::string& phrase,
                                          FixedText<10>* index_out, bool* found_out) {
  *found_out = false;
  // This comes before the test for an empty phrase, so a line without a phrase can also queue the
  // record for no phrase.
  ORV_RETURN_IF_ERROR(Prepare(db));
  if (phrase.empty()) return Status::Ok();
  Normalise(phrase, &scratch_);
  phrase = scratch_;
  phrase.append("  ");
  // The key is taken from scratch_, without the two blanks just added to the phrase. Phrases that
  // differ only after character 80 share one index.
  const std::string_view key_text = CutAt(scratch_, kPhraseWidth);
  KeyBuilder kb;
  kb.Add(key_text, kPhraseWidth);
  Node* n = nodes_.Find(kb.view());
  if (n == nullptr) {
    const std::string_view keys[] = {key_text};
    StoredKeys::Value index;
    auto found = stored_.Find(db, keys, &index);
    if (!found.ok()) return found.status();
    if (!*found) {
      auto next = next_.Take(*ctx_.stats);  // read before the lines: no statement
      if (!next.ok()) return next.status();
      index.Set(std::to_string(*next));
      // The queue keeps the order of first sight, which the nodes do not record, and holds only
      // phrases that are missing from the table.
      NewRecord& r = new_records_.emplace_back();
      r.phrase.Set(key_text);
      r.index = index;
      stored_.Add(keys, index.view());
    }
    n = &nodes_.FindOrInsert(kb.view());
    n->index = index;
  }
  *index_out = n->index;
  *found_out = true;
  return Status::Ok();
}

std::string_view TfrmSearchPhrases::LookupPhraseIndex(std::string_view fallback,
                                                      std::string_view phrase) const {
  KeyBuilder kb;
  // The phrase is trimmed but not normalised: the two blanks CataloguePhrase leaves at the end do
  // no harm, but a double quote within the compared width leads to the fallback.
  kb.Add(ascii::Trim(phrase), kPhraseWidth);
  const Node* n = nodes_.Find(kb.view());
  return n != nullptr ? n->index.view() : fallback;
}

Status TfrmSearchPhrases::FlushToTable() {
  if (!new_records_.empty()) {
    FlushSpec spec;
    spec.table = def_.table;
    spec.tag = def_.tag;
    spec.on_append = {"KEYSINDEX"};
    auto append = FlushWriter::Prepare(*ctx_.stats, spec);
    if (!append.ok()) return append.status();
    for (const NewRecord& r : new_records_) {
      const FlushValue keys[] = {FlushValue::Text(r.phrase.view())};
      const FlushValue on_append[] = {FlushValue::Text(r.index.view())};
      ORV_RETURN_IF_ERROR(append->Append(keys, {}, on_append, {}));
    }
  }
  // Reached only when every append succeeded; an earlier return leaves the nodes and the queue in
  // place.
  ClearTree();
  return Status::Ok();
}

void TfrmSearchPhrases::ClearTree() {
  nodes_.Clear();
  next_.Reset();
  stored_.Reset();
  any_stored_known_ = false;
  any_status_ = Status::Ok();
  checked_empty_ = false;
  new_records_.clear();
}

}  // namespace orv::agg
