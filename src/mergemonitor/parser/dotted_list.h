#pragma once
// DottedList: a list of file types in the lookup lists' dotted form (".htm.html.asp."), kept
// folded to lower case so that a type is tested with one byte search instead of a case-blind
// compare at every position of the list. The one form of a set of file types: the engine tests
// the page types with Contains, the parser the image, download and known types with HasType.

#include <string.h>  // memmem

#include <array>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace orv::merge {

class DottedList {
 public:
  DottedList() = default;
  // The list as written, only folded to lower case.
  explicit DottedList(std::string_view dots) : folded_(ascii::Lower(dots)) { MarkAfterDots(); }

  // A list of file types read entry by entry: each text between dots trimmed of blanks and
  // control characters, empty entries dropped (". GIF..jpg" is ".gif.jpg.").
  static DottedList OfTypes(std::string_view dots) {
    DottedList list;
    for (std::size_t pos = 0; pos < dots.size();) {
      std::size_t dot = dots.find('.', pos);
      if (dot == std::string_view::npos) dot = dots.size();
      const std::string_view entry = ascii::TrimControls(dots.substr(pos, dot - pos));
      if (!entry.empty()) {
        if (list.folded_.empty()) list.folded_ += '.';
        list.folded_ += ascii::Lower(entry);
        list.folded_ += '.';
      }
      pos = dot + 1;
    }
    list.MarkAfterDots();
    return list;
  }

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

  // True when `type` is a dotted file type (".GIF": a dot and at least one more character, no
  // second dot) equal to one of the entries, without regard to case. Exact on a list made by
  // OfTypes.
  bool HasType(std::string_view type) const noexcept {
    if (type.size() < 2 || type.front() != '.') return false;
    const char first = ascii::ToLower(type[1]);
    if (first == '.' || !after_dot_[static_cast<unsigned char>(first)]) return false;
    // Contains(type) spelled out for a dotted type: the lists are short, a byte loop beats a
    // library search here.
    const std::size_t n = type.size();
    for (std::size_t at = 0; at + n < folded_.size(); ++at) {
      if (folded_[at] != '.' || folded_[at + 1] != first || folded_[at + n] != '.') continue;
      std::size_t i = 2;
      while (i < n && type[i] != '.' && folded_[at + i] == ascii::ToLower(type[i])) ++i;
      if (i == n) return true;
    }
    return false;
  }
  bool empty() const noexcept { return folded_.empty(); }

 private:
  static constexpr std::size_t kMaxType = 62;

  // Which characters follow a dot in the list: most types are turned away on that alone.
  void MarkAfterDots() noexcept {
    for (std::size_t i = 0; i + 1 < folded_.size(); ++i)
      if (folded_[i] == '.') after_dot_[static_cast<unsigned char>(folded_[i + 1])] = true;
  }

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
  std::array<bool, 256> after_dot_{};
};

}  // namespace orv::merge
