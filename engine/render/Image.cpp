/*
 * Moves RGBA8 images between PixelImage and PNG files through libpng's simplified API. The writer
 * and the loader share one layout, four bytes a pixel with packed rows, and at() indexes into the
 * same layout.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <vector>

#include "engine/core/Log.h"

namespace engine {

PixelImage::Pixel PixelImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // Widened to size_t before multiplying, so a large image does not overflow int. With width 4,
  // pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool savePng(const PixelImage& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    Log::error("[render] no pixels to write to '" + path + "'");
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  const bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
  if (!ok) Log::error("[render] cannot write PNG '" + path + "': " + png.message);
  png_image_free(&png);
  return ok;
}

bool loadImage(const std::string& path, PixelImage& out) {
  // Every image of the game is a PNG; libpng reads it straight to 8-bit RGBA (palettes, grey,
  // 16-bit and missing alpha expanded), with no other image format's library loaded.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    Log::error("[render] image '" + path + "' does not load: " + png.message);
    png_image_free(&png);
    return false;
  }
  // Must be set between begin and finish: it picks the conversion, and PNG_IMAGE_SIZE below counts
  // bytes by it.
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
    Log::error("[render] image '" + path + "' does not load: " + png.message);
    png_image_free(&png);
    return false;
  }
  // `out` is written only once the whole decode has succeeded; a failed load leaves it as it was.
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.rgba = std::move(pixels);
  return true;
}

}  // namespace engine
