#pragma once
// Sets of report names that the engine and the page writer treat alike.

#include <string_view>

namespace orv::report {

// True for the country, referer page and search statistics (and their Sum, Detail and
// Converted forms).
bool IsCountryRefererStat(std::string_view name);

}  // namespace orv::report
