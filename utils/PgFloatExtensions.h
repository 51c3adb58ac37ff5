#pragma once

#include <string>

/// Number formatting for float values.
struct PgFloatExtensions {
  /// Seconds as "mm:ss", truncated toward zero to whole seconds: 61.9 -> "01:01". Minutes grow
  /// past two digits ("100:00"); negative values keep their sign in both fields ("-01:-01").
  static std::string ToStringTime(float that);
};
