#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "utils/ExtensionMethods.h"

namespace {

TEST(WordSimilarityTest, SetWordNormal) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"The Cat", "cat"},
      {"Rock & Roll", "rockroll"},
      {"Spider-Man", "spiderman"},
      {"say \"hi\"", "sayhi"},
      {"Mother", "mor"},      // "the" goes wherever it appears
      {"tthehe", "the"},      // one pass, as a plain replace
      {"\xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9"},  // ÉTÉ -> été
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtensionMethods::SetWordNormal(c.in), c.out) << c.in;
}

TEST(WordSimilarityTest, PourcentageWordSame) {
  struct Case {
    const char* a;
    const char* b;
    float percent;
  };
  const Case cases[] = {
      {"The Cat", "cat", 100},
      {"cat", "cut", 67},          // 100 - 100/3
      {"kitten", "sitting", 58},   // distance 3: 100 - 300/7
      {"sitting", "kitten", 50},   // the second text's length divides: 100 - 300/6
      {"abcdef", "ab", -100},      // distance 4 over length 2
      {"ete", "\xc3\xa9t\xc3\xa9", 34},  // distance counts characters, not bytes
      {"", "cat", 0},
      {"cat", "the", 0},           // normalises to ""
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ExtensionMethods::PourcentageWordSame(c.a, c.b), c.percent) << c.a << " / " << c.b;
  }
}

TEST(WordSimilarityTest, PourcentageWordSameLogsTheNormalisedTexts) {
  engine::LogCapture log;
  ExtensionMethods::PourcentageWordSame("The Cat", "Black-Cat");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
  EXPECT_EQ(log.lines()[0].text, "text 1 : cat // text 2 : blackcat");
}

TEST(WordSimilarityTest, CheckWordPerWords) {
  struct Case {
    const char* txt2;
    const char* wordToCut;
    float accepted;
    float result;
  };
  const Case cases[] = {
      {"cat", "The cat", 80, 100},        // the whole text already matches
      {"dog", "the cat, dog", 80, 100},   // parts: "the", "cat", "", "dog"
      {"dog", "dog cat", 80, 100},        // the first part that reaches the bar wins
      {"zzz", "ab cd", 80, -50},          // none does: the last part's score
      {"zzz", "", 80, 0},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ExtensionMethods::CheckWordPerWords(c.txt2, c.wordToCut, c.accepted), c.result)
        << c.txt2 << " in " << c.wordToCut;
  }
  engine::LogCapture log;
  ExtensionMethods::CheckWordPerWords("cat", "cat", 50);
  EXPECT_TRUE(log.contains("Same : 100"));
}

}  // namespace
