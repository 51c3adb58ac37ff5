/*
 * Copies unreserved bytes as they are and writes every other byte as a percent sign and two hex
 * digits.
 */
#include "engine/net/UrlEncoding.h"

namespace engine {

namespace {
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}
}  // namespace

void appendPercentEncoded(std::string& out, std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : value) {
    // Plain char may be signed, and a negative value would index outside kHex. Byte 0xE9 becomes
    // "%E9": high half 14, low half 9.
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
}

std::string percentEncode(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  appendPercentEncoded(out, value);
  return out;
}

}  // namespace engine
