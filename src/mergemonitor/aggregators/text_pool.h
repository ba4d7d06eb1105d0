#pragma once
// TextPool: texts held once. The records of an aggregator that carry a text of few distinct
// values (a search engine's name, a country code, a referrer type, a file type, a directory) keep
// each value once in the aggregator's pool and hold only a PooledText, the address of the kept
// text: eight bytes where a FixedText holds its whole width in every record. A log of a million
// distinct referrers or files then holds their handful of types and countries once.
//
// A kept text is cut at the field's width as FixedText cuts it (never inside a UTF-8 sequence)
// and compared byte for byte: "Google" and "google" are two texts, as two FixedText values are.
// Kept texts stay where they are until Clear(); a PooledText is trivially copyable and its zero
// value is the empty text, so records holding one can live in a key table.
//
// Not thread-safe: a pool belongs to one aggregator, and is written on the thread that counts
// that aggregator's lines; readers on other threads (the save) read after the lines were handed
// over.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/key_table.h"

namespace orv::agg {

class PooledText {
 public:
  std::string_view view() const noexcept {
    if (text_ == nullptr) return {};
    return std::string_view(text_ + 1, static_cast<unsigned char>(text_[0]));
  }
  bool empty() const noexcept { return text_ == nullptr; }

 private:
  friend class TextPool;
  const char* text_ = nullptr;  // a length byte, then the text's bytes (nullptr: empty)
};

class TextPool {
 public:
  TextPool() = default;
  TextPool(const TextPool&) = delete;
  TextPool& operator=(const TextPool&) = delete;

  // Sets `t` to `s` cut at `width` (at most 255) bytes.
  void Set(PooledText& t, std::string_view s, std::size_t width) {
    s = CutText(s, width < 255 ? width : 255);
    if (SameText(t.view(), s)) return;
    t.text_ = s.empty() ? nullptr : Keep(s);
  }

  // Drops every kept text (every PooledText set from the pool reads garbage after it).
  void Clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    texts_.Clear();
    size_ = 0;
    last_ = nullptr;
  }

  std::size_t size() const noexcept { return size_; }

 private:
  static std::uint64_t HashOf(std::string_view s) noexcept {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return h ^ (h >> 29);
  }
  static std::string_view ViewOf(const char* text) noexcept {
    return std::string_view(text + 1, static_cast<unsigned char>(text[0]));
  }

  // The kept copy of `s` (non-empty, at most 255 bytes), made when it is new.
  const char* Keep(std::string_view s) {
    if (last_ != nullptr && SameText(ViewOf(last_), s)) return last_;
    if (slots_.empty()) slots_.assign(16, nullptr);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = HashOf(s) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == nullptr) {
        char* text = static_cast<char*>(texts_.Allocate(s.size() + 1, 1));
        text[0] = static_cast<char>(s.size());
        std::memcpy(text + 1, s.data(), s.size());
        slots_[i] = text;
        if (++size_ * 2 > slots_.size()) Grow();
        last_ = text;
        return text;
      }
      if (SameText(ViewOf(slots_[i]), s)) {
        last_ = slots_[i];
        return slots_[i];
      }
    }
  }

  void Grow() {
    std::vector<const char*> old = std::move(slots_);
    slots_.assign(old.size() * 2, nullptr);
    const std::size_t mask = slots_.size() - 1;
    for (const char* text : old) {
      if (text == nullptr) continue;
      std::size_t i = HashOf(ViewOf(text)) & mask;
      while (slots_[i] != nullptr) i = (i + 1) & mask;
      slots_[i] = text;
    }
  }

  std::vector<const char*> slots_;
  std::size_t size_ = 0;
  const char* last_ = nullptr;  // the text kept or found last: values come in runs
  Arena texts_;
};

}  // namespace orv::agg
