#pragma once
// Amount: an exact decimal of the report tables' sums, a 64-bit count of ten-thousandths.
//
// Whole-number columns add up exactly (a 64-bit integer scaled by 10^4 holds up to 9.2e14 whole
// units), money and rates keep four decimals, so two sums differ only when the values really do,
// never by binary rounding noise. Texts are read as decimals (not through a double) and written in
// their shortest form or with two decimals, rounded half away from zero.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::report::tables {

class Amount {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Amount() = default;
  static constexpr Amount FromUnits(std::int64_t units) {
    Amount a;
    a.units_ = units;
    return a;
  }
  static constexpr Amount FromWhole(std::int64_t whole) { return FromUnits(whole * kScale); }
  // Rounded to four decimals; not-a-number and out-of-range values give 0.
  static Amount FromDouble(double value);
  // A decimal text (blanks around it, a sign, digits, one "."; an exponent form is read through
  // a double). A text that is no number, or is empty, gives 0, as the system's number reading did.
  static Amount FromText(std::string_view text);

  constexpr std::int64_t units() const { return units_; }
  // The whole part, cut toward zero.
  constexpr std::int64_t Whole() const { return units_ / kScale; }
  double ToDouble() const { return static_cast<double>(units_) / kScale; }
  constexpr bool IsZero() const { return units_ == 0; }

  // "12", "12.5", "-0.25": the shortest decimal text.
  std::string ShortestText() const;
  // Two decimals, rounded half away from zero: "3.50", "-0.01".
  std::string TwoDecimals() const;

  constexpr Amount& operator+=(Amount other) {
    units_ += other.units_;
    return *this;
  }
  friend constexpr Amount operator+(Amount a, Amount b) { return a += b; }
  friend constexpr Amount operator-(Amount a, Amount b) { return FromUnits(a.units_ - b.units_); }
  friend constexpr bool operator==(Amount, Amount) = default;
  friend constexpr auto operator<=>(Amount, Amount) = default;

 private:
  std::int64_t units_ = 0;
};

}  // namespace orv::report::tables
