/*
 * Joins pieces of query text and their bound values so that the n-th placeholder keeps the n-th
 * value. Appending adds to the end of both lists, while InsertBefore has to work out where the new
 * values belong. It shares one scanner with CountPlaceholders, so both skip quoted literals in the
 * same way.
 */
#include "reportserver/data/sql_fragment.h"

#include "base/ascii.h"

namespace orv::report {

namespace {

// Calls `visit(pos)` for every position outside "..." and '...' literals; stops when it returns
// true and gives that position, or npos.
template <typename Visit>
std::size_t ScanOutsideLiterals(std::string_view text, Visit visit) {
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      // A doubled quote needs no special case: in 'it''s' the second quote closes the literal and
      // the third opens it again at once.
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (visit(i)) return i;
  }
  return std::string_view::npos;
}

}  // namespace

SqlFragment SqlFragment::Param(SqlParam value) {
  SqlFragment f;
  f.AppendParam(std::move(value));
  return f;
}

SqlFragment& SqlFragment::Append(const SqlFragment& other) {
  text_.append(other.text_);
  params_.insert(params_.end(), other.params_.begin(), other.params_.end());
  return *this;
}

SqlFragment& SqlFragment::AppendParam(SqlParam value) {
  text_.push_back('?');
  params_.push_back(std::move(value));
  return *this;
}

bool SqlFragment::InsertBefore(std::string_view marker, const SqlFragment& piece) {
  const std::string_view text(text_);
  const std::size_t at = ScanOutsideLiterals(
      text, [&](std::size_t i) { return ascii::StartsWithIgnoreCase(text.substr(i), marker); });
  // For "a = ? order by b" and the marker "order by", one placeholder lies in front, so the
  // piece's values go in at index 1. The count must be taken before the text is changed, because
  // the view refers to the old text.
  if (at == std::string_view::npos) return false;
  // Values of placeholders in front of the insertion point keep their places.
  const std::size_t params_before = CountPlaceholders(text.substr(0, at));
  text_.insert(at, piece.text_);
  params_.insert(params_.begin() + static_cast<std::ptrdiff_t>(params_before),
                 piece.params_.begin(), piece.params_.end());
  return true;
}

SqlFragment operator+(SqlFragment a, const SqlFragment& b) { return std::move(a.Append(b)); }
SqlFragment operator+(SqlFragment a, std::string_view b) { return std::move(a.Append(b)); }
SqlFragment operator+(SqlFragment a, const char* b) {
  return std::move(a.Append(std::string_view(b)));
}

std::string EscapeLikeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 4);
  for (char c : value) {
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::size_t CountPlaceholders(std::string_view text) {
  std::size_t n = 0;
  ScanOutsideLiterals(text, [&](std::size_t i) {
    if (text[i] == '?') ++n;
    // Returning false keeps the scan going to the end of the text.
    return false;
  });
  return n;
}

}  // namespace orv::report
