/*
 * Builds a Pango font map limited to the two pinned files when both can be loaded, and otherwise
 * leaves it on the system's fonts. Each context made from it gets the same rendering options.
 */
#include "platform/chart/font_map.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <system_error>

namespace orv::chart {
namespace {

// The error code overload turns a failed lookup into false instead of an exception.
bool FileExists(const char* path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

PinnedFonts::PinnedFonts() {
  // A private fontconfig setup needs the FreeType backend; where cairo lacks it, the default map
  // is used.
  map_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (map_ == nullptr) map_ = pango_cairo_font_map_new();
  if (FileExists(kPinnedFontRegular) && FileExists(kPinnedFontBold) && PANGO_IS_FC_FONT_MAP(map_)) {
    FcConfig* config = FcConfigCreate();
    const bool added =
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kPinnedFontRegular)) &&
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kPinnedFontBold));
    // Both files must load, or the map keeps its default configuration.
    if (added) {
      pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map_), config);
      pinned_ = true;
    }
    FcConfigDestroy(config);  // the font map holds its own reference
  }
  // At 72 dots per inch one point equals one pixel.
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map_), 72.0);
}

PinnedFonts::~PinnedFonts() {
  if (map_ != nullptr) g_object_unref(map_);
}

PangoContext* PinnedFonts::NewContext() const {
  PangoContext* ctx = pango_font_map_create_context(map_);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(ctx, options);
  cairo_font_options_destroy(options);
  return ctx;
}

const PinnedFonts& ThreadFonts() {
  // Each thread's map is freed when that thread ends, so the reference must not outlive it.
  thread_local const PinnedFonts fonts;
  return fonts;
}

}  // namespace orv::chart
