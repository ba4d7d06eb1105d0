/*
 * Paints the first active series as a pie of shares or as a world map shaded by value. Both
 * routines need a non-empty scene.active and store the rectangle they fill in scene.plot. They
 * work out the series' index in the chart because colours are looked up by that index, so a hidden
 * series before it doesn't change them. Pie slices go straight to cairo, while discs, polygons and
 * text go through the scene's canvas.
 */
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/chart/country_outlines.h"
#include "platform/chart/draw.h"

namespace orv::chart::draw {
namespace {

// Starting at the centre makes cairo join it to the start of the arc, and closing the path adds
// the second edge. The fill keeps the path so that the white outline can reuse it. Angles are in
// radians.
void Slice(cairo_t* cr, double cx, double cy, double r, double a0, double a1, Rgb color) {
  cairo_move_to(cr, cx, cy);
  cairo_arc(cr, cx, cy, r, a0, a1);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Map bounds: the inhabited latitudes.
constexpr double kLatTop = 84;
constexpr double kLatBottom = -58;
constexpr Rgb kNoData{222, 222, 222};
constexpr Rgb kBorder{150, 150, 150};

// Even a share of 0 keeps 15% of the base colour, so it stays distinct from white. A base channel
// of 55 gives 225 at share 0 and 55 at share 1.
Rgb Shade(Rgb base, double share) {
  // From a light tint of the base colour for the smallest values to the full colour.
  const double f = std::clamp(share, 0.0, 1.0);
  return Rgb{static_cast<std::uint8_t>(255 + (base.r - 255) * (0.15 + 0.85 * f)),
             static_cast<std::uint8_t>(255 + (base.g - 255) * (0.15 + 0.85 * f)),
             static_cast<std::uint8_t>(255 + (base.b - 255) * (0.15 + 0.85 * f))};
}

}  // namespace

void DrawPie(Scene& scene, Rect area) {
  Canvas& c = scene.canvas;
  const Series* pie = scene.active.front();
  // Pointer distance works as an index because scene.active points at elements of chart.series
  // itself.
  const std::size_t index = static_cast<std::size_t>(pie - scene.chart.series.data());
  const double d = scene.chart.view_3d ? kDepth3d : 0;
  // The 3D depth is taken off the height first to leave room for the shadow. The floor of 4 keeps
  // the radius positive in a tiny area.
  const double r = std::max(4.0, std::min(area.w, area.h - d) / 2 - 6);
  const double cx = area.x + area.w / 2;
  const double cy = area.y + (area.h - d) / 2;
  scene.plot = Rect{cx - r, cy - r, 2 * r, 2 * r};
  double total = 0;
  // Negative values count as zero here and in the loop below, so the drawn shares add up to a full
  // circle.
  for (const Point& p : pie->points) total += std::max(0.0, p.value);
  cairo_t* cr = c.cairo();
  // With nothing to share out, a plain grey disc is drawn, which also avoids dividing by zero.
  if (total <= 0) {
    c.FillCircle(cx, cy, r, kNoData);
    return;
  }
  // The shadow goes first so that the slices cover all but its lower right rim.
  if (d > 0) c.FillCircle(cx + d / 2, cy + d, r, Darker(scene.chart.background, 0.25));
  // Cairo's angle 0 points right and grows clockwise on screen, so this starts at twelve o'clock.
  double a = -M_PI / 2;
  for (std::size_t i = 0; i < pie->points.size(); ++i) {
    const double v = std::max(0.0, pie->points[i].value);
    // A skipped point still uses up its index, so later slices keep their colours.
    if (v <= 0) continue;
    const double sweep = v / total * 2 * M_PI;
    Slice(cr, cx, cy, r, a, a + sweep, scene.PointColor(index, i));
    // The share on slices wide enough to carry it.
    if (sweep > 0.35) {
      // The label sits on the slice's middle angle at 65% of the radius. A value of 1 in a total
      // of 8 sweeps 0.785 radians and reads 12.5%.
      const double mid = a + sweep / 2;
      const std::string pct = FormatValue(std::round(v / total * 1000) / 10) + "%";
      c.Text(cx + std::cos(mid) * r * 0.65, cy + std::sin(mid) * r * 0.65, pct,
             TextStyle{10, true, kWhite}, Anchor::kCenter);
    }
    a += sweep;
  }
}

void DrawMap(Scene& scene, Rect area) {
  Canvas& c = scene.canvas;
  const Chart& ch = scene.chart;
  const Series* map = scene.active.front();
  const std::size_t index = static_cast<std::size_t>(map - ch.series.data());
  const double scale_h = 16;
  Rect room{area.x, area.y, area.w, area.h - scale_h};
  // Equirectangular, fitted into the room with its aspect kept.
  const double deg_w = 360;
  const double deg_h = kLatTop - kLatBottom;
  // Pixels per degree, the same both ways. A room of 720 by 300 gives min(2, 2.11) = 2, so the
  // plot is 720 by 284 and is centred. The floor keeps the scale positive when no room is left.
  const double px = std::max(0.01, std::min(room.w / deg_w, room.h / deg_h));
  const double w = deg_w * px;
  const double h = deg_h * px;
  Rect plot{room.x + (room.w - w) / 2, room.y + (room.h - h) / 2, w, h};
  scene.plot = plot;
  if (!ch.back_wall.transparent) c.FillRect(plot.x, plot.y, plot.w, plot.h, ch.back_wall.color);

  std::map<std::string, double> values;
  double max_value = 0;
  for (const auto& [code, v] : map->map_values) {
    // Codes that lead to the same outline are added up: 3 and 4 shade it as 7.
    double& slot = values[OutlineCode(code)];
    slot += v;
    max_value = std::max(max_value, slot);
  }
  const Rgb base = scene.SeriesColor(index);
  if (ch.outlines != nullptr) {
    cairo_t* cr = c.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, plot.x, plot.y, plot.w, plot.h);
    cairo_clip(cr);
    for (const CountryShape& shape : ch.outlines->countries()) {
      auto it = values.find(shape.code);
      // Countries with no value, zero or a negative sum get the no-data grey. The test of
      // max_value guards the division below.
      const bool has = it != values.end() && it->second > 0 && max_value > 0;
      // A square-root scale keeps the small countries of a list visible next to the first.
      const Rgb fill = has ? Shade(base, std::sqrt(it->second / max_value)) : kNoData;
      for (const auto& ring : shape.rings) {
        // A ring that crosses the date line is unwrapped into one piece and drawn once on each
        // side of the map; the clip keeps what falls outside.
        std::vector<std::pair<double, double>> pts;
        pts.reserve(ring.size());
        double shift = 0;
        // Each ring must have at least one point, as the first longitude seeds the comparison.
        double prev = ring.front().first;
        bool east = false;
        bool west = false;
        for (const auto& [lon, lat] : ring) {
          // A jump of more than 180 degrees means the ring crossed the date line. Going from 179
          // to -179 adds 360, so the point lands at 181 and sets east; the copy moved by -360 then
          // shows it at -179.
          if (lon - prev > 180) shift -= 360;
          if (prev - lon > 180) shift += 360;
          prev = lon;
          const double x = lon + shift;
          east |= x > 180;
          west |= x < -180;
          pts.emplace_back(plot.x + (x + 180.0) * px, plot.y + (kLatTop - lat) * px);
        }
        std::vector<double> offsets{0.0};
        if (east) offsets.push_back(-360.0);
        if (west) offsets.push_back(360.0);
        for (double offset : offsets) {
          // Each copy starts from the unmoved points, so the offsets don't build up.
          std::vector<std::pair<double, double>> moved = pts;
          for (auto& pt : moved) pt.first += offset * px;
          c.FillPolygon(moved, fill);
          c.StrokePolygon(moved, kBorder, 0.5);
        }
      }
    }
    // Dropping the clip lets the colour scale below the plot show.
    cairo_restore(cr);
  }
  // The colour scale below the map.
  const double sy = area.bottom() - scale_h + 4;
  const double sx = plot.x;
  const double sw = std::min(160.0, plot.w / 2);
  // The steps use the same square root as the countries, so position along the bar is linear in
  // value. Each step is half a pixel too wide to hide seams.
  for (int i = 0; i < 32; ++i)
    c.FillRect(sx + sw * i / 32, sy, sw / 32 + 0.5, 8, Shade(base, std::sqrt((i + 0.5) / 32)));
  c.StrokeRect(sx, sy, sw, 8, kBorder);
  c.Text(sx + sw + 4, sy + 4, "0 - " + FormatValue(max_value), kLabelStyle, Anchor::kMiddleLeft);
  if (!map->title.empty())
    c.Text(plot.right(), sy + 4, map->title, kLabelStyle, Anchor::kMiddleRight);
}

}  // namespace orv::chart::draw
