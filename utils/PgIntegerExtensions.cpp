/*
 * Both formatters work on the decimal text of the number, one choosing a suffix by its ending and
 * the other inserting commas.
 */
#include "utils/PgIntegerExtensions.h"

std::string PgIntegerExtensions::ToStringWithSuffix(std::int64_t num) {
  std::string text = std::to_string(num);
  const auto endsWith = [&text](std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  // Tested before the single digits, since 111 also ends in 1 and would otherwise become 111st.
  if (endsWith("11") || endsWith("12") || endsWith("13")) return text + "th";
  if (endsWith("1")) return text + "st";
  if (endsWith("2")) return text + "nd";
  if (endsWith("3")) return text + "rd";
  return text + "th";
}

std::string PgIntegerExtensions::ToDisplay(std::int64_t num) {
  // The magnitude as unsigned, so the most negative value has one too.
  const std::uint64_t magnitude = num < 0 ? 0 - static_cast<std::uint64_t>(num) : static_cast<std::uint64_t>(num);
  const std::string digits = std::to_string(magnitude);
  std::string out = num < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma precedes each remaining multiple of three digits: 1234567 gets them at i = 1 and 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}
