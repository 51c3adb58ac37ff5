/*
 * Pins down the conversions of UtcDate with fixed cases: day counts, strict ISO text, short dates
 * in a locale's order, and millisecond timestamps. The tests feed literals to the functions and
 * compare the results, so they share no state and need no fixture. Checks inside the table loops
 * print their input, because the line number alone would not tell which case failed.
 */
#include <gtest/gtest.h>

#include "services/hub/UtcDate.h"

namespace {

TEST(UtcDateTest, CivilDaysRoundTripAcrossLeapYearsAndTheEpoch) {
  struct Case {
    UtcDate date;
    int64_t days;
  };
  // The days on both sides of the epoch catch a sign error, 2000-02-29 is a leap day in a century
  // year, and 2100-03-01 follows a February of 28 days.
  const Case cases[] = {{{1970, 1, 1}, 0},      {{1969, 12, 31}, -1},    {{2000, 2, 29}, 11016},
                        {{2024, 3, 14}, 19796}, {{2038, 1, 19}, 24855}, {{2100, 3, 1}, 47541}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.date.DaysSinceEpoch(), c.days) << c.date.ToIso();
    EXPECT_EQ(UtcDate::FromDaysSinceEpoch(c.days), c.date) << c.days;
  }
  EXPECT_EQ((UtcDate{2024, 2, 28}.AddDays(1)), (UtcDate{2024, 2, 29}));
  EXPECT_EQ((UtcDate{2023, 12, 31}.AddDays(1)), (UtcDate{2024, 1, 1}));
  // Division must round down, not toward zero: -1 ms belongs to day -1, while 86,399,999 ms still
  // belongs to day 0.
  EXPECT_EQ(UtcDate::FromUnixMs(-1), (UtcDate{1969, 12, 31}));
  EXPECT_EQ(UtcDate::FromUnixMs(86'400'000 - 1), (UtcDate{1970, 1, 1}));
}

TEST(UtcDateTest, IsoFormIsStrict) {
  EXPECT_EQ(UtcDate::ParseIso("2024-03-14"), (UtcDate{2024, 3, 14}));
  EXPECT_EQ((UtcDate{987, 1, 2}.ToIso()), "0987-01-02");
  for (const char* bad : {"2024-3-14", "2024-02-30", "2023-02-29", "2024-13-01", "14/03/2024", "2024-03-14 ",
                          "2024-03-1x", "", "NoDate"}) {
    EXPECT_FALSE(UtcDate::ParseIso(bad).has_value()) << bad;
  }
}

TEST(UtcDateTest, CultureShortDatesAreReadWithTheCulturesOrder) {
  struct Case {
    const char* text;
    const char* locale;
    const char* iso;  ///< nullptr: not a date
  };
  // The locale's order holds only while it gives a real date: 13/4/2024 in en_US has no month 13,
  // so it becomes 13 April. 31/2/2024 fails in both orders.
  const Case cases[] = {
      {"3/4/2024", "en_US", "2024-03-04"},    {"3/4/2024", "en_GB", "2024-04-03"},
      {"04.03.2024", "de_DE", "2024-03-04"},  {"2024/3/4", "ja_JP", "2024-03-04"},
      {"2024. 3. 4.", "ko_KR", "2024-03-04"}, {"2024-03-04", "sv_SE", "2024-03-04"},
      {"13/4/2024", "en_US", "2024-04-13"},   {"4/13/2024", "fr_FR", "2024-04-13"},
      {"4/3/24", "en_US", "2024-04-03"},      {"3/4/2024", "", "2024-03-04"},
      {"31/2/2024", "fr_FR", nullptr},        {"1/2", "en_US", nullptr},
      {"abc", "en_US", nullptr},              {"12345/1/1", "en_US", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<UtcDate> d = UtcDate::ParseCultureShort(c.text, c.locale);
    if (c.iso) {
      ASSERT_TRUE(d.has_value()) << c.text << " in " << c.locale;
      EXPECT_EQ(d->ToIso(), c.iso) << c.text << " in " << c.locale;
    } else {
      EXPECT_FALSE(d.has_value()) << c.text << " in " << c.locale;
    }
  }
}

TEST(UtcDateTest, TimestampsAreIsoUtcWithMilliseconds) {
  EXPECT_EQ(IsoUtcTimestamp(0), "1970-01-01T00:00:00.000Z");
  // One millisecond before the epoch borrows from the previous second, so the fraction is 999 and
  // not negative.
  EXPECT_EQ(IsoUtcTimestamp(-1), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(IsoUtcTimestamp(4'102'444'800'123), "2100-01-01T00:00:00.123Z");
}

}  // namespace
