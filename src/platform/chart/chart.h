#pragma once
// The chart model: what a chart shows, independent of how it is drawn. A Chart is plain data;
// the writer fills it and hands it to ExportPng (png_export.h). Nothing here touches cairo.
//
// Series kinds share one chart. Bar, line and Gantt series use the cartesian plot (categories
// along the bottom for vertical bars and lines, along the left for horizontal bars and Gantt
// rows); a pie series fills the plot with its slices; a map series draws country outlines
// coloured by value. When several kinds are mixed, the first active series decides the plot.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/chart/color.h"

namespace orv::chart {

class Canvas;
class CountryOutlines;

enum class SeriesKind { kVerticalBar, kHorizontalBar, kLine, kPie, kGantt, kMap };
enum class BarLayout { kSideBySide, kStacked };
enum class LegendPosition { kTop, kRight, kBottom };

struct Point {
  std::string label;
  double value = 0;
  std::optional<Rgb> color;  // overrides the series colour for this point
};

struct GanttBar {
  std::string label;  // the row's caption on the left axis
  double start = 0;   // day-count date-times (or any numbers of one scale)
  double end = 0;
  int row = 0;  // bars with the same row share a line
};

struct Series {
  SeriesKind kind = SeriesKind::kVerticalBar;
  std::string title;
  bool active = true;
  std::optional<Rgb> color;       // unset: the palette colour of the series index
  bool color_each_point = false;  // one palette colour per bar or slice
  bool show_points = false;       // line series: a marker on every point
  bool uses_right_axis = false;   // bar or line series valued on the right axis
  std::vector<Point> points;
  std::vector<GanttBar> bars;                // Gantt series
  std::map<std::string, double> map_values;  // map series: country code (any case) -> value

  void Clear() {
    points.clear();
    bars.clear();
    map_values.clear();
  }
  void Add(std::string label, double value) { points.push_back({std::move(label), value, {}}); }
};

struct Axis {
  std::string title;
  bool visible = true;         // the axis line, its labels and its title
  bool labels_visible = true;  // the category or value labels
  bool title_visible = true;
  bool alternate_labels = false;  // category labels on two alternating rows
  // Formats value labels (value axes and Gantt time axes); unset: plain numbers.
  std::function<std::string(double)> format;
};

struct Legend {
  bool visible = true;
  LegendPosition position = LegendPosition::kRight;
};

struct Wall {
  bool transparent = false;
  Rgb color{255, 255, 255};
};

struct Chart {
  int width = 400;
  int height = 250;
  Rgb background{247, 247, 247};
  Wall back_wall;
  Wall bottom_wall;
  bool view_3d = false;
  std::string title;
  Axis bottom;
  Axis left;
  Axis right;
  Legend legend;
  BarLayout bar_layout = BarLayout::kSideBySide;
  int palette = 10;
  std::vector<Series> series;
  const CountryOutlines* outlines = nullptr;  // map series: the shapes to draw; not owned
  // Drawn after the background and walls, before the series (the scenario chart draws all of
  // its content here). Coordinates are pixels of the image.
  std::function<void(Canvas&)> before_draw;

  Series& AddSeries(SeriesKind kind, std::string series_title = {}) {
    Series s;
    s.kind = kind;
    s.title = std::move(series_title);
    series.push_back(std::move(s));
    return series.back();
  }
};

// Width and height of an exported image.
struct ImageSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

}  // namespace orv::chart
