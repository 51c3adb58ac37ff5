#pragma once

#include <cstdint>

namespace engine {

/// Line alignment inside a wrapped text block.
enum class TextAlign : uint8_t { Left, Center, Right };

/// Everything that changes the pixels of a rasterized text. Colours are not part of it: a
/// text texture is drawn tinted, so recolouring never rasterizes again.
struct TextStyle {
  int pixelSize = 32;
  bool bold = false;
  /// Outline thickness in pixels (0: none), drawn in the item's outline colour.
  int outline = 0;
  /// Wrap lines longer than this many pixels (0: one line per '\n').
  int wrapWidth = 0;
  TextAlign align = TextAlign::Center;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

}  // namespace engine
