/*
 * Decodes UTF-8 into code points, maps case by range arithmetic on single code points, and encodes
 * the result again. Lower-casing a whole text runs these three steps in turn, unless it is pure
 * ASCII. Malformed input never stops decoding, but its bad bytes come back from a round trip as
 * U+FFFD. Characters outside the handled ranges keep their value.
 */
#include "utils/Utf8Text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// In Latin Extended-A most pairs put the capital on the even code point; these ranges put it
// on the odd one.
bool oddIsUpperInLatinA(char32_t c) { return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E); }
// The gaps, such as 0x130, 0x131 and 0x178, are letters whose other case is not the neighbouring
// code point.
bool inLatinAPairs(char32_t c) {
  return (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x139 && c <= 0x148) ||
         (c >= 0x14A && c <= 0x177) || (c >= 0x179 && c <= 0x17E);
}

}  // namespace

std::u32string Utf8Text::Decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Checked first so that the loop never reads past the end of a truncated sequence.
    bool ok = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (n & 0x3F);
    }
    // Reject overlong forms, surrogates and values past U+10FFFF.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the count of continuation bytes: 0xC0 0x80 yields 0, below 0x80, and is
    // refused.
    if (ok && (c < kMin[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) ok = false;
    if (!ok) {
      out.push_back(kReplacement);
      // Skipping just one byte keeps a valid character after a broken lead: 0xC3 0x41 gives
      // U+FFFD, then A.
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string Utf8Text::Encode(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (char32_t c : codePoints) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      // The top bits go in the lead byte and the low six in the next: 0xE9 becomes 0xC3 0xA9.
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

char32_t Utf8Text::ToLower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0x80) return c;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (inLatinAPairs(c)) {
    // Parity tells the case: 0x100 is a capital and becomes 0x101, while 0x139 is one and becomes
    // 0x13A.
    const bool upper = oddIsUpperInLatinA(c) ? (c % 2 == 1) : (c % 2 == 0);
    return upper ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

char32_t Utf8Text::ToUpper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0x80) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (inLatinAPairs(c)) {
    const bool lower = oddIsUpperInLatinA(c) ? (c % 2 == 0) : (c % 2 == 1);
    return lower ? c - 1 : c;
  }
  // 0x3C2 is the final sigma; subtracting 32 would give 0x3A2, which is unassigned, so it stays as
  // it is.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

std::string Utf8Text::ToLower(std::string_view text) {
  // ASCII text, by far the common case, needs no decoding.
  bool ascii = true;
  for (char ch : text) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) {
    std::string out(text);
    for (char& ch : out) ch = (ch >= 'A' && ch <= 'Z') ? char(ch + 32) : ch;
    return out;
  }
  std::u32string cps = Decode(text);
  for (char32_t& c : cps) c = ToLower(c);
  return Encode(cps);
}
