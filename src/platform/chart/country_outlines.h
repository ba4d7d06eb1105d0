#pragma once
// Country shapes of the world-map chart, read from data/countries/country_outlines.txt (Natural
// Earth 1:110m, public domain), which is built into the library: nothing is read or downloaded at
// run time.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status.h"

namespace orv::chart {

struct CountryShape {
  std::string code;  // ISO 3166-1 two-letter code, upper case
  // Outer rings as (longitude, latitude) in degrees.
  std::vector<std::vector<std::pair<float, float>>> rings;
};

class CountryOutlines {
 public:
  // Reads the text form (see the data file's opening comment). Corrupt names the line that is
  // not of that form.
  static Result<CountryOutlines> Parse(std::string_view text);
  // The outlines built into the library.
  static Result<CountryOutlines> Shipped();

  const std::vector<CountryShape>& countries() const { return countries_; }
  // The shape of a code in any case; "UK" finds the United Kingdom. Null when there is none.
  const CountryShape* Find(std::string_view code) const;

 private:
  std::vector<CountryShape> countries_;  // sorted by code
};

// The code as the outlines spell it: upper case, "UK" as "GB".
std::string OutlineCode(std::string_view code);

}  // namespace orv::chart
