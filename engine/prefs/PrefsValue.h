#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// The kinds a stored value can have: 32-bit int, float, string and 64-bit int. The numbers are
/// what the SQLite store writes to its `kind` column, so they never change.
enum class PrefsKind : std::uint8_t { Int = 0, Float = 1, String = 2, Long = 3 };

/// One stored value; the active alternative is its kind (index order matches PrefsKind).
using PrefsValue = std::variant<int, float, std::string, std::int64_t>;

/// A stored value with its key, as listed by PrefsStore::entries().
struct PrefsEntry {
  std::string key;
  PrefsValue value;
};

/// The kind of a value.
PrefsKind kindOf(const PrefsValue& value);

/// "int", "float", "string" or "long" (for listings and log lines).
std::string_view kindName(PrefsKind kind);

/// Text of a value for listings: ints in decimal, floats in the shortest form that reads back to
/// the same float, strings as they are.
std::string formatPrefsValue(const PrefsValue& value);

}  // namespace engine
