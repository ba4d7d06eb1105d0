#pragma once
// The address-to-country ranges of an installation (table IPCountry of Datamain): read from a
// range list ("first address,last address,country code" a line, IPv4 or IPv6, as the public
// country range lists are written) and put in place of the table's rows in one transaction.
//
// The table keeps a range as two numbers: an IPv4 address is its 32-bit number; an IPv6 address
// is 2^62 plus its first 62 bits (ranges of countries are allocated in far larger blocks), so both
// kinds sort apart in one 64-bit column.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::xbase {
class Database;
}

namespace orv::shared {

// The range number of a client address (IPv4 dotted or IPv6 text); 0 when it is neither.
std::int64_t AddressRangeNumber(std::string_view address) noexcept;

struct CountryRangeRow {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::string country;  // upper case, as the list writes it
};

// The ranges of one list file. Blank lines and lines beginning "#" are passed over; Invalid names
// the file and the line of anything else that is not a range of two addresses of one kind (the
// first not after the last) and a country code of two letters.
Result<std::vector<CountryRangeRow>> ReadCountryRanges(const std::filesystem::path& file);

// Replaces every row of IPCountry with `ranges`, in one transaction (the old rows stay when
// anything fails). Returns the number of rows written.
Result<std::size_t> ReplaceCountryRanges(xbase::Database& datamain,
                                         const std::vector<CountryRangeRow>& ranges);

}  // namespace orv::shared
