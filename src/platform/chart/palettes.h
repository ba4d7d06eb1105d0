#pragma once
// The chart palettes, numbered 0 to 12. Palettes 9 to 12 are the report palettes of twenty
// colours each; 0 to 8 are the kit's own built-in palettes. A series without a colour of its own
// takes the palette colour of its index, a bar of a one-colour-per-bar series the colour of its
// point index, both modulo the palette size.

#include <span>

#include "platform/chart/color.h"

namespace orv::chart {

inline constexpr int kPaletteCount = 13;

// The colours of palette n; an n outside 0..12 gives palette 0.
std::span<const Rgb> Palette(int n);

}  // namespace orv::chart
