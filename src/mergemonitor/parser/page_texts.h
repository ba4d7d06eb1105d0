#pragma once
// PageTexts: the test "does one of these upper-case texts occur in the URL, compared in upper
// case" (the profile's keep-query pages) in one pass over the URL: each text is looked for only
// where the URL has its first two characters, instead of searching the whole URL once per text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::merge {

class PageTexts {
 public:
  PageTexts() = default;
  // The texts as given (the profile's are upper case); empty texts never match.
  explicit PageTexts(const std::vector<std::string>& texts);

  bool empty() const noexcept { return long_.empty() && single_.empty(); }

  // True when one of the texts occurs in `url` with the URL's letters upper-cased (ASCII).
  bool FoundIn(std::string_view url) const noexcept;

 private:
  static std::uint16_t PairOf(char first, char second) noexcept;

  std::vector<std::string> long_;                               // two characters or more
  std::vector<std::pair<std::uint16_t, std::size_t>> by_pair_;  // (first two, index), sorted
  std::array<std::uint64_t, 1024> pair_bits_{};                 // the pairs of by_pair_
  std::string single_;                                          // the one-character texts
};

}  // namespace orv::merge
