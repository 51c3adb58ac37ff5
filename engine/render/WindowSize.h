#pragma once

#include <glm/vec2.hpp>

#include <optional>
#include <string_view>

namespace engine {

/// The game's portrait aspect, width:height = 1248:2688.
inline constexpr int kPortraitAspectWidth = 1248;
inline constexpr int kPortraitAspectHeight = 2688;

/// Parses a "--window" value such as "540x1163". Empty when the text is not two positive
/// integers (at most 16384) joined by 'x'.
std::optional<glm::ivec2> parseWindowSize(std::string_view text);

/// The largest portrait window that fits in `usable` (a display's usable area in screen
/// coordinates), using `fill` of its height and never less than 1x1.
glm::ivec2 fitPortrait(glm::ivec2 usable, float fill = 0.9f);

}  // namespace engine
