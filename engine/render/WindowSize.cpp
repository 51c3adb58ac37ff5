/*
 * Turns a size text into a checked pair of sides, and derives a portrait window size from a
 * display's usable area.
 */
#include "engine/render/WindowSize.h"

#include <algorithm>
#include <charconv>

namespace engine {
namespace {

constexpr int kMaxSide = 16384;

std::optional<int> parseSide(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Comparing ptr with the end refuses trailing text, so "540x1163x2" fails on its second side
  // "1163x2". A number too large for int fails through ec.
  if (ec != std::errc() || ptr != end || text.empty() || value <= 0 || value > kMaxSide) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<glm::ivec2> parseWindowSize(std::string_view text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  auto w = parseSide(text.substr(0, x));
  auto h = parseSide(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return glm::ivec2(*w, *h);
}

// Height leads and width limits. For 1920x1080 at 0.9 the height is 972 and the width 451; for
// 500x2000 the width would pass 450, so it becomes 450 and the height 969.
glm::ivec2 fitPortrait(glm::ivec2 usable, float fill) {
  const double maxW = std::max(1, usable.x) * static_cast<double>(fill);
  const double maxH = std::max(1, usable.y) * static_cast<double>(fill);
  double h = maxH;
  double w = h * kPortraitAspectWidth / kPortraitAspectHeight;
  if (w > maxW) {
    w = maxW;
    h = w * kPortraitAspectHeight / kPortraitAspectWidth;
  }
  // The small bias keeps float noise in `fill` from losing a whole pixel.
  return {std::max(1, static_cast<int>(w + 1e-3)), std::max(1, static_cast<int>(h + 1e-3))};
}

}  // namespace engine
