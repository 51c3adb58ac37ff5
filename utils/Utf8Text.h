#pragma once

#include <string>
#include <string_view>

/// UTF-8 text as code points, and the case mapping the text helpers share. Case covers ASCII,
/// Latin-1, Latin Extended-A, basic Greek and basic Cyrillic: the scripts of the game's languages
/// that have case.
struct Utf8Text {
  /// Code points of `text`; a malformed byte becomes U+FFFD, so every input decodes.
  static std::u32string Decode(std::string_view text);
  static std::string Encode(std::u32string_view codePoints);
  static char32_t ToLower(char32_t c);
  static char32_t ToUpper(char32_t c);
  /// Lower-cases every character of UTF-8 `text`.
  static std::string ToLower(std::string_view text);
};
