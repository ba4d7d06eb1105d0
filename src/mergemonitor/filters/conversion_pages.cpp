/*
 * Turns stored conversion rows into normalised pages and finds which of them a URL reaches. Load
 * does the trimming, upper-casing and amount parsing once, so Match is left with plain substring
 * searches for each line. Match returns positions in pages_, so its results are good only until
 * the next Load or Clear.
 */
#include "mergemonitor/filters/conversion_pages.h"

#include <charconv>
#include <cmath>

#include "base/ascii.h"

namespace orv::merge {

namespace {
std::string TrimUpper(std::string_view s) { return ascii::Upper(ascii::Trim(s)); }
// Two blank parts give "=", the mark that ConditionHolds reads as not set. A name without a value,
// such as "id", gives "ID=" and is still tested.
std::string Condition(std::string_view name, std::string_view value) {
  return TrimUpper(name) + "=" + TrimUpper(value);
}
bool ConditionHolds(const std::string& condition, std::string_view url_upper) {
  if (condition == "=") return true;  // name and value empty: not set
  return url_upper.find(condition) != std::string_view::npos;
}
}  // namespace

std::int64_t AmountToFixed4(std::string_view text) noexcept {
  text = ascii::Trim(text);
  if (text.empty()) return 0;
  double value = 0;
  const char* first = text.data();
  // from_chars accepts a leading minus but not a plus.
  if (*first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), value);
  // The whole text must be consumed: "12.5" gives 125000, while "12.5 USD" stops early and counts
  // as 0. from_chars also reads "inf" and "nan", which isfinite turns away.
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) return 0;
  return static_cast<std::int64_t>(std::llround(value * 10000.0));
}

void ConversionPages::Load(const std::vector<ConversionRow>& rows) {
  pages_.clear();
  pages_.reserve(rows.size());
  for (const ConversionRow& r : rows) {
    ConversionPage p;
    p.page_name = TrimUpper(r.Pagename);
    p.conversion_index = r.MyConIndex;
    p.cost_amount = std::string(ascii::Trim(r.costamount));
    p.revenue_amount = std::string(ascii::Trim(r.revamount));
    p.revenue_param = std::string(ascii::Trim(r.Revparam1));
    p.tracking_method = std::string(ascii::Trim(r.TrakMethod));
    const std::string* pars[5] = {&r.Par1, &r.Par2, &r.Par3, &r.Par4, &r.Par5};
    for (int i = 0; i < 5; ++i) p.params[i] = TrimUpper(*pars[i]);
    p.condition1 = Condition(r.condname1, r.condval1);
    p.condition2 = Condition(r.condname2, r.condval2);
    p.cost_fixed4 = AmountToFixed4(p.cost_amount);
    p.revenue_fixed4 = AmountToFixed4(p.revenue_amount);
    pages_.push_back(std::move(p));
  }
}

void ConversionPages::Match(std::string_view url_upper, std::vector<std::size_t>* out) const {
  out->clear();
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const ConversionPage& p = pages_[i];
    // Searching for an empty string succeeds at position 0, so a nameless page would otherwise
    // match every URL.
    if (p.page_name.empty()) continue;
    if (url_upper.find(p.page_name) == std::string_view::npos) continue;
    if (!ConditionHolds(p.condition1, url_upper) || !ConditionHolds(p.condition2, url_upper))
      continue;
    out->push_back(i);
  }
}

}  // namespace orv::merge
