/*
 * Answers which name, country and region an address belongs to, from lists held in memory.
 * FromDatamain reads both range tables, the constructor sorts them by start, and the two number
 * lookups then binary search them. Regions come from a lookup function when one is set, otherwise
 * from a map keyed by upper-case code. The number lookups do not touch their status argument: a
 * miss shows in the return value.
 */
#include "mergemonitor/aggregators/client_directory.h"

#include <algorithm>

#include "base/ascii.h"
#include "platform/sqlite/statement.h"
#include "platform/xbase/database.h"
#include "shared/tmdm.h"

namespace orv::agg {

namespace {

// Returns an owned, trimmed copy, so a range can outlive the statement it was read from.
std::string ColumnText(const sqlite::Statement& st, int col) {
  return std::string(ascii::Trim(st.Text(col)));
}

// Runs `sql` over every row; `row` reads one.
template <typename F>
Status ForEachRow(xbase::Database& db, const std::string& sql, F row) {
  auto st = db.Query(sql);
  if (!st.ok()) return st.status();
  while (true) {
    // Two results in one: a failed step is an error, while a good step holding false is the normal
    // end of the rows.
    const Result<bool> more = st->Step();
    if (!more.ok()) return Status::Io("reading address ranges: " + more.status().message());
    if (!*more) break;
    row(*st);
  }
  return Status::Ok();
}

}  // namespace

RangeClientDirectory::RangeClientDirectory(std::vector<MasterRange> masters,
                                           std::vector<CountryRange> countries,
                                           std::unordered_map<std::string, std::string> regions)
    : masters_(std::move(masters)), countries_(std::move(countries)) {
  // The lookups need ascending starts. The sort is stable, so ranges with equal starts keep their
  // read order and the last one read is the one found.
  std::stable_sort(masters_.begin(), masters_.end(),
                   [](const MasterRange& a, const MasterRange& b) { return a.start < b.start; });
  std::stable_sort(countries_.begin(), countries_.end(),
                   [](const CountryRange& a, const CountryRange& b) { return a.start < b.start; });
  // Codes are trimmed and upper-cased here and again in RegionOf, so " de" and "DE" meet in one
  // key.
  for (auto& [code, region] : regions) regions_[ascii::Upper(ascii::Trim(code))] = region;
}

// Delegates for the sorting. The empty map is spelled out with its type because a bare {} would
// fit both constructors.
RangeClientDirectory::RangeClientDirectory(std::vector<MasterRange> masters,
                                           std::vector<CountryRange> countries,
                                           RegionLookup region_of)
    : RangeClientDirectory(std::move(masters), std::move(countries),
                           std::unordered_map<std::string, std::string>{}) {
  region_of_ = std::move(region_of);
}

Result<std::unique_ptr<RangeClientDirectory>> RangeClientDirectory::FromDatamain(
    xbase::Database& datamain, const shared::TMDM& lookups) {
  auto masters = LoadMasters(datamain);
  if (!masters.ok()) return masters.status();
  auto countries = LoadCountries(datamain);
  if (!countries.ok()) return countries.status();
  const shared::TMDM* tmdm = &lookups;
  return std::make_unique<RangeClientDirectory>(
      std::move(*masters), std::move(*countries),
      [tmdm](std::string_view code) { return std::string(tmdm->RegionOf(code)); });
}

Result<std::vector<MasterRange>> RangeClientDirectory::LoadMasters(xbase::Database& datamain) {
  std::vector<MasterRange> out;
  if (!datamain.Find("IPMaster").ok()) return out;
  ORV_RETURN_IF_ERROR(datamain.EnsureTable("IPMaster"));
  ORV_RETURN_IF_ERROR(ForEachRow(
      datamain,
      "SELECT \"INTIPSTART\", \"INTIPEND\", \"IPRESOLVED\", \"COUNTRYCOD\" FROM \"IPMaster\" "
      "WHERE \"_DELETED\" = 0",
      [&](const sqlite::Statement& st) {
        // The values fill MasterRange by position, so the SELECT list must keep the order of its
        // fields.
        out.push_back({st.Number(0), st.Number(1), ColumnText(st, 2), ColumnText(st, 3)});
      }));
  return out;
}

Result<std::vector<CountryRange>> RangeClientDirectory::LoadCountries(xbase::Database& datamain) {
  std::vector<CountryRange> out;
  if (!datamain.Find("IPCountry").ok()) return out;
  ORV_RETURN_IF_ERROR(datamain.EnsureTable("IPCountry"));
  ORV_RETURN_IF_ERROR(ForEachRow(
      datamain,
      "SELECT \"IPSTART\", \"COUNTRYCOD\", \"IPEND\" FROM \"IPCountry\" WHERE \"_DELETED\" = 0",
      [&](const sqlite::Statement& st) {
        // The country code comes before the end here, in the SELECT as in CountryRange.
        out.push_back({st.Number(0), ColumnText(st, 1), st.Number(2)});
      }));
  return out;
}

bool RangeClientDirectory::FindMaster(std::int64_t n, MasterHit* hit, Status* status) {
  (void)status;
  // The last range that starts at or before the number; it must also end at or after it.
  auto it = std::upper_bound(masters_.begin(), masters_.end(), n,
                             [](std::int64_t v, const MasterRange& r) { return v < r.start; });
  // No range starts at or below the number, or the list is empty.
  if (it == masters_.begin()) return false;
  --it;
  // With ranges 100..199 and 300..399, 250 steps back to the first, whose end 199 is too low, so
  // it is a miss. A miss leaves hit unchanged.
  if (it->start > n || it->end < n) return false;
  hit->resolved_name = it->resolved_name;
  hit->country_code = it->country_code;
  return true;
}

std::string RangeClientDirectory::CountryOfNumber(std::int64_t n, Status* status) {
  (void)status;
  auto it = std::upper_bound(countries_.begin(), countries_.end(), n,
                             [](std::int64_t v, const CountryRange& r) { return v < r.start; });
  if (it == countries_.begin()) return {};
  --it;
  // An address between two ranges is in neither (a range list leaves the unallocated out).
  if (it->end != 0 && it->end < n) return {};
  // An end of 0 passes the test above: with starts 100 (end 0) and 300, 299 still belongs to the
  // first. The code goes out in lower case, which the map in RegionOf accepts because it folds
  // case itself.
  return ascii::Lower(it->country_code);
}

std::string RangeClientDirectory::RegionOf(std::string_view country_code) {
  if (region_of_) {
    // The function gets the code trimmed but in the caller's case, unlike the map below, which is
    // searched in upper case.
    std::string region = region_of_(ascii::Trim(country_code));
    return region.empty() ? std::string("Unknown") : region;
  }
  auto it = regions_.find(ascii::Upper(ascii::Trim(country_code)));
  if (it == regions_.end() || it->second.empty()) return "Unknown";
  return it->second;
}

}  // namespace orv::agg
