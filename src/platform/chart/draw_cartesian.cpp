/*
 * Lays out and paints the plot for bar, line and Gantt series. DrawCartesian first finds the
 * categories and value scales, then measures labels to size the margins, and only then fixes the
 * plot rectangle that all later positions are computed from. Painting goes from back to front:
 * walls, grid, series, axis lines, then category labels and titles, because later drawing covers
 * earlier. Layout carries the results of the first stage to the others, and scene.plot leaves the
 * rectangle for the caller.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/chart/draw.h"

namespace orv::chart::draw {
namespace {

struct Scale {
  double min = 0;
  double max = 1;
  double step = 1;
  // Each tick is computed from min instead of adding up steps, so rounding errors do not build up.
  // The small tolerance keeps a tick that lands a hair above max, and the loop bound limits the
  // list to 101 ticks.
  std::vector<double> Ticks() const {
    std::vector<double> out;
    for (int i = 0; i <= 100; ++i) {
      const double v = min + i * step;
      if (v > max + step * 1e-6) break;
      out.push_back(v);
    }
    return out;
  }
};

// Aims at about five steps of a round size and widens the range to whole steps. For 0 to 37 the
// raw step 7.4 becomes 10 and the scale runs from 0 to 40. With whole numbers, 0 to 12 gives 2.4,
// then 2.5, rounded to 3, so the ticks are 0, 3, 6, 9 and 12.
Scale NiceScale(double lo, double hi, bool whole_numbers) {
  // An empty range would make the logarithm below meaningless. All-zero whole values thus get a
  // scale from 0 to 5.
  if (!(hi > lo)) hi = lo + (whole_numbers ? 5 : 1);
  const double raw = (hi - lo) / 5;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / mag;
  double step = (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 2.5 ? 2.5 : norm <= 5 ? 5 : 10) * mag;
  if (whole_numbers) step = std::max(1.0, std::round(step));
  Scale s;
  s.step = step;
  s.min = std::floor(lo / step) * step;
  s.max = std::ceil(hi / step) * step;
  // Positions are divided by max - min, so the range must not be empty.
  if (s.max <= s.min) s.max = s.min + step;
  return s;
}

bool IsBar(SeriesKind k) {
  return k == SeriesKind::kVerticalBar || k == SeriesKind::kHorizontalBar;
}

std::string LabelOf(const Axis& axis, double v) {
  return axis.format ? axis.format(v) : FormatValue(v);
}

// Measures the same strings that are later drawn at the ticks, so the margin fits them.
double LabelsWidth(const Canvas& c, const Axis& axis, const Scale& s) {
  double w = 0;
  for (double t : s.Ticks()) w = std::max(w, c.Measure(LabelOf(axis, t), kLabelStyle).width);
  return w;
}

// Draws just the right and top faces; the caller has to fill the front face afterwards. Both faces
// reach `depth` pixels to the right and upwards.
void Bar3d(Canvas& c, double x, double y, double w, double h, Rgb color, double depth) {
  // Side and top faces behind the front face.
  c.FillPolygon(
      {{x + w, y}, {x + w + depth, y - depth}, {x + w + depth, y + h - depth}, {x + w, y + h}},
      Darker(color, 0.35));
  c.FillPolygon({{x, y}, {x + depth, y - depth}, {x + w + depth, y - depth}, {x + w, y}},
                Lighter(color, 0.25));
}

// What the first stage of DrawCartesian decides. `right` is only filled when has_right is set, and
// for Gantt charts `value` holds the time range.
struct Layout {
  bool horizontal = false;  // categories along the left axis
  std::size_t categories = 0;
  std::vector<std::string> labels;  // per category
  Scale value;                      // left (vertical) or bottom (horizontal) values
  Scale right;
  bool has_right = false;
  double depth = 0;
};

// The values axis range of the series of one side.
void ValueRange(const Scene& scene, bool right_side, bool stacked, double* lo, double* hi,
                bool* whole) {
  *lo = 0;
  *hi = 0;
  *whole = true;
  // Stacked bars grow away from zero in both directions, so positive and negative values are
  // summed apart for each category: 3, -2 and 4 give a range of -2 to 7. Lines are not stacked and
  // count with their single values. As the range starts at 0 to 0, it always includes zero, the
  // base line of the bars.
  std::map<std::size_t, double> pos;
  std::map<std::size_t, double> neg;
  for (const Series* s : scene.active) {
    if (s->uses_right_axis != right_side) continue;
    for (std::size_t i = 0; i < s->points.size(); ++i) {
      const double v = s->points[i].value;
      if (std::fabs(v - std::round(v)) > 1e-9) *whole = false;
      if (stacked && IsBar(s->kind)) {
        (v >= 0 ? pos[i] : neg[i]) += v;
      } else {
        *lo = std::min(*lo, v);
        *hi = std::max(*hi, v);
      }
    }
  }
  for (const auto& [i, v] : pos) *hi = std::max(*hi, v);
  for (const auto& [i, v] : neg) *lo = std::min(*lo, v);
}

}  // namespace

// Uses fixed margins, as there are no labels to measure: 30 left, 6 right, 4 above and 18 below.
// An area too small for them is used whole.
void DrawEmptyPlot(Scene& scene, Rect area) {
  Canvas& c = scene.canvas;
  const Chart& ch = scene.chart;
  Rect plot{area.x + 30, area.y + 4, area.w - 36, area.h - 22};
  if (plot.w < 2 || plot.h < 2) plot = area;
  scene.plot = plot;
  if (!ch.back_wall.transparent) c.FillRect(plot.x, plot.y, plot.w, plot.h, ch.back_wall.color);
  c.Line(plot.x, plot.y, plot.x, plot.bottom(), kAxisColor);
  c.Line(plot.x, plot.bottom(), plot.right(), plot.bottom(), kAxisColor);
  if (ch.bottom.title_visible && !ch.bottom.title.empty())
    c.Text(plot.x + plot.w / 2, plot.bottom() + 4, ch.bottom.title, kAxisTitleStyle,
           Anchor::kTopCenter);
}

// Needs at least one active series, because the first one decides the orientation and whether the
// plot is a Gantt chart. Sets scene.plot before anything is painted.
void DrawCartesian(Scene& scene, Rect area) {
  Canvas& c = scene.canvas;
  const Chart& ch = scene.chart;
  const SeriesKind first = scene.active.front()->kind;
  const bool gantt = first == SeriesKind::kGantt;
  Layout lay;
  lay.horizontal = first == SeriesKind::kHorizontalBar || gantt;
  lay.depth = ch.view_3d ? kDepth3d : 0;
  const bool stacked = ch.bar_layout == BarLayout::kStacked;

  // Categories and their labels.
  std::vector<int> gantt_rows;
  double time_lo = 0;
  double time_hi = 0;
  if (gantt) {
    // The map puts the rows in ascending order and keeps the first label met for each. Row numbers
    // may have gaps: rows 2, 5 and 9 take the slots 0, 1 and 2.
    std::map<int, std::string> rows;
    bool any = false;
    for (const Series* s : scene.active) {
      if (s->kind != SeriesKind::kGantt) continue;
      for (const GanttBar& b : s->bars) {
        rows.emplace(b.row, b.label);
        // A bar may be given with its ends swapped, so both are ordered before they widen the
        // range.
        const double lo = std::min(b.start, b.end);
        const double hi = std::max(b.start, b.end);
        time_lo = any ? std::min(time_lo, lo) : lo;
        time_hi = any ? std::max(time_hi, hi) : hi;
        any = true;
      }
    }
    for (const auto& [row, label] : rows) {
      gantt_rows.push_back(row);
      lay.labels.push_back(label);
    }
    lay.categories = rows.size();
    if (time_hi <= time_lo) time_hi = time_lo + 1.0 / 24;  // an hour when all bars are points
    // Four steps give five ticks, with the first and last exactly at the ends of the range: 10 to
    // 12 is marked at 10, 10.5, 11, 11.5 and 12. The range is not widened to round numbers.
    lay.value = Scale{time_lo, time_hi, (time_hi - time_lo) / 4};
  } else {
    for (const Series* s : scene.active)
      lay.categories = std::max(lay.categories, s->points.size());
    // There are as many categories as the longest active series has points. Each takes its label
    // from the first active series that reaches it: with series of 2 and 4 points, the last two
    // labels come from the second.
    lay.labels.resize(lay.categories);
    for (std::size_t i = 0; i < lay.categories; ++i)
      for (const Series* s : scene.active)
        if (i < s->points.size()) {
          lay.labels[i] = s->points[i].label;
          break;
        }
    double lo = 0;
    double hi = 0;
    bool whole = true;
    ValueRange(scene, false, stacked, &lo, &hi, &whole);
    lay.value = NiceScale(lo, hi, whole);
    for (const Series* s : scene.active) lay.has_right |= s->uses_right_axis;
    if (lay.has_right) {
      // ValueRange resets its outputs itself, so the variables of the left side can be used again.
      ValueRange(scene, true, stacked, &lo, &hi, &whole);
      lay.right = NiceScale(lo, hi, whole);
    }
  }

  // Margins.
  const double label_h = c.Measure("Ag", kLabelStyle).height;
  const double title_h = c.Measure("Ag", kAxisTitleStyle).height;
  // Horizontal charts swap the roles of the two axes; the code below asks for the category or
  // value axis instead of a side.
  const Axis& cat_axis = lay.horizontal ? ch.left : ch.bottom;
  const Axis& val_axis = lay.horizontal ? ch.bottom : ch.left;
  auto shows_labels = [](const Axis& a) { return a.visible && a.labels_visible; };
  auto shows_title = [](const Axis& a) { return a.title_visible && !a.title.empty(); };

  // Each margin starts as plain padding and grows only for parts that are shown, so hidden labels
  // and titles give their room to the plot.
  double left = 4;
  double bottom = 4;
  double right = 8;
  double top = 6;
  if (shows_title(ch.left)) left += title_h + 4;
  if (shows_title(ch.bottom)) bottom += title_h + 2;
  if (lay.horizontal) {
    if (shows_labels(ch.left)) {
      double w = 0;
      for (const std::string& l : lay.labels) w = std::max(w, c.Measure(l, kLabelStyle).width);
      // Long captions may take at most 35% of the width, 140 of 400 pixels; when drawn they are
      // cut to the same limit.
      left += std::min(w, area.w * 0.35) + 6;
    }
    if (shows_labels(ch.bottom)) {
      bottom += label_h + 4;
      // The last value label is centred on the plot's right edge, so half of it sticks out.
      right = std::max(right, c.Measure(LabelOf(ch.bottom, lay.value.max), kLabelStyle).width / 2);
    }
  } else {
    if (shows_labels(ch.left)) left += LabelsWidth(c, ch.left, lay.value) + 6;
    if (shows_labels(ch.bottom)) bottom += (ch.bottom.alternate_labels ? 2 : 1) * label_h + 4;
    if (lay.has_right) {
      if (shows_labels(ch.right)) right += LabelsWidth(c, ch.right, lay.right) + 6;
      if (shows_title(ch.right)) right += title_h + 4;
    }
  }
  // This is the front plane. The back wall lies `depth` pixels further right and up, and that room
  // is taken off here.
  Rect plot{area.x + left, area.y + top + lay.depth, area.w - left - right - lay.depth,
            area.h - top - bottom - lay.depth};
  // When the margins leave too little, the plot takes the whole area, at least 4 by 4, which keeps
  // the slot size below above zero.
  if (plot.w < 4 || plot.h < 4)
    plot = Rect{area.x, area.y, std::max(area.w, 4.0), std::max(area.h, 4.0)};
  scene.plot = plot;
  const double d = lay.depth;

  // Walls.
  if (!ch.back_wall.transparent)
    c.FillRect(plot.x + d, plot.y - d, plot.w, plot.h, ch.back_wall.color);
  // The floor and the left side wall join the front plane to the shifted back wall; they exist
  // only in the 3-D look.
  if (d > 0) {
    const Rgb floor = ch.bottom_wall.transparent ? Darker(ch.background, 0.08)
                                                 : Darker(ch.bottom_wall.color, 0.06);
    c.FillPolygon({{plot.x, plot.bottom()},
                   {plot.x + d, plot.bottom() - d},
                   {plot.right() + d, plot.bottom() - d},
                   {plot.right(), plot.bottom()}},
                  floor);
    c.FillPolygon({{plot.x, plot.y},
                   {plot.x + d, plot.y - d},
                   {plot.x + d, plot.bottom() - d},
                   {plot.x, plot.bottom()}},
                  Darker(ch.back_wall.transparent ? ch.background : ch.back_wall.color, 0.1));
  }

  // Value grid and labels.
  auto to_val_px = [&](const Scale& s, double v) {
    // The share of the way from min to max. Vertical charts count up from the bottom because y
    // grows downwards: on a scale of 0 to 40 with height 200 and bottom 220, the value 10 lies at
    // 220 - 50 = 170.
    const double f = (v - s.min) / (s.max - s.min);
    return lay.horizontal ? plot.x + f * plot.w : plot.bottom() - f * plot.h;
  };
  // Grid lines lie on the back wall and are shifted by d, while the labels stay at the front edge.
  for (double t : lay.value.Ticks()) {
    const double p = to_val_px(lay.value, t);
    if (lay.horizontal) {
      c.Line(p + d, plot.y - d, p + d, plot.bottom() - d, kGridColor);
      if (shows_labels(val_axis))
        c.Text(p, plot.bottom() + 3, LabelOf(val_axis, t), kLabelStyle, Anchor::kTopCenter);
    } else {
      c.Line(plot.x + d, p - d, plot.right() + d, p - d, kGridColor);
      if (shows_labels(val_axis))
        c.Text(plot.x - 4, p, LabelOf(val_axis, t), kLabelStyle, Anchor::kMiddleRight);
    }
  }
  if (lay.has_right && shows_labels(ch.right))
    for (double t : lay.right.Ticks())
      c.Text(plot.right() + d + 4, to_val_px(lay.right, t) - d, LabelOf(ch.right, t), kLabelStyle,
             Anchor::kMiddleLeft);

  // Series.
  const std::size_t n = std::max<std::size_t>(lay.categories, 1);
  // The share of the axis that one category gets; n is at least 1, so there is no division by
  // zero.
  const double slot = (lay.horizontal ? plot.h : plot.w) / static_cast<double>(n);
  // Holds positions in ch.series, not in scene.active, since the colour lookup below is given that
  // index.
  std::vector<std::size_t> bar_series;
  for (std::size_t i = 0; i < ch.series.size(); ++i)
    if (ch.series[i].active && IsBar(ch.series[i].kind)) bar_series.push_back(i);
  // Stacked bars share one column, otherwise each bar series gets its own.
  const std::size_t groups = stacked ? 1 : std::max<std::size_t>(bar_series.size(), 1);
  // The group fills 72% of the slot and is centred in it. With a slot of 50 and two series side by
  // side, the group is 36 wide, each bar 18, and the bars start at 7 and 25.
  const double group_w = slot * 0.72;
  const double bar_w = std::max(1.0, group_w / static_cast<double>(groups));
  std::vector<double> stack_pos(n, 0);
  std::vector<double> stack_neg(n, 0);
  for (std::size_t g = 0; g < bar_series.size(); ++g) {
    const std::size_t si = bar_series[g];
    const Series& s = ch.series[si];
    const Scale& scale = s.uses_right_axis ? lay.right : lay.value;
    for (std::size_t i = 0; i < s.points.size() && i < n; ++i) {
      const double v = s.points[i].value;
      double base = 0;
      if (stacked) {
        // Takes the old total as the base before adding the value: 3 followed by 4 gives bars from
        // 0 to 3 and from 3 to 7. Negative values have a total of their own and grow the other
        // way.
        double& acc = v >= 0 ? stack_pos[i] : stack_neg[i];
        base = acc;
        acc += v;
      }
      const double from = to_val_px(scale, std::max(scale.min, base));
      const double to = to_val_px(scale, std::clamp(base + v, scale.min, scale.max));
      const double offset = i * slot + (slot - group_w) / 2 + (stacked ? 0 : g * bar_w);
      const Rgb color = scene.PointColor(si, i);
      // Thin bars get less depth so that their faces do not hide the neighbours: a width of 5
      // gives 3, a width of 20 the full 8.
      const double bd = std::min(d, bar_w * 0.6);
      if (lay.horizontal) {
        const double y = plot.y + offset;
        // A negative value ends before its base, so the smaller coordinate and the absolute length
        // make a proper rectangle.
        const double x0 = std::min(from, to);
        const double w = std::fabs(to - from);
        if (bd > 0) Bar3d(c, x0, y, w, bar_w, color, bd);
        c.FillRect(x0, y, w, bar_w, color);
        // StrokeRect takes one pixel off the size, so a bar under two pixels would have next to
        // nothing left to outline.
        if (w >= 2) c.StrokeRect(x0, y, w, bar_w, Darker(color, 0.3));
      } else {
        const double x = plot.x + offset;
        const double y0 = std::min(from, to);
        const double h = std::fabs(to - from);
        if (bd > 0 && h > 0) Bar3d(c, x, y0, bar_w, h, color, bd);
        c.FillRect(x, y0, bar_w, h, color);
        if (h >= 2) c.StrokeRect(x, y0, bar_w, h, Darker(color, 0.3));
      }
    }
  }
  // Lines come after the bars and stay visible on top of them. They are left out of horizontal
  // charts, where values run along x.
  for (std::size_t si = 0; si < ch.series.size(); ++si) {
    const Series& s = ch.series[si];
    if (!s.active || s.kind != SeriesKind::kLine || lay.horizontal) continue;
    const Scale& scale = s.uses_right_axis ? lay.right : lay.value;
    // Points sit in the middle of their slots, in line with the category labels and the bar
    // groups.
    std::vector<std::pair<double, double>> pts;
    for (std::size_t i = 0; i < s.points.size() && i < n; ++i)
      pts.emplace_back(plot.x + (i + 0.5) * slot,
                       to_val_px(scale, std::clamp(s.points[i].value, scale.min, scale.max)));
    const Rgb color = scene.SeriesColor(si);
    for (std::size_t i = 1; i < pts.size(); ++i)
      c.Line(pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second, color, 2);
    // A single point has no segment to draw, so it gets a marker even when markers are off.
    if (s.show_points || pts.size() == 1)
      for (const auto& [x, y] : pts) c.FillCircle(x, y, 3, color);
  }
  if (gantt) {
    for (std::size_t si = 0; si < ch.series.size(); ++si) {
      const Series& s = ch.series[si];
      if (!s.active || s.kind != SeriesKind::kGantt) continue;
      for (std::size_t b = 0; b < s.bars.size(); ++b) {
        const GanttBar& bar = s.bars[b];
        // Finds the slot of the row number. gantt_rows is sorted and was collected from these same
        // series, so the row is always found.
        const std::size_t row = static_cast<std::size_t>(
            std::lower_bound(gantt_rows.begin(), gantt_rows.end(), bar.row) - gantt_rows.begin());
        const double x0 = to_val_px(lay.value, std::min(bar.start, bar.end));
        const double x1 = to_val_px(lay.value, std::max(bar.start, bar.end));
        // 70% of the slot, but between 1 and 10 pixels: a slot of 8 gives 5.6, a slot of 30 gives
        // 10.
        const double bh = std::max(1.0, std::min(slot * 0.7, 10.0));
        const double y = plot.y + row * slot + (slot - bh) / 2;
        // The colour goes by row, not by bar, so bars on one line look alike. The palette must not
        // be empty.
        const Rgb color =
            s.color_each_point ? scene.palette[row % scene.palette.size()] : scene.SeriesColor(si);
        // At least two pixels wide, so that a bar without duration can still be seen.
        c.FillRect(x0, y, std::max(2.0, x1 - x0), bh, color);
      }
    }
  }

  // Axis lines.
  c.Line(plot.x, plot.y, plot.x, plot.bottom(), kAxisColor);
  // Drawn after the series so that bars do not cover the base line.
  c.Line(plot.x, plot.bottom(), plot.right(), plot.bottom(), kAxisColor);

  // Category labels.
  if (shows_labels(cat_axis) && lay.categories > 0) {
    double widest = 0;
    for (const std::string& l : lay.labels)
      widest = std::max(widest, c.Measure(l, kLabelStyle).width);
    if (lay.horizontal) {
      // Leaves out labels when rows are narrower than the text: a label height of 14 with slots of
      // 5 shows every third one.
      const std::size_t stride =
          std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(label_h / slot)));
      for (std::size_t i = 0; i < lay.categories; i += stride)
        c.Text(plot.x - 4, plot.y + (i + 0.5) * slot,
               c.Fit(lay.labels[i], kLabelStyle, area.w * 0.35), kLabelStyle, Anchor::kMiddleRight);
    } else {
      // Alternating labels have their neighbour on the other row, so each may use two slots.
      const double room = slot * (ch.bottom.alternate_labels ? 2 : 1);
      // For a widest label of 90 and slots of 30, 94 / 30 rounds up to every fourth label, or to
      // every second one with alternating rows. Widths count up to 120 only, so one very long
      // label does not push out most others; Fit shortens it.
      const std::size_t stride = std::max<std::size_t>(
          1, static_cast<std::size_t>(std::ceil((std::min(widest, 120.0) + 4) / room)));
      // Counts the labels drawn. With a stride of 2 the index i is always even and would put them
      // all on one row.
      std::size_t shown = 0;
      for (std::size_t i = 0; i < lay.categories; i += stride, ++shown) {
        const double row = ch.bottom.alternate_labels ? static_cast<double>(shown % 2) : 0;
        c.Text(plot.x + (i + 0.5) * slot, plot.bottom() + 3 + row * label_h,
               c.Fit(lay.labels[i], kLabelStyle, room * stride - 2), kLabelStyle,
               Anchor::kTopCenter);
      }
    }
  }

  // Axis titles.
  if (shows_title(ch.left))
    c.Text(area.x + title_h / 2 + 1, plot.y + plot.h / 2, ch.left.title, kAxisTitleStyle,
           Anchor::kCenter, -90);
  // Titles are placed from the edges of `area`, in the room the margins kept free, and centred
  // along the plot.
  if (shows_title(ch.bottom))
    c.Text(plot.x + plot.w / 2, area.bottom() - 1, ch.bottom.title, kAxisTitleStyle,
           Anchor::kBottomCenter);
  if (lay.has_right && shows_title(ch.right))
    c.Text(area.right() - title_h / 2 - 1, plot.y + plot.h / 2, ch.right.title, kAxisTitleStyle,
           Anchor::kCenter, 90);
}

}  // namespace orv::chart::draw
