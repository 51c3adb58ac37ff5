/*
 * Draws twelve frames of a bouncing ball into one tall RGBA buffer and packs it as a PNG held in
 * memory. The encoder puts a filter byte before each row, deflates the result with zlib and wraps
 * it in chunks framed by a length and a CRC. No state is kept between calls, so each call draws
 * and compresses the picture anew.
 */
#include "backend/PromoVideo.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace backend {

namespace {

// Most significant byte first, as PNG wants: 96 becomes 00 00 00 60.
void put32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// The length counts the data alone, while the CRC covers the type and the data; a PNG reader
// expects exactly this split.
void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string encodePng(int width, int height, const unsigned char* rgba) {
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * 4));
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // no filter
    raw.append(reinterpret_cast<const char*>(rgba) + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
  }
  // packedSize goes in as the worst-case room and comes back as the bytes written, so the buffer
  // is trimmed afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  return png;
}

std::string promoVideoPng() {
  const int n = kPromoFrameSize;
  std::vector<unsigned char> px(static_cast<size_t>(n) * n * kPromoFrames * 4);
  for (int f = 0; f < kPromoFrames; ++f) {
    const double t = static_cast<double>(f) / kPromoFrames;
    const double bx = n * (0.2 + 0.6 * t);
    const double by = n * (0.75 - 0.5 * std::fabs(std::sin(t * 3.14159265 * 2.0)));
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        unsigned char* p = &px[((static_cast<size_t>(f) * n + y) * n + x) * 4];
        // Stripes repeat every 24 pixels and shift by 4 a frame; 12 frames shift them by 48, two
        // full periods, so they loop without a jump.
        const bool stripe = ((x + y + f * 4) / 12) % 2 == 0;
        p[0] = stripe ? 40 : 60;
        p[1] = stripe ? 90 : 120;
        p[2] = stripe ? 200 : 230;
        p[3] = 255;
        const double dx = x - bx, dy = y - by;
        if (dx * dx + dy * dy < 14.0 * 14.0) {
          p[0] = 255;
          p[1] = 190;
          p[2] = 40;
        }
        if (y > n - 10) {
          p[0] = 70;
          p[1] = 200;
          p[2] = 90;
        }
      }
    }
  }
  return encodePng(n, n * kPromoFrames, px.data());
}

}  // namespace backend
