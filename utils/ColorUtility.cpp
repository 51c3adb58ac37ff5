/*
 * Turns colour text into floats by two routes: text without a leading '#' is looked up in a fixed
 * name table, and the rest is read as hex digits. Both routes end in 0 to 255 channel values that
 * one helper scales. The out-parameter form wraps the optional one, so both accept the same input.
 */
#include "utils/ColorUtility.h"

#include <array>
#include <cstdint>

namespace {

struct NamedColor {
  std::string_view name;
  std::uint32_t rgb;
};

// Names must be lower case, because equalsNoCase folds only the text being looked up.
constexpr std::array<NamedColor, 23> kNames = {{
    {"black", 0x000000},    {"white", 0xFFFFFF}, {"red", 0xFF0000},      {"green", 0x008000},
    {"blue", 0x0000FF},     {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},    {"aqua", 0x00FFFF},
    {"magenta", 0xFF00FF},  {"fuchsia", 0xFF00FF}, {"lime", 0x00FF00},   {"grey", 0x808080},
    {"gray", 0x808080},     {"silver", 0xC0C0C0}, {"maroon", 0x800000},  {"olive", 0x808000},
    {"navy", 0x000080},     {"purple", 0x800080}, {"teal", 0x008080},    {"orange", 0xFFA500},
    {"brown", 0xA52A2A},    {"darkblue", 0x00008B}, {"lightblue", 0xADD8E6},
}};

// Gives 0 to 15, or -1 for any other character, which makes the parser reject the whole text.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool equalsNoCase(std::string_view a, std::string_view lowerB) {
  if (a.size() != lowerB.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c = (a[i] >= 'A' && a[i] <= 'Z') ? char(a[i] + 32) : a[i];
    if (c != lowerB[i]) return false;
  }
  return true;
}

// The vector holds floats before the division, so 128 gives about 0.502 rather than an integer
// zero.
glm::vec4 fromBytes(int r, int g, int b, int a) { return glm::vec4(r, g, b, a) / 255.0f; }

}  // namespace

std::optional<glm::vec4> ColorUtility::ParseHtmlString(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() != '#') {
    for (const NamedColor& n : kNames) {
      if (equalsNoCase(text, n.name)) {
        return fromBytes(int(n.rgb >> 16), int((n.rgb >> 8) & 0xFF), int(n.rgb & 0xFF), 255);
      }
    }
    return std::nullopt;
  }
  const std::string_view hex = text.substr(1);
  int digits[8] = {};
  // Checked before the loop, so the writes stay within the eight elements of digits.
  if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
  for (std::size_t i = 0; i < hex.size(); ++i) {
    digits[i] = hexValue(hex[i]);
    if (digits[i] < 0) return std::nullopt;
  }
  if (hex.size() <= 4) {
    // Short forms repeat each digit: #F80 is #FF8800.
    const int a = hex.size() == 4 ? digits[3] * 17 : 255;
    // 17 is 16 + 1, so digit 8 gives 136, which is 0x88.
    return fromBytes(digits[0] * 17, digits[1] * 17, digits[2] * 17, a);
  }
  const int a = hex.size() == 8 ? digits[6] * 16 + digits[7] : 255;
  // For #FFA500 the pairs give 15 * 16 + 15 = 255, 10 * 16 + 5 = 165 and 0.
  return fromBytes(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5], a);
}

bool ColorUtility::TryParseHtmlString(std::string_view text, glm::vec4& color) {
  const std::optional<glm::vec4> parsed = ParseHtmlString(text);
  if (parsed) color = *parsed;
  return parsed.has_value();
}
