#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// Deepest nesting of arrays and objects accepted in a JSON resource.
inline constexpr int kMaxJsonDepth = 64;

/// A short description of a JSON value for error lines: its type and the start of its text
/// ("string \"abc\"", "number 1.5", "an array of 200 elements"). Never throws, also not for
/// strings that are not valid UTF-8.
std::string describeJson(const nlohmann::json& j);

/// Parses `text` as JSON. Refuses documents nested deeper than `maxDepth` before parsing them.
/// On failure returns nullopt and sets `error` to one line with the line and column (without the
/// file name: callers add it). Never throws.
std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error, int maxDepth = kMaxJsonDepth);

/// The message of a JSON library exception without its "[json.exception.x.y] " prefix.
std::string jsonErrorText(const std::exception& e);

/// `text` parsed (as parseJson does) and converted to T by its from_json; nullopt with `error`
/// set when either step fails. Never throws.
template <class T>
std::optional<T> parseJsonAs(std::string_view text, std::string& error, int maxDepth = kMaxJsonDepth) {
  std::optional<nlohmann::json> j = parseJson(text, error, maxDepth);
  if (!j) return std::nullopt;
  try {
    return j->get<T>();
  } catch (const std::exception& e) {
    error = "JSON value does not fit: " + jsonErrorText(e);
  }
  return std::nullopt;
}

}  // namespace engine
