#pragma once

#include <glm/vec4.hpp>
#include <optional>
#include <string_view>

/// HTML colour text to an RGBA colour with components in [0, 1].
struct ColorUtility {
  /// Accepts "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits in either case; alpha 1 when
  /// absent) and the colour names black, white, red, green, blue, yellow, cyan, aqua, magenta,
  /// fuchsia, lime, grey/gray, silver, maroon, olive, navy, purple, teal, orange, brown,
  /// darkblue and lightblue, in any case. Nothing else (no surrounding spaces).
  static std::optional<glm::vec4> ParseHtmlString(std::string_view text);
  /// The same, in the out-parameter form; `color` is left alone when false is returned.
  static bool TryParseHtmlString(std::string_view text, glm::vec4& color);
};
