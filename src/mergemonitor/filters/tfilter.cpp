/*
 * Parses a stored filter value into patterns and tests values against them. ReadFilterValue strips
 * the stars and records them as flags, and Matches picks its kind of comparison from those flags
 * alone.
 */
#include "mergemonitor/filters/tfilter.h"

#include "base/ascii.h"

namespace orv::merge {

FilterList ReadFilterValue(std::string_view value) {
  FilterList out;
  const std::string_view trimmed = ascii::Trim(value);
  if (trimmed.empty()) return out;
  // One pass that turns each pair of blanks into one blank; then blanks and line ends split.
  std::string text;
  text.reserve(trimmed.size());
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    // Three blanks become two here. The empty piece this leaves between them is skipped below.
    if (trimmed[i] == ' ' && i + 1 < trimmed.size() && trimmed[i + 1] == ' ') {
      text.push_back(' ');
      ++i;
      continue;
    }
    text.push_back(ascii::ToLower(trimmed[i]));
  }
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of(" \r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    TFilter f;
    if (line == "*") {
      f.LeadStar = '*';
      f.TrailStar = '*';
      out.push_back(std::move(f));
      continue;
    }
    // Only one star is taken from each end, and any other star stays literal text: "/a*b" matches
    // just the value "/a*b".
    if (line.front() == '*') {
      f.LeadStar = '*';
      line.remove_prefix(1);
    }
    if (!line.empty() && line.back() == '*') {
      f.TrailStar = '*';
      line.remove_suffix(1);
    }
    f.Text.assign(line);
    out.push_back(std::move(f));
  }
  return out;
}

bool Matches(const TFilter& filter, std::string_view value) noexcept {
  const bool lead = filter.LeadStar == '*';
  const bool trail = filter.TrailStar == '*';
  // "*" and "**" both end up here, and they match an empty value too.
  if ((lead || trail) && filter.Text.empty()) return true;
  // Tested before the trailing star, so "*.gif" also matches "/a.gif?x=1".
  if (lead) return value.find(filter.Text) != std::string_view::npos;
  if (trail) return value.substr(0, filter.Text.size()) == filter.Text;
  return value == filter.Text;
}

bool MatchesAny(std::string_view value, const FilterList& list) noexcept {
  for (const TFilter& f : list)
    if (Matches(f, value)) return true;
  return false;
}

}  // namespace orv::merge
