/*
 * Keeps the search engines in a vector in row order, with a map from identifying text to vector
 * position. Find does the matching for both public look-ups: an exact hit through the map, then a
 * scan of the engines against the host. KeyOf normalises stored and looked-up texts alike, which
 * is what makes them comparable.
 */
#include "mergemonitor/aggregators/tfrmbtsearchen.h"

#include "base/ascii.h"

namespace orv::agg {

namespace {
std::string KeyOf(std::string_view text) {
  std::string key = ascii::Lower(ascii::Trim(text));
  if (key.size() > 50) key.resize(50);
  return key;
}
}  // namespace

void TfrmBTSearchEn::LoadFromRows(std::span<const SearchEngineRow> rows) {
  engines_.clear();
  by_key_.clear();
  for (const SearchEngineRow& r : rows) AddEngine(r);
}

void TfrmBTSearchEn::AddEngine(const SearchEngineRow& row) {
  std::string key = KeyOf(row.id);
  // An empty key must stay out: it would be found at position 0 of every host and match
  // everything.
  if (key.empty() || by_key_.count(key) != 0) return;
  Engine e;
  e.key = key;
  e.info.engine = std::string(ascii::Trim(row.engine)).substr(0, 20);
  for (int i = 0; i < 3; ++i)
    e.info.indicator[i] = std::string(ascii::Trim(row.indicator[i])).substr(0, 15);
  e.info.image_name = std::string(ascii::Trim(row.image_name)).substr(0, 20);
  e.info.country = std::string(ascii::Trim(row.country)).substr(0, 5);
  e.info.engine_type = std::string(ascii::Trim(row.engine_type)).substr(0, 20);
  // The map stores a position, not a pointer, because the vector moves its elements as it grows.
  // The size before the push is the new engine's position.
  by_key_.emplace(std::move(key), engines_.size());
  engines_.push_back(std::move(e));
}

// The result points into engines_ and is valid only until engines are added or reloaded.
const SearchEngineInfo* TfrmBTSearchEn::Find(std::string_view text) const {
  const std::string key = KeyOf(text);
  if (key.empty()) return nullptr;
  if (const auto it = by_key_.find(key); it != by_key_.end()) return &engines_[it->second].info;
  // The host of the text: after its scheme, up to the first "/".
  std::string_view host(key);
  if (const std::size_t scheme = host.find("://"); scheme != std::string_view::npos)
    host.remove_prefix(scheme + 3);
  // The host holds no "/", so an identifying text containing one can match only as a whole text,
  // above.
  if (const std::size_t slash = host.find('/'); slash != std::string_view::npos)
    host = host.substr(0, slash);
  // An identifying text must start the host or one of its labels ("google." in
  // "www.google.com", not "info.com" in "myinfo.com").
  for (const Engine& e : engines_) {
    for (std::size_t pos = host.find(e.key); pos != std::string_view::npos;
         pos = host.find(e.key, pos + 1)) {
      if (pos == 0 || host[pos - 1] == '.') return &e.info;
    }
  }
  return nullptr;
}

bool TfrmBTSearchEn::FindEngine(std::string_view text, SearchEngineInfo* info) const {
  const SearchEngineInfo* found = Find(text);
  if (found == nullptr) {
    *info = SearchEngineInfo{};
    return false;
  }
  *info = *found;
  return true;
}

std::string_view TfrmBTSearchEn::GetSearchEngineName(std::string_view text) const {
  const std::string_view t = ascii::Trim(text);
  // Names are compared before identifying texts, so a text equal to an engine's name wins over any
  // host match. The returned view points into engines_ or at a literal.
  for (const Engine& e : engines_)
    if (ascii::EqualsIgnoreCase(e.info.engine, t)) return e.info.engine;
  const SearchEngineInfo* found = Find(t);
  return found != nullptr ? std::string_view(found->engine) : std::string_view("Unknown");
}

}  // namespace orv::agg
