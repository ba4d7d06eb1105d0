#pragma once
// The drawing surface handed to a chart's custom-draw hook and used by the renderer itself:
// rectangles, lines, polygons and text in the kit's one pinned font, in image pixels.

#include <string_view>
#include <utility>
#include <vector>

#include "platform/chart/color.h"

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;

namespace orv::chart {

struct TextStyle {
  double size_px = 11;
  bool bold = false;
  Rgb color = kBlack;
};

// Where a text is placed relative to its (x, y) point.
enum class Anchor {
  kTopLeft,
  kTopCenter,
  kTopRight,
  kMiddleLeft,
  kCenter,
  kMiddleRight,
  kBottomCenter
};

struct TextExtent {
  double width = 0;
  double height = 0;
};

class Canvas {
 public:
  // Draws on `cr` with fonts from `pango`; neither is owned.
  Canvas(cairo_t* cr, PangoContext* pango) : cr_(cr), pango_(pango) {}

  void FillRect(double x, double y, double w, double h, Rgb color, double alpha = 1.0);
  void StrokeRect(double x, double y, double w, double h, Rgb color, double line_width = 1.0);
  void Line(double x1, double y1, double x2, double y2, Rgb color, double line_width = 1.0);
  void FillPolygon(const std::vector<std::pair<double, double>>& points, Rgb color,
                   double alpha = 1.0);
  void StrokePolygon(const std::vector<std::pair<double, double>>& points, Rgb color,
                     double line_width = 1.0);
  // A filled arrow head pointing right with its tip at (x, y).
  void ArrowRight(double x, double y, double size, Rgb color);
  void FillCircle(double cx, double cy, double radius, Rgb color);

  TextExtent Measure(std::string_view text, const TextStyle& style) const;
  // Draws one line of text (UTF-8; invalid bytes are shown as replacement marks).
  void Text(double x, double y, std::string_view text, const TextStyle& style,
            Anchor anchor = Anchor::kTopLeft, double rotate_degrees = 0);
  // The text cut with "..." so that it is at most `max_width` wide.
  std::string Fit(std::string_view text, const TextStyle& style, double max_width) const;

  cairo_t* cairo() const { return cr_; }

 private:
  cairo_t* cr_;
  PangoContext* pango_;
};

}  // namespace orv::chart
