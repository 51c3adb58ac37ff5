#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// Deepest nesting of arrays and objects accepted in a JSON resource.
inline constexpr int kMaxJsonDepth = 64;

/// Parses `text` as JSON. Refuses documents nested deeper than `maxDepth` before parsing them.
/// On failure returns nullopt and sets `error` to one line with the line and column (without the
/// file name: callers add it). Never throws.
std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error, int maxDepth = kMaxJsonDepth);

}  // namespace engine
