/*
 * Keeps one random stream, shared by the draws for every enumeration type.
 */
#include "utils/PGEnumExtensions.h"

#include <chrono>

std::mt19937& PGEnumExtensions::Generator() {
  static std::mt19937 generator(
      static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return generator;
}
