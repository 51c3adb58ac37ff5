#pragma once

#include <string>
#include <string_view>

namespace engine {

/// `value` with every byte outside RFC 3986's unreserved set (letters, digits, "-", ".", "_",
/// "~") written as %XX in upper-case hexadecimal, so it can stand as a query value whatever it
/// holds ("&", "=", "#", spaces, non-ASCII bytes).
std::string percentEncode(std::string_view value);

/// Appends percentEncode(value) to `out`.
void appendPercentEncoded(std::string& out, std::string_view value);

}  // namespace engine
