#pragma once
// Reading the filters, watches and conversion pages of a profile from its tables: the sixteen
// filter values of its profile row, the watch rows (sWatch) and the conversion pages
// (Conversion) of its statistics set. LoadFilters of the breakdown engine calls these for every
// log file and hands the values to ProfileFilters, Watches and ConversionPages.

#include <vector>

#include "base/status.h"
#include "mergemonitor/filters/conversion_pages.h"
#include "mergemonitor/filters/profile_filters.h"
#include "mergemonitor/filters/watches.h"
#include "platform/xbase/table.h"

namespace orv::merge {

class TDM4;

// The filter values of the profile row `site` stands on.
ProfileFilterValues ReadProfileFilterValues(const xbase::Table& site);

// The first kMaxWatches rows of sWatch, in table order. Invalid when the set is not open.
Result<std::vector<WatchValues>> ReadWatchRows(TDM4& set);
// Every row of Conversion, in table order. Invalid when the set is not open.
Result<std::vector<ConversionRow>> ReadConversionRows(TDM4& set);

}  // namespace orv::merge
