#pragma once
// The names nearest to a misspelt one, for an answer such as
// "no such report: Top Pags (nearest: Top Pages, Top Paths)".

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv::cli {

// Up to `most` of `names` nearest to `wanted` (edit distance without regard to case; a name that
// begins with or contains `wanted` counts as near), nearest first, ties in the given order. Names
// too far from `wanted` to be what was meant are left out.
std::vector<std::string> NearestNames(std::string_view wanted, std::span<const std::string> names,
                                      std::size_t most = 3);

// "no such <kind>: <wanted>" followed by " (nearest: a, b)" when there are near names.
std::string NoSuchName(std::string_view kind, std::string_view wanted,
                       std::span<const std::string> names);

}  // namespace orv::cli
