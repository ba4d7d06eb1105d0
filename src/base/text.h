#pragma once
// Small text helpers over std::string_view that every component shares: finding, cutting and
// padding. ASCII only and locale-free, like ascii.h; none allocates except the ones that return
// std::string.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace orv::text {

inline bool Contains(std::string_view s, std::string_view needle) noexcept {
  return s.find(needle) != std::string_view::npos;
}
inline bool ContainsNoCase(std::string_view s, std::string_view needle) noexcept {
  return ascii::FindIgnoreCase(s, needle) != std::string_view::npos;
}
inline bool StartsWith(std::string_view s, std::string_view prefix) noexcept {
  return s.substr(0, prefix.size()) == prefix;
}
// The text before the first occurrence of needle (all of s when it does not occur).
inline std::string_view CutBefore(std::string_view s, std::string_view needle) noexcept {
  const std::size_t at = s.find(needle);
  return at == std::string_view::npos ? s : s.substr(0, at);
}
// The text after the first occurrence of needle (empty when it does not occur).
inline std::string_view After(std::string_view s, std::string_view needle) noexcept {
  const std::size_t at = s.find(needle);
  return at == std::string_view::npos ? std::string_view() : s.substr(at + needle.size());
}
// `s` cut at `n` characters.
constexpr std::string_view CutAt(std::string_view s, std::size_t n) noexcept {
  return s.size() > n ? s.substr(0, n) : s;
}
// `s` padded with blanks on the right to `n` characters (a longer text is kept whole).
inline std::string PadRightBlanks(std::string_view s, std::size_t n) {
  std::string out(s);
  if (out.size() < n) out.append(n - out.size(), ' ');
  return out;
}
// A copy of the text without its leading and trailing white space.
inline std::string Trimmed(std::string_view s) { return std::string(ascii::Trim(s)); }

}  // namespace orv::text
