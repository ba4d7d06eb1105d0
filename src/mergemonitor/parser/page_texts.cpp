/*
 * Builds an index over the texts once, then answers each URL from it without changing it. The
 * constructor keeps one-byte texts apart from longer ones, which it files under their first two
 * bytes; FoundIn tries the single characters first, then slides over the URL, where a clear bit
 * dismisses a position before the sorted pair list is searched.
 */
#include "mergemonitor/parser/page_texts.h"

#include <algorithm>

#include "base/ascii.h"

namespace orv::merge {

std::uint16_t PageTexts::PairOf(char first, char second) noexcept {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(first) << 8 |
                                    static_cast<unsigned char>(second));
}

PageTexts::PageTexts(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (text.empty()) continue;
    if (text.size() == 1) {
      single_ += text.front();
      continue;
    }
    const std::uint16_t pair = PairOf(text[0], text[1]);
    by_pair_.emplace_back(pair, long_.size());
    // For "AB" the pair is 0x4142 = 16706, which is word 261, bit 2.
    pair_bits_[pair >> 6] |= std::uint64_t{1} << (pair & 63);
    long_.push_back(text);
  }
  std::sort(by_pair_.begin(), by_pair_.end());
}

bool PageTexts::FoundIn(std::string_view url) const noexcept {
  if (!single_.empty()) {
    for (const char c : url)
      if (single_.find(ascii::ToUpper(c)) != std::string::npos) return true;
  }
  if (long_.empty() || url.size() < 2) return false;
  char first = ascii::ToUpper(url[0]);
  for (std::size_t at = 0; at + 1 < url.size(); ++at) {
    const char second = ascii::ToUpper(url[at + 1]);
    const std::uint16_t pair = PairOf(first, second);
    first = second;
    if ((pair_bits_[pair >> 6] >> (pair & 63) & 1) == 0) continue;
    // Index 0 is the lowest possible, so this lands on the first text of the pair.
    auto it =
        std::lower_bound(by_pair_.begin(), by_pair_.end(), std::make_pair(pair, std::size_t{0}));
    for (; it != by_pair_.end() && it->first == pair; ++it) {
      const std::string& text = long_[it->second];
      // Keeps url[at + k] below inside the URL.
      if (text.size() > url.size() - at) continue;
      std::size_t k = 2;
      while (k < text.size() && ascii::ToUpper(url[at + k]) == text[k]) ++k;
      if (k == text.size()) return true;
    }
  }
  return false;
}

}  // namespace orv::merge
