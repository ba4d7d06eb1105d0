#pragma once
// A colour of the chart kit: red, green and blue, 0 to 255 each.

#include <cstdint>

namespace orv::chart {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};

// The colour moved towards black by `factor` (0 keeps it, 1 is black).
constexpr Rgb Darker(Rgb c, double factor) {
  const double keep = 1.0 - factor;
  return Rgb{static_cast<std::uint8_t>(c.r * keep), static_cast<std::uint8_t>(c.g * keep),
             static_cast<std::uint8_t>(c.b * keep)};
}

// The colour moved towards white by `factor` (0 keeps it, 1 is white).
constexpr Rgb Lighter(Rgb c, double factor) {
  auto up = [factor](std::uint8_t v) { return static_cast<std::uint8_t>(v + (255 - v) * factor); };
  return Rgb{up(c.r), up(c.g), up(c.b)};
}

}  // namespace orv::chart
