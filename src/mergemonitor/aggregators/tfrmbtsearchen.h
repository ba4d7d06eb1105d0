#pragma once
// TfrmBTSearchEn: the known search engines in memory, looked up by their identifying text, and
// GetSearchEngineName, which names the engine of a host or engine text.
//
// A look-up first tries the text as a whole (trimmed, lower case, at most 50 characters) against
// the engines' identifying texts; when none is equal, the first engine (in table order) whose
// identifying text starts the host of the text or one of its labels is taken, so a referrer base
// such as "http://www.google.com" finds the engine identified by "google." (and "myinfo.com" does
// not find "info.com"). When one identifying text is given twice, the first row wins.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mergemonitor/aggregators/run_context.h"

namespace orv::agg {

struct SearchEngineInfo {
  std::string engine;
  std::string indicator[3];
  std::string image_name;
  std::string country;
  std::string engine_type;
};

class TfrmBTSearchEn {
 public:
  // Empties the look-up and adds one engine per row (AddEngine), in row order.
  void LoadFromRows(std::span<const SearchEngineRow> rows);
  // Adds one engine; a key already known is ignored.
  void AddEngine(const SearchEngineRow& row);

  // True and *info filled when the text names a known engine; false and *info emptied otherwise.
  bool FindEngine(std::string_view text, SearchEngineInfo* info) const;

  // The engine name of a host or engine text: the engine whose name equals the text (without
  // case), else the engine found by FindEngine, else "Unknown".
  std::string_view GetSearchEngineName(std::string_view text) const;

  std::size_t size() const noexcept { return engines_.size(); }

 private:
  const SearchEngineInfo* Find(std::string_view text) const;

  struct Engine {
    std::string key;  // identifying text, trimmed, lower case, 50
    SearchEngineInfo info;
  };
  std::vector<Engine> engines_;  // in row order
  std::unordered_map<std::string, std::size_t> by_key_;
};

}  // namespace orv::agg
