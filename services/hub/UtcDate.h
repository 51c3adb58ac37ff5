#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// A calendar day in UTC (proleptic Gregorian).
struct UtcDate {
  int year = 1970;
  int month = 1;  ///< 1..12
  int day = 1;    ///< 1..31

  bool operator==(const UtcDate&) const = default;

  /// The UTC day of an instant given in milliseconds since 1970-01-01 00:00 UTC.
  static UtcDate FromUnixMs(int64_t unixMs);
  /// Days since 1970-01-01 (negative before it).
  int64_t DaysSinceEpoch() const;
  static UtcDate FromDaysSinceEpoch(int64_t days);
  UtcDate AddDays(int64_t days) const { return FromDaysSinceEpoch(DaysSinceEpoch() + days); }

  /// "YYYY-MM-DD", the form the services store dates in whatever the device's language.
  std::string ToIso() const;
  /// Reads exactly "YYYY-MM-DD" naming a real day; nullopt otherwise.
  static std::optional<UtcDate> ParseIso(std::string_view text);
  /// Reads a date written in a device culture's short pattern ("3/14/2024", "14/03/2024",
  /// "14.03.2024", "2024/3/14", ...). `localeTag` ("en_US", "fr_FR", "ja") decides between day
  /// and month first when both readings name a real day; a reading that only one order allows
  /// (a day above 12) wins whatever the culture. Two-digit years are taken as 20xx.
  static std::optional<UtcDate> ParseCultureShort(std::string_view text, std::string_view localeTag);
};

/// Whether the culture of `localeTag` writes its short dates month first (en_US and the like).
bool CultureWritesMonthFirst(std::string_view localeTag);
/// Whether the culture of `localeTag` writes its short dates year first (ja, zh, ko, ...).
bool CultureWritesYearFirst(std::string_view localeTag);

/// "YYYY-MM-DDTHH:MM:SS.mmmZ" of an instant in milliseconds since 1970-01-01 00:00 UTC.
std::string IsoUtcTimestamp(int64_t unixMs);
/// IsoUtcTimestamp written into `out` (at least 40 characters), NUL-terminated; returns its length.
size_t WriteIsoUtcTimestamp(int64_t unixMs, char* out, size_t outSize);
