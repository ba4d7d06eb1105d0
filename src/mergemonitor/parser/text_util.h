#pragma once
// Small allocation-free text helpers of the parser (ASCII only, locale-free).

#include <string_view>

#include "base/ascii.h"

namespace orv::merge::text {

// Trims every character up to the blank (control characters included), as the log reader does.
inline std::string_view TrimCtl(std::string_view s) noexcept { return ascii::TrimControls(s); }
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

}  // namespace orv::merge::text
