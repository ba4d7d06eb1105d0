/*
 * Turns a chart into PNG bytes in memory and, on request, into a file. The scene is painted on a
 * cairo image in a fixed order: background, title, legend, then the plot, with title and legend
 * each taking their room from one shared area. Encoding follows once drawing is done, and the
 * export writes the finished bytes under a temporary name before moving them into place.
 */
#include <cairo.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/chart/draw.h"
#include "platform/chart/font_map.h"
#include "platform/chart/palettes.h"
#include "platform/chart/png_export.h"

namespace orv::chart {
namespace {

// Owns all three handles, so each return from RenderPng releases them, the error returns included.
struct Surface {
  cairo_surface_t* surface;
  cairo_t* cr;
  PangoContext* pango;
  ~Surface() {
    g_object_unref(pango);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

// Cairo may hand over the image in several pieces, so each is appended to the string behind
// closure.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

int ClampSide(int v) { return std::clamp(v, 1, kMaxImageSide); }

void DrawScene(Canvas& canvas, const Chart& chart, int width, int height) {
  // The active list holds pointers into chart.series, so that vector must not change while the
  // scene is in use.
  draw::Scene scene{canvas, chart, Palette(chart.palette), {}, {}};
  for (const Series& s : chart.series)
    if (s.active) scene.active.push_back(&s);

  canvas.FillRect(0, 0, width, height, chart.background);
  draw::Rect area{6, 6, width - 12.0, height - 12.0};
  if (!chart.title.empty()) {
    canvas.Text(width / 2.0, 4, canvas.Fit(chart.title, draw::kTitleStyle, width - 8.0),
                draw::kTitleStyle, Anchor::kTopCenter);
    const double title_h = canvas.Measure(chart.title, draw::kTitleStyle).height + 4;
    area.y += title_h;
    area.h -= title_h;
  }
  if (chart.legend.visible) draw::DrawLegend(scene, area);
  // Too little room for a plot leaves the image with just what has been drawn so far.
  if (area.w < 4 || area.h < 4) return;

  // The first active series decides how the whole chart is drawn. With none active, the bar kind
  // leads to the empty plot below.
  const SeriesKind kind =
      scene.active.empty() ? SeriesKind::kVerticalBar : scene.active.front()->kind;
  // The hook paints over the background, title and legend already on the canvas.
  if (scene.active.empty() && chart.before_draw) {
    chart.before_draw(canvas);  // a chart drawn wholly by its hook
    return;
  }
  switch (kind) {
    case SeriesKind::kPie:
      draw::DrawPie(scene, area);
      break;
    case SeriesKind::kMap:
      draw::DrawMap(scene, area);
      break;
    default:
      if (scene.active.empty())
        draw::DrawEmptyPlot(scene, area);
      else
        draw::DrawCartesian(scene, area);
      break;
  }
}

}  // namespace

Result<std::string> RenderPng(const Chart& chart) {
  const int width = ClampSide(chart.width);
  const int height = ClampSide(chart.height);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  Surface s{surface, cr, ThreadFonts().NewContext()};
  // Cairo reports failure through a surface in an error state, not a null pointer, so the status
  // has to be asked for.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    return Status::Io(std::string("chart: cannot make an image of ") + std::to_string(width) +
                      " x " + std::to_string(height) + ": " +
                      cairo_status_to_string(cairo_surface_status(surface)));
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  Canvas canvas(cr, s.pango);
  DrawScene(canvas, chart, width, height);
  cairo_surface_flush(surface);
  std::string png;
  const cairo_status_t st = cairo_surface_write_to_png_stream(surface, AppendBytes, &png);
  if (st != CAIRO_STATUS_SUCCESS)
    return Status::Io(std::string("chart: cannot encode the image: ") + cairo_status_to_string(st));
  return png;
}

Result<ImageSize> ExportPng(const Chart& chart, const std::filesystem::path& file) {
  Result<std::string> png = RenderPng(chart);
  if (!png.ok()) return png.status();
  std::filesystem::path temp = file;
  // The temporary file sits beside the target, so the rename stays on one file system and replaces
  // it in one step. The process id keeps two processes from sharing a name.
  temp += ".tmp" + std::to_string(::getpid());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr)
    return Status::Io("Cannot write the chart image " + file.string() + ": " + std::strerror(errno),
                      errno);
  const bool written = std::fwrite(png->data(), 1, png->size(), f) == png->size();
  // Closing flushes buffered data, so a full disk may show up only here. The file is closed even
  // after a short write.
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(temp, ec);
    return Status::Io("Cannot write the chart image " + file.string());
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    // The status is built before the clean-up because remove overwrites ec.
    const Status failed = Status::Io(
        "Cannot write the chart image " + file.string() + ": " + ec.message(), ec.value());
    std::filesystem::remove(temp, ec);
    return failed;
  }
  // The same clamp as in RenderPng, so the reported size matches the image.
  return ImageSize{ClampSide(chart.width), ClampSide(chart.height)};
}

}  // namespace orv::chart
