/*
 * Answers by exact lookup in a fixed list whether a report name belongs to the country, referer
 * page and search group.
 */
#include "reportserver/data/report_names.h"

#include <array>

namespace orv::report {

bool IsCountryRefererStat(std::string_view name) {
  // The array size must equal the number of names: a larger one would leave empty views at the
  // end, and an empty name would then match.
  static constexpr std::array<std::string_view, 24> kNames = {
      "Country",
      "CountryDetail",
      "Referer Page",
      "RefererPageDetail",
      "Search Phrase",
      "Search Engine",
      "Search Engine and Phrase",
      "CountrySum",
      "Referer PageSum",
      "Search PhraseSum",
      "Search EngineSum",
      "Search Engine and PhraseSum",
      "Country Converted",
      "CountryConvertedDetail",
      "Referer Page Converted",
      "RefererPageConvertedDetail",
      "Search Phrase Converted",
      "Search Engine Converted",
      "Search Engine and Phrase Converted",
      "Country ConvertedSum",
      "Referer Page ConvertedSum",
      "Search Phrase ConvertedSum",
      "Search Engine ConvertedSum",
      "Search Engine and Phrase ConvertedSum",
  };
  for (std::string_view n : kNames)
    if (n == name) return true;
  return false;
}

}  // namespace orv::report
