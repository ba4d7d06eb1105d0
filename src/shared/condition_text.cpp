#include "shared/condition_text.h"

namespace orv::shared {

std::optional<std::string> QuoteXbase(std::string_view value, char preferred) {
  const char other = preferred == '\'' ? '"' : '\'';
  for (char q : {preferred, other}) {
    if (value.find(q) == std::string_view::npos) {
      std::string out;
      out.reserve(value.size() + 2);
      out.push_back(q);
      out.append(value);
      out.push_back(q);
      return out;
    }
  }
  if (value.find(']') == std::string_view::npos) {
    std::string out = "[";
    out.append(value);
    out.push_back(']');
    return out;
  }
  return std::nullopt;
}

std::optional<std::string> LikeTest(std::string_view column, std::string_view value,
                                    bool leading_any, bool trailing_any, char preferred) {
  const bool needs_escape = value.find_first_of("%_") != std::string_view::npos;
  std::string pattern;
  pattern.reserve(value.size() + 4);
  if (leading_any) pattern.push_back('%');
  for (char c : value) {
    if (needs_escape && (c == '%' || c == '_' || c == '\\')) pattern.push_back('\\');
    pattern.push_back(c);
  }
  if (trailing_any) pattern.push_back('%');
  std::optional<std::string> quoted = QuoteXbase(pattern, preferred);
  if (!quoted) return std::nullopt;
  std::string out(column);
  out += " like ";
  out += *quoted;
  if (needs_escape) {
    out += " escape ";
    out += preferred == '\'' ? "'\\'" : "\"\\\"";
  }
  return out;
}

bool FitsQuotedList(std::string_view value) { return value.find('"') == std::string_view::npos; }

}  // namespace orv::shared
