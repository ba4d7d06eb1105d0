#pragma once
// Private to the chart kit: the drawing steps the renderer is made of.

#include <span>
#include <string>
#include <vector>

#include "platform/chart/canvas.h"
#include "platform/chart/chart.h"

namespace orv::chart::draw {

struct Rect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

inline constexpr Rgb kAxisColor{96, 96, 96};
inline constexpr Rgb kGridColor{210, 210, 210};
inline constexpr Rgb kTextColor{32, 32, 32};
inline constexpr TextStyle kLabelStyle{10, false, kTextColor};
inline constexpr TextStyle kAxisTitleStyle{11, true, kTextColor};
inline constexpr TextStyle kTitleStyle{13, true, kTextColor};
inline constexpr TextStyle kLegendStyle{10, false, kTextColor};

// Depth of the 3-D look in pixels.
inline constexpr double kDepth3d = 8;

struct Scene {
  Canvas& canvas;
  const Chart& chart;
  std::span<const Rgb> palette;
  std::vector<const Series*> active;  // active series, in order
  Rect plot;                          // the area inside the axes

  // The colour of series `index` (its own or the palette's).
  Rgb SeriesColor(std::size_t index) const;
  // The colour of point `point` of series `index`.
  Rgb PointColor(std::size_t index, std::size_t point) const;
};

struct LegendEntry {
  std::string text;
  Rgb color;
};

// The legend entries of the chart: one per active titled series, one per slice for a pie.
std::vector<LegendEntry> LegendEntries(const Scene& scene);
// Reserves the legend's room from `area` and draws it there.
void DrawLegend(Scene& scene, Rect& area);

// The plots; each lays out its axes inside `area` and sets scene.plot.
void DrawCartesian(Scene& scene, Rect area);
void DrawPie(Scene& scene, Rect area);
void DrawMap(Scene& scene, Rect area);
// The walls and frame of a plot with nothing in it.
void DrawEmptyPlot(Scene& scene, Rect area);

// Numbers for value labels: integers plainly, others with up to two decimals.
std::string FormatValue(double v);

}  // namespace orv::chart::draw
