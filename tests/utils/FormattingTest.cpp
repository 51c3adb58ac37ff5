/*
 * Runs the number and time formatters through tables of inputs and exact expected strings. The
 * rows sit on the borders where the output changes form: suffix steps, teens, digit groups, full
 * minutes, negative values and values that are not finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "utils/ExtensionMethods.h"
#include "utils/PgFloatExtensions.h"
#include "utils/PgIntegerExtensions.h"

namespace {

TEST(FormattingTest, ConvertFloat) {
  struct Case {
    float score;
    const char* text;
  };
  // Scaling starts at 900, not 1000, and each step divides by 1000 and cuts to one decimal. 999999
  // becomes 999.9, which is still at least 900, so a second step gives 0.9M. Negative scores stay
  // below the threshold and are never shortened.
  const Case cases[] = {
      {0, "0"},
      {850, "850"},
      {899.9f, "899.9"},
      {900, "0.9k"},
      {950, "0.9k"},   // truncated, not rounded to 1k
      {1234, "1.2k"},
      {1999, "1.9k"},
      {999999, "0.9M"},  // each of the two steps truncates
      {1000000, "1M"},
      {123456789.0f, "123.4M"},
      {1e9f, "1B"},
      {1e12f, "1T"},
      {1e15f, "1aa"},
      {4.2e16f, "42aa"},
      {3.4e38f, "340ah"},
      {-5000, "-5000"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtensionMethods::ConvertFloat(c.score), c.text) << c.score;
  // Past every suffix: stops at the last one instead of running off the table.
  EXPECT_EQ(ExtensionMethods::ConvertFloat(INFINITY), "infbz");
}

TEST(FormattingTest, ToStringWithSuffix) {
  struct Case {
    long long num;
    const char* text;
  };
  // The last two digits decide first: 111 ends in 11 and takes "th", while 101 takes "st". A
  // negative number gets the ending of its magnitude.
  const Case cases[] = {
      {0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},   {11, "11th"},
      {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},   {23, "23rd"}, {101, "101st"},
      {111, "111th"}, {112, "112th"}, {113, "113th"}, {1002, "1002nd"}, {-1, "-1st"}, {-12, "-12th"},
  };
  for (const Case& c : cases) EXPECT_EQ(PgIntegerExtensions::ToStringWithSuffix(c.num), c.text) << c.num;
}

TEST(FormattingTest, ToDisplay) {
  struct Case {
    long long num;
    const char* text;
  };
  // The sign is not a digit, so -999 gets no comma. INT64_MIN has no positive counterpart in 64
  // bits, so simply negating it would overflow.
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1234567, "1,234,567"},
      {-1234, "-1,234"},
      {-999, "-999"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(PgIntegerExtensions::ToDisplay(c.num), c.text) << c.num;
}

TEST(FormattingTest, ToStringTime) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Fractions of a second are dropped and minutes run past 99 without hours. For -61.9 both parts
  // carry the sign, -1 minute and -1 second.
  const Case cases[] = {
      {0, "00:00"},        {59.99f, "00:59"}, {61.9f, "01:01"},  {600, "10:00"},
      {5999, "99:59"},     {6000, "100:00"},  {-61.9f, "-01:-01"}, {NAN, "00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(PgFloatExtensions::ToStringTime(c.seconds), c.text) << c.seconds;
}

}  // namespace
