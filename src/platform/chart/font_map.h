#pragma once
// The kit's one pinned font: DejaVu Sans (regular and bold) from fonts-dejavu-core, loaded into a
// private font configuration so that no other installed font and no user setting changes how a
// chart looks. Text is drawn in gray-scale antialiasing without hinting, so images are the same
// on every machine with the same cairo and pango.

#include <filesystem>

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace orv::chart {

inline constexpr const char* kPinnedFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kPinnedFontBold =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class PinnedFonts {
 public:
  PinnedFonts();
  ~PinnedFonts();
  PinnedFonts(const PinnedFonts&) = delete;
  PinnedFonts& operator=(const PinnedFonts&) = delete;

  // A new context of the font map with the kit's font options; the caller unrefs it.
  PangoContext* NewContext() const;
  // False when the pinned font files were missing and the system's fonts are used instead.
  bool pinned() const { return pinned_; }

 private:
  PangoFontMap* map_ = nullptr;
  bool pinned_ = false;
};

// The font map of the calling thread, made on first use (pango font maps are not shared across
// threads).
const PinnedFonts& ThreadFonts();

}  // namespace orv::chart
