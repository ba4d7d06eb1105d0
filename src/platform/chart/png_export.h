#pragma once
// Draws a chart and writes it as a PNG image of exactly the chart's width and height.
//
// Drawing needs no display: it uses cairo's image surface and the kit's pinned font. A chart
// without series or points still gives a valid image of its size (background, walls and titles).
// Sizes are clamped to 1..kMaxImageSide pixels a side.

#include <filesystem>
#include <string>

#include "base/status.h"
#include "platform/chart/chart.h"

namespace orv::chart {

inline constexpr int kMaxImageSide = 32767;

// The PNG bytes of the chart.
Result<std::string> RenderPng(const Chart& chart);

// Writes the PNG to `file` (replacing it; a partly written file never stays under that name).
// Result: the final width and height, or Io with the file name.
Result<ImageSize> ExportPng(const Chart& chart, const std::filesystem::path& file);

}  // namespace orv::chart
