/*
 * Converts between instants, calendar days and their text forms without consulting the system's
 * time zone. The two day-number conversions are inverses and carry the rest: an instant is floored
 * to a day number, which becomes a date, and timestamps add the time left over. Both parsers end
 * in the same validity check, so text that names no real day gives nullopt, whereas dates built
 * from a day number are not range-checked.
 */
#include "services/hub/UtcDate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[static_cast<size_t>(m - 1)];
}

// The range checks come first because daysInMonth indexes its table with the month and the casts
// to int must not lose digits.
std::optional<UtcDate> valid(int64_t y, int64_t m, int64_t d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return std::nullopt;
  if (d > daysInMonth(static_cast<int>(y), static_cast<int>(m))) return std::nullopt;
  return UtcDate{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// Floor division for negative instants.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

std::string_view languageOf(std::string_view tag) {
  const size_t end = tag.find_first_of("_-.@");
  return tag.substr(0, end);
}

std::string_view countryOf(std::string_view tag) {
  const size_t start = tag.find_first_of("_-");
  if (start == std::string_view::npos) return {};
  std::string_view rest = tag.substr(start + 1);
  // Skip a script part ("zh-Hant-TW").
  if (rest.size() == 4) return {};
  const size_t end = rest.find_first_of("_-.@");
  std::string_view first = rest.substr(0, end);
  // A four-letter part followed by more is a script, so the search runs again after it:
  // "zh-Hant-TW" leaves "Hant-TW" and then gives "TW".
  if (first.size() == 4 && end != std::string_view::npos) return countryOf(rest);
  return first;
}

}  // namespace

int64_t UtcDate::DaysSinceEpoch() const {
  // Days from civil (H. Hinnant's algorithm).
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  // Years here begin in March, so January and February are months 10 and 11 of the year before and
  // a leap day falls at the very end. 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe
  // 135080, and 4 * 146097 + 135080 - 719468 is 0.
  const int64_t era = floorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = (month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

UtcDate UtcDate::FromDaysSinceEpoch(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = floorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // The corrections take out the leap days before the division by 365; the last one matters only
  // on the final day of a 400-year era, where doe 146096 gives 145999 / 365 = 399 instead of 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return UtcDate{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// Floored, not truncated: -1 ms belongs to day -1, 1969-12-31, while plain division would give
// 1970-01-01.
UtcDate UtcDate::FromUnixMs(int64_t unixMs) { return FromDaysSinceEpoch(floorDiv(unixMs, 86'400'000)); }

std::string UtcDate::ToIso() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

std::optional<UtcDate> UtcDate::ParseIso(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  int64_t parts[3] = {0, 0, 0};
  const size_t starts[3] = {0, 5, 8};
  const size_t lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    for (size_t k = 0; k < lengths[i]; ++k) {
      const char c = t[starts[i] + k];
      if (c < '0' || c > '9') return std::nullopt;
      parts[i] = parts[i] * 10 + (c - '0');
    }
  }
  return valid(parts[0], parts[1], parts[2]);
}

bool CultureWritesYearFirst(std::string_view tag) {
  const std::string_view l = languageOf(tag);
  return l == "ja" || l == "zh" || l == "ko" || l == "hu" || l == "lt" || l == "sv" || l == "mn" || l == "eu" ||
         (l == "en" && countryOf(tag) == "ZA");
}

bool CultureWritesMonthFirst(std::string_view tag) {
  const std::string_view l = languageOf(tag);
  const std::string_view c = countryOf(tag);
  // The invariant culture ("C", "POSIX", nothing) writes month first too.
  if (l.empty() || l == "C" || l == "POSIX") return true;
  if (l == "en") return c.empty() || c == "US" || c == "PH" || c == "CA";
  return false;
}

std::optional<UtcDate> UtcDate::ParseCultureShort(std::string_view text, std::string_view localeTag) {
  // Three runs of digits, separated by anything else (/ . - spaces, a culture's year marks).
  std::vector<std::string_view> runs;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i > start) runs.push_back(text.substr(start, i - start));
  }
  if (runs.size() != 3) return std::nullopt;
  int64_t n[3];
  for (int k = 0; k < 3; ++k) {
    if (runs[static_cast<size_t>(k)].size() > 4) return std::nullopt;
    n[k] = 0;
    for (char c : runs[static_cast<size_t>(k)]) n[k] = n[k] * 10 + (c - '0');
  }
  // The length of the run decides, not its value: "24" becomes 2024 while "0024" stays 24.
  auto year = [](std::string_view run, int64_t v) { return run.size() <= 2 ? 2000 + v : v; };
  // A four-digit first run is the year in any culture; a four-digit last run keeps even a
  // year-first culture out of this branch.
  if (runs[0].size() == 4 || (runs[2].size() <= 2 && CultureWritesYearFirst(localeTag))) {
    return valid(year(runs[0], n[0]), n[1], n[2]);
  }
  const int64_t y = year(runs[2], n[2]);
  const std::optional<UtcDate> monthFirst = valid(y, n[0], n[1]);
  const std::optional<UtcDate> dayFirst = valid(y, n[1], n[0]);
  // For "03/04/2024" both readings are real days, so en_US gives 4 March and fr_FR 3 April;
  // "14/03/2024" has only the day-first one.
  if (monthFirst && dayFirst) return CultureWritesMonthFirst(localeTag) ? monthFirst : dayFirst;
  return monthFirst ? monthFirst : dayFirst;
}

std::string IsoUtcTimestamp(int64_t unixMs) {
  char buf[40];
  WriteIsoUtcTimestamp(unixMs, buf, sizeof buf);
  return buf;
}

size_t WriteIsoUtcTimestamp(int64_t unixMs, char* out, size_t outSize) {
  const int64_t days = floorDiv(unixMs, 86'400'000);
  const int64_t msOfDay = unixMs - days * 86'400'000;
  const UtcDate d = UtcDate::FromDaysSinceEpoch(days);
  const int n = std::snprintf(out, outSize, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year, d.month, d.day,
                              static_cast<int>(msOfDay / 3'600'000), static_cast<int>(msOfDay / 60'000 % 60),
                              static_cast<int>(msOfDay / 1000 % 60), static_cast<int>(msOfDay % 1000));
  // snprintf returns the length the full text needs, so for a cut text the result is capped to
  // what fits.
  return n < 0 ? 0 : std::min(static_cast<size_t>(n), outSize - 1);
}
