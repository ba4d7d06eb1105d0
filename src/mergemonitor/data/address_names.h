#pragma once
// Client address resolution at the end of a profile's merge: every client the IP statistics left
// unresolved gets the name of the range of the second IP range table (IPMasternew of Datamain)
// that holds its address. The names are stored enciphered with RC4 under the stored-value key
// (the same setting as the other stored secrets; its default is the built-in key).
//
// The ranges are read once into memory and searched by number (a start kept as text is compared
// as its number). A range whose end is set and lies before the address does not hold it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "shared/stored_value.h"

namespace orv::xbase {
class Database;
}

namespace orv::merge {

struct NameRange {
  std::int64_t start = 0;
  std::int64_t end = 0;         // 0: not set
  std::string enciphered_name;  // IPEncrypt, up to 50 bytes
};

// The 50 bytes of a deciphered IPEncrypt value (zero bytes included).
std::string DecipherName(std::string_view text, const shared::StoredValueKey& key);
// The text up to the first character, from the second on, outside " " .. "z".
std::string CutName(std::string_view text);

class AddressNames {
 public:
  AddressNames(std::vector<NameRange> ranges, shared::StoredValueKey key);

  // IntIPStart, IntIPEnd and IPEncrypt of IPMasternew (deleted records left out). Io on a read
  // failure; no ranges when the table is not in the database's catalogue.
  static Result<std::vector<NameRange>> LoadRanges(xbase::Database& datamain);

  // The name of the range that holds the address; the address itself when none does, when the
  // name is empty, or when the address is longer than 15 characters. The last address looked up
  // is cached.
  std::string LookupAddressName(std::string_view address);
  // Range searches made (a cached answer makes none).
  int searches() const noexcept { return searches_; }

  // Gives every unresolved client of IPMain (Resolved false and IPResolved blank or the address
  // itself) its name and marks it resolved, in one transaction of `stats`. Nothing happens when
  // the range table holds at most 9 ranges. Returns the number of clients written; on failure
  // nothing is written.
  Result<int> ResolveAddresses(xbase::Database& stats);

 private:
  std::vector<NameRange> ranges_;  // by start
  shared::StoredValueKey key_;
  std::string last_address_;
  std::string last_result_;
  bool has_last_ = false;
  int searches_ = 0;
};

}  // namespace orv::merge
