#pragma once

#include <string>

namespace backend {

/// Frames of the generated promotion video: square, stacked top to bottom in one PNG.
inline constexpr int kPromoFrameSize = 96;
inline constexpr int kPromoFrames = 12;

/// The PNG bytes of a small looping animation (a ball bouncing across stripes), made here so the
/// backend ships no media file.
std::string promoVideoPng();

/// PNG bytes of RGBA8 pixels, top row first.
std::string encodePng(int width, int height, const unsigned char* rgba);

}  // namespace backend
