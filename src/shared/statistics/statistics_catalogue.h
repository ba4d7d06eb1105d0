#pragma once
// The statistics tables of a profile (Sites/<profile>/Data/statistics.db): every table of the
// table set TDM4 with its fields and index tags, in place of the template tables that a profile's
// Data folder was given.
//
// The field layouts follow what the aggregators write. Where the layout left a width or kind
// open, statistics_catalogue.cpp says which was chosen, in one place at its top.

#include <span>
#include <string_view>

#include "platform/xbase/catalogue.h"

namespace orv::shared {

// File name of the statistics database in a profile's Data folder.
inline constexpr std::string_view kStatisticsFile = "statistics.db";

// The catalogue of every statistics table (built once, immutable).
const xbase::Catalogue& StatisticsCatalogue();

}  // namespace orv::shared
