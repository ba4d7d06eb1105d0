/*
 * Ranks known names by how few edits separate them from a mistyped one, and words the "no such"
 * answer from the result. NearestNames compares trimmed, lower-case copies but returns the names
 * as they were given. NoSuchName adds the bracketed list when at least one name is near enough.
 */
#include "platform/cli/nearest_names.h"

#include <algorithm>

#include "base/ascii.h"

namespace orv::cli {

namespace {

// Edits that turn `a` into `b`: a character added, dropped or changed, or two neighbours swapped.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // at(i, j) is the cost of turning the first i characters of a into the first j of b. Row and
  // column 0 are pure drops and additions, and must be filled before the loops read them.
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> d((a.size() + 1) * width);
  auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * width + j]; };
  for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + change});
      // Two swapped neighbours cost 1 instead of 2 changes: "pgaes" is one edit from "pages".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
    }
  }
  return at(a.size(), b.size());
}

}  // namespace

std::vector<std::string> NearestNames(std::string_view wanted, std::span<const std::string> names,
                                      std::size_t most) {
  const std::string key = ascii::Lower(ascii::Trim(wanted));
  // An empty key would be found inside every name and make them all near.
  if (key.empty()) return {};
  // Near enough: a third of the longer text may differ, at least one character.
  struct Candidate {
    std::size_t distance;
    std::size_t order;
  };
  std::vector<Candidate> near;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name = ascii::Lower(names[i]);
    std::size_t distance = EditDistance(key, name);
    // "pages" is four edits from "top pages" but contained in it, so it counts as 1; an exact
    // match keeps 0.
    if (name.find(key) != std::string::npos) distance = std::min<std::size_t>(distance, 1);
    // "top pags" against "top pages" may differ by 9 / 3 = 3 characters and differs by 1.
    const std::size_t allowed = std::max<std::size_t>(1, std::max(key.size(), name.size()) / 3);
    if (distance <= allowed) near.push_back({distance, i});
  }
  std::stable_sort(near.begin(), near.end(),
                   [](const Candidate& x, const Candidate& y) { return x.distance < y.distance; });
  std::vector<std::string> result;
  for (const Candidate& c : near) {
    if (result.size() == most) break;
    result.push_back(names[c.order]);
  }
  return result;
}

std::string NoSuchName(std::string_view kind, std::string_view wanted,
                       std::span<const std::string> names) {
  std::string text = "no such " + std::string(kind) + ": " + std::string(wanted);
  const std::vector<std::string> nearest = NearestNames(wanted, names);
  if (!nearest.empty()) {
    text += " (nearest: ";
    for (std::size_t i = 0; i < nearest.size(); ++i) {
      if (i > 0) text += ", ";
      text += nearest[i];
    }
    text += ")";
  }
  return text;
}

}  // namespace orv::cli
