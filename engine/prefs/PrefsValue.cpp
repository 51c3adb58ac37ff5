/*
 * Derives a value's kind and its listing text from whichever variant alternative is active.
 */
#include "engine/prefs/PrefsValue.h"

#include <charconv>
#include <type_traits>

namespace engine {

PrefsKind kindOf(const PrefsValue& value) { return static_cast<PrefsKind>(value.index()); }

std::string_view kindName(PrefsKind kind) {
  switch (kind) {
    case PrefsKind::Int: return "int";
    case PrefsKind::Float: return "float";
    case PrefsKind::String: return "string";
    case PrefsKind::Long: return "long";
  }
  return "?";
}

std::string formatPrefsValue(const PrefsValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else {
          // 32 bytes cover the longest number, the 20 characters of -9223372036854775808. to_chars
          // adds no terminating NUL, so result.ptr marks where the text ends.
          char buffer[32];
          const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
          return std::string(buffer, result.ptr);
        }
      },
      value);
}

}  // namespace engine
