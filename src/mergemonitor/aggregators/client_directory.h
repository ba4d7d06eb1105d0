#pragma once
// RangeClientDirectory: the address ranges of Datamain (IPMaster with names and countries,
// IPCountry with countries) and the country list's regions, held in memory for one run.
//
// The ranges are read once (Load) and searched by binary search, so resolving a new client costs
// no table search. Range starts are compared as numbers whatever kind the stored field has (a
// start kept as text is read as its number), so "9" never sorts after "10".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mergemonitor/aggregators/run_context.h"

namespace orv::xbase {
class Database;
}
namespace orv::shared {
class TMDM;
}

namespace orv::agg {

struct MasterRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string resolved_name;
  std::string country_code;
};

struct CountryRange {
  std::int64_t start = 0;
  std::string country_code;
  std::int64_t end = 0;  // the last number of the range; 0: open up to the next range
};

class RangeClientDirectory final : public ClientDirectory {
 public:
  // regions: country code (any case) -> region, from the country list.
  RangeClientDirectory(std::vector<MasterRange> masters, std::vector<CountryRange> countries,
                       std::unordered_map<std::string, std::string> regions);
  // region_of: the region of a country code ("Unknown" when it has none).
  using RegionLookup = std::function<std::string(std::string_view)>;
  RangeClientDirectory(std::vector<MasterRange> masters, std::vector<CountryRange> countries,
                       RegionLookup region_of);

  // The ranges of the Datamain database and the regions of the lookup lists' country list (which
  // must stay alive and loaded while the directory is used). Io when a range table cannot be read.
  static Result<std::unique_ptr<RangeClientDirectory>> FromDatamain(xbase::Database& datamain,
                                                                    const shared::TMDM& lookups);

  // Reads IPMaster (INTIPSTART, INTIPEND, IPRESOLVED, COUNTRYCOD) and IPCountry (IPSTART,
  // COUNTRYCOD, IPEND) of the Datamain database (range numbers: shared::AddressRangeNumber);
  // deleted records are left out. A table that the database's catalogue lacks gives no ranges; Io
  // when reading fails.
  static Result<std::vector<MasterRange>> LoadMasters(xbase::Database& datamain);
  static Result<std::vector<CountryRange>> LoadCountries(xbase::Database& datamain);

  bool FindMaster(std::int64_t address_number, MasterHit* hit, Status* status) override;
  std::string CountryOfNumber(std::int64_t address_number, Status* status) override;
  std::string RegionOf(std::string_view country_code) override;

 private:
  std::vector<MasterRange> masters_;                      // by start
  std::vector<CountryRange> countries_;                   // by start
  std::unordered_map<std::string, std::string> regions_;  // upper-case code -> region
  RegionLookup region_of_;                                // used when set
};

}  // namespace orv::agg
