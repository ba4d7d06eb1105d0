/*
 * Chooses the colours of series and points, formats numbers and lays out the legend. The legend
 * entries use the same colour lookups as the plot, so swatches match what is drawn. Drawing the
 * legend shrinks the area passed in, so it must run before the plot is laid out in what remains.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/chart/draw.h"

namespace orv::chart::draw {

// An index past the last series is allowed and takes a palette colour. The palette must not be
// empty because of the modulo.
Rgb Scene::SeriesColor(std::size_t index) const {
  if (index < chart.series.size() && chart.series[index].color) return *chart.series[index].color;
  return palette[index % palette.size()];
}

// The point's own colour wins, then the palette by point, then the series colour. Unlike above,
// index must name an existing series.
Rgb Scene::PointColor(std::size_t index, std::size_t point) const {
  const Series& s = chart.series[index];
  if (point < s.points.size() && s.points[point].color) return *s.points[point].color;
  if (s.color_each_point || s.kind == SeriesKind::kPie) return palette[point % palette.size()];
  return SeriesColor(index);
}

std::string FormatValue(double v) {
  char buf[64];
  // Values within 1e-9 of a whole number print without decimals. Others are rounded to two places
  // and trimmed: 12.5 goes from "12.50" to "12.5", and 0.001 from "0.00" through "0." to "0".
  if (std::fabs(v - std::round(v)) < 1e-9) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  return buf;
}

std::vector<LegendEntry> LegendEntries(const Scene& scene) {
  std::vector<LegendEntry> out;
  const auto& all = scene.chart.series;
  // A single bar or line series with one colour per point lists its points, as a pie does.
  if (scene.active.size() == 1 && scene.active.front()->color_each_point &&
      scene.active.front()->kind != SeriesKind::kMap &&
      scene.active.front()->kind != SeriesKind::kGantt) {
    const std::size_t index = static_cast<std::size_t>(scene.active.front() - all.data());
    for (std::size_t p = 0; p < all[index].points.size(); ++p)
      out.push_back({all[index].points[p].label, scene.PointColor(index, p)});
    return out;
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Series& s = all[i];
    // Skipped series still count in i, so hiding one leaves the colours of the others unchanged.
    if (!s.active) continue;
    if (s.kind == SeriesKind::kPie) {
      for (std::size_t p = 0; p < s.points.size(); ++p)
        out.push_back({s.points[p].label, scene.PointColor(i, p)});
      break;  // one pie per chart
    }
    if (s.kind == SeriesKind::kMap) continue;  // the map draws its own colour scale
    // A series without a title gets no entry.
    if (!s.title.empty()) out.push_back({s.title, scene.SeriesColor(i)});
  }
  return out;
}

void DrawLegend(Scene& scene, Rect& area) {
  const std::vector<LegendEntry> entries = LegendEntries(scene);
  if (entries.empty()) return;
  Canvas& c = scene.canvas;
  // "Ag" has both a tall letter and a descender, so one height suits all rows.
  const double row_h = c.Measure("Ag", kLegendStyle).height + 3;
  const double swatch = 9;
  if (scene.chart.legend.position == LegendPosition::kRight) {
    double text_w = 0;
    for (const LegendEntry& e : entries)
      text_w = std::max(text_w, c.Measure(e.text, kLegendStyle).width);
    // The box takes at most 40% of the width; longer texts are shortened by Fit when drawn.
    const double box_w = std::min(text_w + swatch + 14, area.w * 0.4);
    // Entries that don't fit the height are left out, but one row is always kept. A height of 200
    // with rows of 15 shows 13.
    const std::size_t rows =
        std::min(entries.size(), static_cast<std::size_t>(std::max(1.0, area.h / row_h)));
    const double box_h = rows * row_h + 6;
    const double x = area.right() - box_w;
    const double y = area.y + std::max(0.0, (area.h - box_h) / 2);
    c.FillRect(x, y, box_w, box_h, kWhite);
    c.StrokeRect(x, y, box_w, box_h, kGridColor);
    for (std::size_t i = 0; i < rows; ++i) {
      const double ry = y + 3 + i * row_h;
      c.FillRect(x + 4, ry + (row_h - swatch) / 2, swatch, swatch, entries[i].color);
      c.StrokeRect(x + 4, ry + (row_h - swatch) / 2, swatch, swatch, kAxisColor);
      c.Text(x + swatch + 8, ry + row_h / 2,
             c.Fit(entries[i].text, kLegendStyle, box_w - swatch - 12), kLegendStyle,
             Anchor::kMiddleLeft);
    }
    // The plot gives up the box width plus a gap of 6.
    area.w -= box_w + 6;
    return;
  }
  // Top or bottom: entries in rows across the width.
  std::vector<std::vector<std::size_t>> lines(1);
  std::vector<double> widths;
  double used = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const double w =
        std::min(c.Measure(entries[i].text, kLegendStyle).width, area.w * 0.5) + swatch + 14;
    widths.push_back(w);
    // A new line starts when the entry would overflow: widths 120, 120 and 100 in an area of 300
    // put the third on line two. The check for an empty line keeps an entry wider than the area
    // from leaving a blank line before it.
    if (used + w > area.w && !lines.back().empty()) {
      lines.emplace_back();
      used = 0;
    }
    lines.back().push_back(i);
    used += w;
  }
  const double box_h = lines.size() * row_h + 2;
  const double y0 =
      scene.chart.legend.position == LegendPosition::kTop ? area.y : area.bottom() - box_h;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    double line_w = 0;
    for (std::size_t i : lines[l]) line_w += widths[i];
    // Each line is centred by its own width, and one that is too wide starts at the left edge.
    double x = area.x + std::max(0.0, (area.w - line_w) / 2);
    const double ry = y0 + 1 + l * row_h;
    for (std::size_t i : lines[l]) {
      c.FillRect(x, ry + (row_h - swatch) / 2, swatch, swatch, entries[i].color);
      c.StrokeRect(x, ry + (row_h - swatch) / 2, swatch, swatch, kAxisColor);
      c.Text(x + swatch + 4, ry + row_h / 2,
             c.Fit(entries[i].text, kLegendStyle, widths[i] - swatch - 14), kLegendStyle,
             Anchor::kMiddleLeft);
      x += widths[i];
    }
  }
  // A top legend also pushes the plot down; a bottom one only takes height.
  if (scene.chart.legend.position == LegendPosition::kTop) area.y += box_h + 4;
  area.h -= box_h + 4;
}

}  // namespace orv::chart::draw
