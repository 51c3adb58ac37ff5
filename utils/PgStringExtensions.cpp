/*
 * Spacing compares single bytes, capitalising decodes just the first UTF-8 character, and colour
 * parsing is handed to ColorUtility.
 */
#include "utils/PgStringExtensions.h"

#include "utils/ColorUtility.h"
#include "utils/Utf8Text.h"

std::string PgStringExtensions::AddSpacesToSentence(std::string_view that) {
  std::string out;
  out.reserve(that.size() + that.size() / 4);
  for (std::size_t i = 0; i < that.size(); ++i) {
    out += that[i];
    const bool lower = that[i] >= 'a' && that[i] <= 'z';
    if (lower && i + 1 < that.size() && that[i + 1] >= 'A' && that[i + 1] <= 'Z') {
      out += ' ';
      // Advancing i here keeps the loop from copying the capital a second time.
      out += that[++i];
    }
  }
  return out;
}

std::string PgStringExtensions::ToCapitalize(std::string_view that) {
  if (that.empty()) return {};
  std::size_t firstLength = 1;
  const auto lead = static_cast<unsigned char>(that[0]);
  // The lead byte gives the sequence length: 0xC3 starts two bytes, 0xE2 three and 0xF0 four.
  if (lead >= 0xC0) firstLength = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // A sequence cut short by the end of the text falls back to one byte, which decodes to U+FFFD
  // and so returns the text unchanged.
  if (firstLength > that.size()) firstLength = 1;
  std::u32string first = Utf8Text::Decode(that.substr(0, firstLength));
  if (first.size() != 1 || first[0] == 0xFFFD) {
    // A malformed first byte: leave the text as it is rather than replace it.
    return std::string(that);
  }
  first[0] = Utf8Text::ToUpper(first[0]);
  return Utf8Text::Encode(first) + std::string(that.substr(firstLength));
}

std::optional<glm::vec4> PgStringExtensions::ToColor(std::string_view that) {
  return ColorUtility::ParseHtmlString(that);
}
