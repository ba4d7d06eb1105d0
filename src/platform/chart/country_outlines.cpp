/*
 * Turns the outline text into shapes that can be looked up by country code. Parse splits the text
 * into lines, each line into a code and its rings, and each ring into points, stopping at the
 * first malformed part. It sorts the shapes at the end, and the binary search in Find depends on
 * that order. Both pass codes through OutlineCode, so stored and searched spellings agree.
 */
#include "platform/chart/country_outlines.h"

#include <algorithm>
#include <charconv>

#include "base/ascii.h"

namespace orv::chart {

namespace detail {
std::string_view ShippedCountryOutlines();  // generated from the data file
}  // namespace detail

namespace {

// Coordinates are whole numbers of tenths: "-123" gives -12.3.
bool ReadTenths(std::string_view text, float* out) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The number must fill the whole text, so "12x" and an empty text are refused.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  *out = static_cast<float>(v) / 10.0f;
  return true;
}

// Points are separated by exactly one blank; a second one makes an empty point, which fails for
// want of a comma. Fewer than three points make no ring.
bool ParseRing(std::string_view text, std::vector<std::pair<float, float>>* ring) {
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view point = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    const std::size_t comma = point.find(',');
    if (comma == std::string_view::npos) return false;
    float lon = 0;
    float lat = 0;
    if (!ReadTenths(point.substr(0, comma), &lon) || !ReadTenths(point.substr(comma + 1), &lat))
      return false;
    ring->emplace_back(lon, lat);
  }
  return ring->size() >= 3;
}

}  // namespace

// " uk " becomes "GB". An unknown code is not an error here.
std::string OutlineCode(std::string_view code) {
  std::string upper(ascii::Trim(code));
  for (char& c : upper) c = ascii::ToUpper(c);
  if (upper == "UK") upper = "GB";
  return upper;
}

Result<CountryOutlines> CountryOutlines::Parse(std::string_view text) {
  CountryOutlines out;
  int line_no = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Counted before comments and empty lines are skipped, so that messages give the line's real
    // position in the text.
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos || blank == 0)
      return Status::Corrupt("country outlines: line " + std::to_string(line_no) +
                             " has no code and rings");
    CountryShape shape;
    shape.code = OutlineCode(line.substr(0, blank));
    std::string_view rings = line.substr(blank + 1);
    while (!rings.empty()) {
      const std::size_t bar = rings.find('|');
      std::vector<std::pair<float, float>> ring;
      if (!ParseRing(rings.substr(0, bar), &ring))
        return Status::Corrupt("country outlines: line " + std::to_string(line_no) +
                               " holds a ring that is not \"lon,lat lon,lat ...\"");
      shape.rings.push_back(std::move(ring));
      rings = bar == std::string_view::npos ? std::string_view() : rings.substr(bar + 1);
    }
    out.countries_.push_back(std::move(shape));
  }
  // Find searches by halving, so countries_ must stay sorted by code.
  std::sort(out.countries_.begin(), out.countries_.end(),
            [](const CountryShape& a, const CountryShape& b) { return a.code < b.code; });
  return out;
}

// Parses the text anew on each call; a caller with many lookups should keep the result.
Result<CountryOutlines> CountryOutlines::Shipped() {
  return Parse(detail::ShippedCountryOutlines());
}

const CountryShape* CountryOutlines::Find(std::string_view code) const {
  const std::string key = OutlineCode(code);
  auto it =
      std::lower_bound(countries_.begin(), countries_.end(), key,
                       [](const CountryShape& s, const std::string& k) { return s.code < k; });
  // lower_bound gives the first code not below the key, which may be a different country, hence
  // the comparison. The pointer refers into countries_ and must not outlive it.
  return it != countries_.end() && it->code == key ? &*it : nullptr;
}

}  // namespace orv::chart
