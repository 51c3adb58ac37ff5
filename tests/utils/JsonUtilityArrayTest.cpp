/*
 * Converts vectors to bare JSON arrays and back, covering numbers, strings and a small struct.
 * Parsing yields an optional: valid text gives a vector, even an empty one, while bad text gives
 * no value and one logged error.
 */
#include "utils/JsonUtilityArray.h"

#include <gtest/gtest.h>

namespace {

struct Reward {
  std::string name;
  int amount = 0;
  bool operator==(const Reward&) const = default;
};
// Generates the conversion functions, which the JSON library finds through the struct's own
// namespace, so this must stay beside Reward. Reading requires each listed field, which is why a
// missing amount fails below.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Reward, name, amount)

TEST(JsonUtilityArrayTest, ToJsonGivesTheBareArray) {
  EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<Reward>{}), "[]");
  EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<int>{1, 2, 3}), "[1,2,3]");
  // Objects keep their keys sorted, so "amount" precedes "name" despite the order of declaration.
  EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<Reward>{{"coins", 50}}), R"([{"amount":50,"name":"coins"}])");
  // Invalid UTF-8 is replaced rather than aborting the whole array.
  EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<std::string>{"a\xff"}), "[\"a\xef\xbf\xbd\"]");
}

TEST(JsonUtilityArrayTest, RoundTrip) {
  const std::vector<Reward> rewards{{"coins", 50}, {"skin \"gold\"", 1}};
  const auto back = JsonUtilityArray::FromJson<Reward>(JsonUtilityArray::ToJson(rewards));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, rewards);
  const auto empty = JsonUtilityArray::FromJson<int>(" [ ] ");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(JsonUtilityArrayTest, BadInputIsAnErrorNotACrash) {
  struct Case {
    const char* text;
    const char* logged;
  };
  // The rows fail at three stages: parsing the text, checking that the top level is an array, and
  // converting an element.
  const Case cases[] = {
      {"", "not valid JSON"},
      {"[1,", "not valid JSON"},
      {"[1] trailing", "not valid JSON"},
      {"{\"data\":[1]}", "expected an array, got object"},
      {"null", "expected an array, got null"},
      {"[{\"name\":1,\"amount\":2}]", "type must be string"},
      {"[{\"name\":\"x\"}]", "amount"},  // a missing field
  };
  for (const Case& c : cases) {
    // A fresh capture for each row keeps the count of one from including errors of earlier rows.
    engine::LogCapture log;
    EXPECT_FALSE(JsonUtilityArray::FromJson<Reward>(c.text).has_value()) << c.text;
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u) << c.text;
    EXPECT_TRUE(log.contains(c.logged)) << c.text << " logged " << (log.lines().empty() ? "" : log.lines()[0].text);
  }
}

}  // namespace
