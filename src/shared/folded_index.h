#pragma once
// A hash index from a text key, compared without ASCII case, to a record number. Look-ups take a
// string_view and neither fold into a new string nor allocate; the hash folds as it goes.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/ascii.h"

namespace orv::shared {

struct FoldedHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the folded bytes
    for (char c : s) {
      h ^= static_cast<unsigned char>(ascii::ToLower(c));
      h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
  }
};

struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    return ascii::EqualsIgnoreCase(a, b);
  }
};

class FoldedIndex {
 public:
  void Clear() { map_.clear(); }
  // Keeps the first record given for a key.
  void Add(std::string_view key, std::size_t record) { map_.try_emplace(std::string(key), record); }
  // The record of the key, or -1.
  std::int64_t Find(std::string_view key) const noexcept {
    auto it = map_.find(key);
    return it == map_.end() ? -1 : static_cast<std::int64_t>(it->second);
  }
  std::size_t size() const { return map_.size(); }

 private:
  std::unordered_map<std::string, std::size_t, FoldedHash, FoldedEqual> map_;
};

}  // namespace orv::shared
