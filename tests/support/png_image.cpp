/*
 * Decodes a PNG through cairo into a flat list of colours that tests can count and scan. FromFile
 * reads the bytes and hands them to FromBytes, which checks the signature, lets cairo pull the
 * data through ReadBytes and copies the pixels out row by row. The counting methods then compare
 * those pixels with a wanted colour through Close.
 */
#include "support/png_image.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace orv::test {
namespace {

struct Reader {
  const std::string* bytes;
  std::size_t pos = 0;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  // cairo needs exactly length bytes, so a short rest is an error, not a partial read.
  if (r->pos + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes->data() + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// Each channel is judged alone: with tolerance 5, 250 matches 255 but 249 does not, whatever the
// other two are.
bool Close(Pixel a, Pixel b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

}  // namespace

bool HasPngSignature(const std::string& bytes) {
  return bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

std::optional<PngImage> PngImage::FromBytes(const std::string& bytes) {
  if (!HasPngSignature(bytes)) return std::nullopt;
  Reader reader{&bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadBytes, &reader);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return std::nullopt;
  }
  cairo_surface_flush(s);
  PngImage img;
  img.width_ = cairo_image_surface_get_width(s);
  img.height_ = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  img.pixels_.reserve(static_cast<std::size_t>(img.width_) * img.height_);
  for (int y = 0; y < img.height_; ++y)
    for (int x = 0; x < img.width_; ++x) {
      std::uint32_t v;
      // Rows are stride bytes apart, which can exceed 4 * width. cairo keeps such a pixel as one
      // native-endian 32-bit value, so the shifts work on any byte order: 0xFF336699 gives 0x33,
      // 0x66, 0x99, and the top byte is dropped.
      std::memcpy(&v, data + static_cast<std::size_t>(y) * stride + 4 * x, 4);
      img.pixels_.push_back(Pixel{static_cast<std::uint8_t>(v >> 16),
                                  static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    }
  cairo_surface_destroy(s);
  return img;
}

std::optional<PngImage> PngImage::FromFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromBytes(bytes);
}

int PngImage::RunsInRow(int y, Pixel color, int tolerance) const {
  int runs = 0;
  bool in = false;
  for (int x = 0; x < width_; ++x) {
    const bool hit = Close(At(x, y), color, tolerance);
    // Only the step from miss to hit counts: miss, hit, hit, miss, hit makes 2 runs.
    if (hit && !in) ++runs;
    in = hit;
  }
  return runs;
}

int PngImage::RunsInColumn(int x, Pixel color, int tolerance) const {
  int runs = 0;
  bool in = false;
  for (int y = 0; y < height_; ++y) {
    const bool hit = Close(At(x, y), color, tolerance);
    if (hit && !in) ++runs;
    in = hit;
  }
  return runs;
}

int PngImage::Count(Pixel color, int tolerance) const {
  int n = 0;
  for (const Pixel& p : pixels_) n += Close(p, color, tolerance) ? 1 : 0;
  return n;
}

}  // namespace orv::test
