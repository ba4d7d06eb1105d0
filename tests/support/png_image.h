#pragma once
// A PNG file read back for tests: its size and pixels, and the runs of one colour along a line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orv::test {

struct Pixel {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

class PngImage {
 public:
  // Null when the bytes are not a PNG image.
  static std::optional<PngImage> FromBytes(const std::string& bytes);
  static std::optional<PngImage> FromFile(const std::filesystem::path& file);

  int width() const { return width_; }
  int height() const { return height_; }
  Pixel At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  // The number of separate runs of pixels close to `color` (each channel within `tolerance`)
  // along row y.
  int RunsInRow(int y, Pixel color, int tolerance = 8) const;
  int RunsInColumn(int x, Pixel color, int tolerance = 8) const;
  // The number of pixels close to `color` in the whole image.
  int Count(Pixel color, int tolerance = 8) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

// True when the bytes start with the PNG signature.
bool HasPngSignature(const std::string& bytes);

}  // namespace orv::test
