#pragma once

#include <cstdint>
#include <string>

/// Number formatting for integer values.
struct PgIntegerExtensions {
  /// English ordinal: 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 22nd, 111th.
  static std::string ToStringWithSuffix(std::int64_t num);
  /// Thousands separated by commas, no decimals: 1234567 -> "1,234,567".
  static std::string ToDisplay(std::int64_t num);
};
