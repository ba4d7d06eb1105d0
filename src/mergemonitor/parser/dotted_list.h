#pragma once
// DottedList: a list of file types in the lookup lists' dotted form (".htm.html.asp."), kept
// folded to lower case so that a type is tested with one byte search instead of a case-blind
// compare at every position of the list.

#include <string.h>  // memmem

#include <string>
#include <string_view>

#include "base/ascii.h"

namespace orv::merge {

class DottedList {
 public:
  DottedList() = default;
  explicit DottedList(std::string_view dots) : folded_(ascii::Lower(dots)) {}

  // True when `type` followed by "." occurs in the list, letters compared without case (".htm"
  // is in ".htm.html." and so is "htm"; ".ht" is not): the lists' own form of the test. False for
  // an empty type.
  bool Contains(std::string_view type) const noexcept {
    if (type.empty() || type.size() + 1 > folded_.size()) return false;
    char needle[kMaxType + 1];
    if (type.size() > kMaxType) return ContainsLong(type);
    for (std::size_t i = 0; i < type.size(); ++i) needle[i] = ascii::ToLower(type[i]);
    needle[type.size()] = '.';
    return memmem(folded_.data(), folded_.size(), needle, type.size() + 1) != nullptr;
  }

 private:
  static constexpr std::size_t kMaxType = 62;

  bool ContainsLong(std::string_view type) const noexcept {
    for (std::size_t at = ascii::FindIgnoreCase(folded_, type); at != std::string_view::npos;) {
      const std::size_t end = at + type.size();
      if (end < folded_.size() && folded_[end] == '.') return true;
      const std::size_t next =
          ascii::FindIgnoreCase(std::string_view(folded_).substr(at + 1), type);
      at = next == std::string_view::npos ? next : at + 1 + next;
    }
    return false;
  }

  std::string folded_;
};

}  // namespace orv::merge
