#pragma once

#include <exception>
#include <memory>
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


/// Overwrites `dst` with `src`, keeping dst's storage where the two have the same shape
/// (objects with the same keys, arrays of the same length, strings): a record refilled over and
/// over costs no allocation once its strings have grown to size. Where the shapes differ, dst
/// becomes a plain copy.
void assignJsonInPlace(nlohmann::json& dst, const nlohmann::json& src);

/// The member `key` of `object`, added as null when missing (and `object` made an object when it
/// is not one). Found without making a key string, so refilling a kept object allocates nothing.
nlohmann::json& jsonMember(nlohmann::json& object, std::string_view key);

/// `slot` set to the string `text`, in the string it already holds when it holds one.
void setJsonText(nlohmann::json& slot, std::string_view text);

/// Writes JSON text into a buffer it keeps: values as json::dump(-1, ' ', false,
/// error_handler_t::replace) writes them, without a fresh string or serializer for each.
class JsonWriter {
 public:
  JsonWriter();
  ~JsonWriter();
  JsonWriter(JsonWriter&&) noexcept;
  JsonWriter& operator=(JsonWriter&&) noexcept;

  /// Empties the text; its capacity stays.
  void clear();
  void reserve(size_t size);
  void write(const nlohmann::json& value);
  /// Appends `text` as it stands (punctuation, text already known to be valid JSON).
  void writeRaw(std::string_view text);
  const std::string& text() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
