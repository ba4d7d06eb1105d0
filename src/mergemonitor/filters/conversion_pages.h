#pragma once
// The conversion pages of a profile: a line whose URL holds a page's name (and its conditions,
// when set) is tagged with that page's cost, revenue and conversion index.
//
// A page with an empty name matches nothing. Cost and revenue amounts that are not numbers count
// as 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::merge {

// One row of the conversion table, as stored.
struct ConversionRow {
  std::string Pagename, MyConIndex, costamount, revamount, Revparam1, TrakMethod;
  std::string Par1, Par2, Par3, Par4, Par5;
  std::string condname1, condval1, condname2, condval2;
};

struct ConversionPage {
  std::string page_name;         // trimmed, upper case
  std::string conversion_index;  // MyConIndex as stored
  std::string cost_amount;       // trimmed
  std::string revenue_amount;    // trimmed
  std::string revenue_param;     // trimmed
  std::string tracking_method;   // trimmed
  std::string params[5];         // trimmed, upper case
  std::string condition1;        // "NAME=VALUE", upper case; "=" when not set
  std::string condition2;
  std::int64_t cost_fixed4 = 0;     // cost amount x 10000, rounded
  std::int64_t revenue_fixed4 = 0;  // revenue amount x 10000, rounded
};

class ConversionPages {
 public:
  void Load(const std::vector<ConversionRow>& rows);
  void Clear() { pages_.clear(); }
  const std::vector<ConversionPage>& pages() const noexcept { return pages_; }
  bool empty() const noexcept { return pages_.empty(); }

  // Indexes (into pages()) of the pages the URL reaches, in row order. `url_upper` is the
  // line's URL in upper case.
  void Match(std::string_view url_upper, std::vector<std::size_t>* out) const;

 private:
  std::vector<ConversionPage> pages_;
};

// Text amount to fixed point with four decimals (x 10000, rounded half away from zero); 0 for a
// text that is not a number.
std::int64_t AmountToFixed4(std::string_view text) noexcept;

}  // namespace orv::merge
