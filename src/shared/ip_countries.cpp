/*
 * Converts address ranges from a text list into numbers and stores them as the country table.
 * ReadCountryRanges checks the whole list before ReplaceCountryRanges gets any rows, so a
 * malformed line stops the import with the table untouched. List entries and single addresses go
 * through the same ParseAddress, which makes a number from AddressRangeNumber comparable with the
 * stored limits.
 */
#include "shared/ip_countries.h"

#include <arpa/inet.h>

#include <fstream>

#include "base/ascii.h"
#include "platform/xbase/database.h"
#include "platform/xbase/table.h"
#include "shared/datamain_catalogue.h"

namespace orv::shared {

namespace {

// Bit 62 marks IPv6. IPv4 numbers stay below 2^32, so the two kinds share one signed column
// without overlapping.
constexpr std::int64_t kIpv6Base = std::int64_t{1} << 62;

// 1 for IPv4, 2 for IPv6, 0 for neither; *number the range number.
int ParseAddress(std::string_view text, std::int64_t* number) noexcept {
  char buf[64];
  // Leaves room for the terminating zero that inet_pton needs, as a string_view need not have one.
  if (text.empty() || text.size() >= sizeof buf) return 0;
  text.copy(buf, text.size());
  buf[text.size()] = '\0';
  if (text.find(':') == std::string_view::npos) {
    in_addr v4{};
    if (inet_pton(AF_INET, buf, &v4) != 1) return 0;
    *number = static_cast<std::int64_t>(ntohl(v4.s_addr));
    return 1;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, buf, &v6) != 1) return 0;
  std::uint64_t high = 0;
  // Gathers the first eight bytes, highest first. The shift by 2 afterwards keeps bit 62 and the
  // sign bit free, so addresses that agree in their first 62 bits get the same number.
  for (int i = 0; i < 8; ++i) high = (high << 8) | v6.s6_addr[i];
  *number = kIpv6Base | static_cast<std::int64_t>(high >> 2);
  return 2;
}

}  // namespace

std::int64_t AddressRangeNumber(std::string_view address) noexcept {
  std::int64_t n = 0;
  return ParseAddress(ascii::Trim(address), &n) != 0 ? n : 0;
}

Result<std::vector<CountryRangeRow>> ReadCountryRanges(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Status::Io("the range list " + file.string() + " cannot be read");
  std::vector<CountryRangeRow> out;
  std::string line;
  std::size_t line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    const std::string_view t = ascii::Trim(line);
    if (t.empty() || t.front() == '#') continue;
    const auto bad = [&](std::string_view why) {
      return Status::Invalid("the range list " + file.string() + ", line " +
                             std::to_string(line_no) + ": " + std::string(why));
    };
    const std::size_t c1 = t.find(',');
    // A missing first comma is carried over as npos, so the one test below covers both commas.
    const std::size_t c2 = c1 == std::string_view::npos ? c1 : t.find(',', c1 + 1);
    if (c2 == std::string_view::npos) return bad("not \"first,last,country\"");
    CountryRangeRow row;
    const int kind_first = ParseAddress(ascii::Trim(t.substr(0, c1)), &row.first);
    const int kind_last = ParseAddress(ascii::Trim(t.substr(c1 + 1, c2 - c1 - 1)), &row.last);
    if (kind_first == 0 || kind_last == 0 || kind_first != kind_last)
      return bad("the range is not two addresses of one kind");
    // Equal limits are allowed: a range may hold a single address.
    if (row.first > row.last) return bad("the first address is after the last");
    const std::string_view code = ascii::Trim(t.substr(c2 + 1));
    if (code.size() != 2 || !ascii::IsAlpha(code[0]) || !ascii::IsAlpha(code[1]))
      return bad("the country code is not two letters");
    row.country = ascii::Upper(code);
    out.push_back(std::move(row));
  }
  // getline stops in the same way at the end and on a read error; without this test a partly read
  // list would pass as complete.
  if (in.bad()) return Status::Io("the range list " + file.string() + " cannot be read");
  return out;
}

Result<std::size_t> ReplaceCountryRanges(xbase::Database& datamain,
                                         const std::vector<CountryRangeRow>& ranges) {
  ORV_RETURN_IF_ERROR(datamain.EnsureTable(kIPCountryTable));
  xbase::TableOptions options;
  options.mode = xbase::OpenMode::kExclusive;
  auto table = xbase::Table::Open(datamain, kIPCountryTable, options);
  if (!table.ok()) return table.status();
  // Emptying the table and adding the rows belong to one transaction, so the new list takes effect
  // only with the Commit at the end. An empty list leaves an empty table.
  xbase::Transaction transaction(datamain);
  ORV_RETURN_IF_ERROR(transaction.status());
  ORV_RETURN_IF_ERROR((*table)->Zap());
  for (const CountryRangeRow& r : ranges) {
    ORV_RETURN_IF_ERROR((*table)->Append());
    ORV_RETURN_IF_ERROR((*table)->SetInt("IPSTART", r.first));
    ORV_RETURN_IF_ERROR((*table)->SetInt("IPEND", r.last));
    ORV_RETURN_IF_ERROR((*table)->SetString("COUNTRYCOD", r.country));
    ORV_RETURN_IF_ERROR((*table)->Post());
  }
  ORV_RETURN_IF_ERROR(transaction.Commit());
  ORV_RETURN_IF_ERROR((*table)->Close());
  return ranges.size();
}

}  // namespace orv::shared
