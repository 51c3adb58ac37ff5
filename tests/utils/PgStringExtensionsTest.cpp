/*
 * Checks word splitting, capitalising and colour parsing on short literals, including empty and
 * malformed ones. Colour parsing reports failure through an empty optional, or through a false
 * result and an untouched output in the lower-level call.
 */
#include "utils/PgStringExtensions.h"

#include <gtest/gtest.h>

#include "utils/ColorUtility.h"

namespace {

TEST(PgStringExtensionsTest, AddSpacesToSentence) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A space goes only between a lowercase letter and an uppercase one right after it. "HUDView"
  // therefore stays whole, and so does "x1Y", where a digit precedes the capital.
  const Case cases[] = {
      {"HomeScreen", "Home Screen"},
      {"aBcD", "a Bc D"},
      {"playerHUDView", "player HUDView"},
      {"already spaced", "already spaced"},
      {"ABC", "ABC"},
      {"x1Y", "x1Y"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PgStringExtensions::AddSpacesToSentence(c.in), c.out) << c.in;
}

TEST(PgStringExtensionsTest, ToCapitalize) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Only the first character changes, and it may take several bytes: C3 A9 becomes C3 89 in the
  // first accented row.
  const Case cases[] = {
      {"", ""},
      {"hello world", "Hello world"},
      {"Hello", "Hello"},
      {"1st", "1st"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\x89t\xc3\xa9"},    // été -> Été
      {"\xd0\xbc\xd0\xb8\xd1\x80", "\xd0\x9c\xd0\xb8\xd1\x80"},  // мир -> Мир
      {"\x80oops", "\x80oops"},                      // malformed lead byte left alone
  };
  for (const Case& c : cases) EXPECT_EQ(PgStringExtensions::ToCapitalize(c.in), c.out) << c.in;
}

TEST(PgStringExtensionsTest, ToColor) {
  struct Case {
    const char* text;
    bool ok;
    glm::vec4 color;
  };
  // Short forms double each digit, so the 8 in #F80 is hex 88, or 136. A fourth digit or pair is
  // alpha, which is otherwise 1. Names ignore case but must match whole, without spaces.
  const Case cases[] = {
      {"#FF0000", true, {1, 0, 0, 1}},
      {"#00ff0080", true, {0, 1, 0, 128 / 255.0f}},
      {"#F80", true, {1, 136 / 255.0f, 0, 1}},
      {"#0000", true, {0, 0, 0, 0}},
      {"red", true, {1, 0, 0, 1}},
      {"Teal", true, {0, 128 / 255.0f, 128 / 255.0f, 1}},
      {"GREY", true, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
      {"#GG0000", false, {}},
      {"FF0000", false, {}},
      {"#FF00000", false, {}},
      {"#", false, {}},
      {"", false, {}},
      {" red", false, {}},
      {"reddish", false, {}},
  };
  for (const Case& c : cases) {
    const std::optional<glm::vec4> got = PgStringExtensions::ToColor(c.text);
    // Stops the test on a mismatch, so the optional is not read below while empty.
    ASSERT_EQ(got.has_value(), c.ok) << c.text;
    if (c.ok) {
      for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ((*got)[i], c.color[i]) << c.text << " component " << i;
    }
  }
  // Half in each channel differs from usual defaults of 0 or 1, so a stray write would show.
  glm::vec4 untouched(0.5f);
  EXPECT_FALSE(ColorUtility::TryParseHtmlString("nope", untouched));
  EXPECT_EQ(untouched, glm::vec4(0.5f));
}

}  // namespace
