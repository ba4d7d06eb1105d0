#pragma once
// One filter pattern of a profile, a watch or the global exclusion list, and the matching rule.
//
// A filter value is a blank-separated list of patterns. Each pattern may begin and/or end with
// "*": a trailing "*" matches values that begin with the text, a leading "*" (with or without a
// trailing one) values that contain it, none values equal to it, and "*" alone every value.
// Patterns are lower-cased when read; the comparison itself is exact, so callers lower-case the
// values they test.

#include <string>
#include <string_view>
#include <vector>

namespace orv::merge {

struct TFilter {
  char LeadStar = ' ';   // '*' when the pattern began with "*"
  std::string Text;      // the pattern without its leading and trailing "*"
  char TrailStar = ' ';  // '*' when the pattern ended with "*"
};

using FilterList = std::vector<TFilter>;

// The patterns of one filter value: trimmed; each pair of blanks made one blank (one pass); split
// at blanks and line breaks; lower-cased. An empty value gives no entries.
FilterList ReadFilterValue(std::string_view value);

// True when `value` matches the pattern.
bool Matches(const TFilter& filter, std::string_view value) noexcept;

// True when the list has entries and one of them matches `value` (the first match decides).
bool MatchesAny(std::string_view value, const FilterList& list) noexcept;

}  // namespace orv::merge
