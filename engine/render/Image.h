#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// RGBA8 pixels in memory, top row first (screenshots, generated textures).
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  struct Pixel {
    uint8_t r, g, b, a;
  };
  /// The pixel at (x, y), y = 0 the top row; {0,0,0,0} outside the image.
  Pixel at(int x, int y) const;
};

/// Writes a PNG. False (and an error line naming the file) when it cannot be written.
bool savePng(const PixelImage& image, const std::string& path);
/// Reads a PNG or other image file into RGBA8. False (and an error line naming the file) on failure.
bool loadImage(const std::string& path, PixelImage& out);

}  // namespace engine
