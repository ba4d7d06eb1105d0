/*
 * Turns chart drawing calls into cairo paths and Pango layouts. Each shape method sets its own
 * colour, and its line width when stroking, then builds a path that the fill or stroke uses up, so
 * callers need not prepare any drawing state. Measure and Text both build their layout through
 * MakeLayout, which cleans the bytes with ValidUtf8 first; that is why a measured size matches
 * what is drawn. Fit relies on Measure to shorten text.
 */
#include "platform/chart/canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

namespace orv::chart {
namespace {

void SetColor(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// Pango wants valid UTF-8; log and table values may be Latin-1 or broken.
std::string ValidUtf8(std::string_view text) {
  // Copies the longest valid run, converts the one byte that stopped it, and goes on behind that
  // byte. A lone 0xE9 becomes the two bytes 0xC3 0xA9 (é), while valid UTF-8 around it is kept.
  std::string out;
  out.reserve(text.size());
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* bad = nullptr;
    g_utf8_validate(p, end - p, &bad);
    if (bad == nullptr) bad = end;
    out.append(p, bad);
    if (bad < end) {
      // A byte that is not UTF-8 is read as Latin-1, which is what older logs hold.
      const auto byte = static_cast<unsigned char>(*bad);
      char buf[8];
      const int n = g_unichar_to_utf8(byte, buf);
      out.append(buf, static_cast<std::size_t>(n));
      p = bad + 1;
    } else {
      p = end;
    }
  }
  return out;
}

// Releases the reference that MakeLayout hands to its caller.
struct LayoutHolder {
  PangoLayout* layout;
  ~LayoutHolder() { g_object_unref(layout); }
};

// The caller owns the returned layout. The local description and string may go away on return
// because Pango keeps its own copies.
PangoLayout* MakeLayout(PangoContext* pango, std::string_view text, const TextStyle& style) {
  PangoLayout* layout = pango_layout_new(pango);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, "DejaVu Sans");
  pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // Absolute sizes are in Pango units: 11 px is passed as 11 * 1024 = 11264, independent of the
  // screen resolution.
  pango_font_description_set_absolute_size(desc, style.size_px * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  const std::string valid = ValidUtf8(text);
  pango_layout_set_text(layout, valid.data(), static_cast<int>(valid.size()));
  return layout;
}

}  // namespace

void Canvas::FillRect(double x, double y, double w, double h, Rgb color, double alpha) {
  SetColor(cr_, color, alpha);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
}

void Canvas::StrokeRect(double x, double y, double w, double h, Rgb color, double line_width) {
  SetColor(cr_, color, 1.0);
  cairo_set_line_width(cr_, line_width);
  // A stroke is centred on its path, so the path is moved in by half a pixel. With x = 10, w = 20
  // and line width 1 it runs from 10.5 to 29.5 and covers exactly 10 to 30, inside the rectangle
  // and without blurred edges.
  cairo_rectangle(cr_, x + 0.5, y + 0.5, w - 1, h - 1);
  cairo_stroke(cr_);
}

void Canvas::Line(double x1, double y1, double x2, double y2, Rgb color, double line_width) {
  SetColor(cr_, color, 1.0);
  cairo_set_line_width(cr_, line_width);
  cairo_move_to(cr_, x1, y1);
  cairo_line_to(cr_, x2, y2);
  cairo_stroke(cr_);
}

void Canvas::FillPolygon(const std::vector<std::pair<double, double>>& points, Rgb color,
                         double alpha) {
  // Fewer than three points enclose no area; this also protects the access to points[0].
  if (points.size() < 3) return;
  SetColor(cr_, color, alpha);
  cairo_move_to(cr_, points[0].first, points[0].second);
  for (std::size_t i = 1; i < points.size(); ++i)
    cairo_line_to(cr_, points[i].first, points[i].second);
  cairo_close_path(cr_);
  cairo_fill(cr_);
}

void Canvas::StrokePolygon(const std::vector<std::pair<double, double>>& points, Rgb color,
                           double line_width) {
  // Two points are enough here, since they still give a visible line.
  if (points.size() < 2) return;
  SetColor(cr_, color, 1.0);
  cairo_set_line_width(cr_, line_width);
  cairo_move_to(cr_, points[0].first, points[0].second);
  for (std::size_t i = 1; i < points.size(); ++i)
    cairo_line_to(cr_, points[i].first, points[i].second);
  cairo_close_path(cr_);
  cairo_stroke(cr_);
}

void Canvas::ArrowRight(double x, double y, double size, Rgb color) {
  FillPolygon({{x, y}, {x - size, y - size / 2}, {x - size, y + size / 2}}, color);
}

void Canvas::FillCircle(double cx, double cy, double radius, Rgb color) {
  SetColor(cr_, color, 1.0);
  // Without a new sub-path, cairo_arc would draw a line from any current point to the start of the
  // arc.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, cx, cy, radius, 0, 2 * G_PI);
  cairo_fill(cr_);
}

TextExtent Canvas::Measure(std::string_view text, const TextStyle& style) const {
  LayoutHolder holder{MakeLayout(pango_, text, style)};
  int w = 0;
  int h = 0;
  pango_layout_get_pixel_size(holder.layout, &w, &h);
  return {static_cast<double>(w), static_cast<double>(h)};
}

void Canvas::Text(double x, double y, std::string_view text, const TextStyle& style, Anchor anchor,
                  double rotate_degrees) {
  if (text.empty()) return;
  LayoutHolder holder{MakeLayout(pango_, text, style)};
  int w = 0;
  int h = 0;
  pango_layout_get_pixel_size(holder.layout, &w, &h);
  // Offset from the anchor point to the layout's top-left corner, which is where Pango starts
  // drawing. A 40 by 12 text with kCenter gets (-20, -6).
  double dx = 0;
  double dy = 0;
  switch (anchor) {
    case Anchor::kTopLeft:
      break;
    case Anchor::kTopCenter:
      dx = -w / 2.0;
      break;
    case Anchor::kTopRight:
      dx = -w;
      break;
    case Anchor::kMiddleLeft:
      dy = -h / 2.0;
      break;
    case Anchor::kCenter:
      dx = -w / 2.0;
      dy = -h / 2.0;
      break;
    case Anchor::kMiddleRight:
      dx = -w;
      dy = -h / 2.0;
      break;
    case Anchor::kBottomCenter:
      dx = -w / 2.0;
      dy = -h;
      break;
  }
  cairo_save(cr_);
  // The origin moves to (x, y) before the rotation and the anchor offset is applied after it, so
  // the text turns around its anchor point. Positive angles turn clockwise, as y grows downwards.
  cairo_translate(cr_, x, y);
  if (rotate_degrees != 0) cairo_rotate(cr_, rotate_degrees * G_PI / 180.0);
  cairo_move_to(cr_, dx, dy);
  SetColor(cr_, style.color, 1.0);
  // The layout was made before the transformation, so it has to be told about the current one.
  pango_cairo_update_layout(cr_, holder.layout);
  pango_cairo_show_layout(cr_, holder.layout);
  cairo_restore(cr_);
}

// Text that fits is returned as it came. Otherwise characters are dropped one at a time, with a
// new measurement each time. The result can be just "...", and is empty when even that is too
// wide.
std::string Canvas::Fit(std::string_view text, const TextStyle& style, double max_width) const {
  if (Measure(text, style).width <= max_width) return std::string(text);
  std::string cut = ValidUtf8(text);
  while (!cut.empty()) {
    // Drop one whole UTF-8 character from the end.
    std::size_t n = cut.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(cut[n]) & 0xC0) == 0x80) --n;
    // n is now at the character's first byte: bytes of the form 10xxxxxx only continue a
    // character, and cutting between them would leave broken UTF-8.
    cut.resize(n);
    if (Measure(cut + "...", style).width <= max_width) return cut + "...";
  }
  return {};
}

}  // namespace orv::chart
