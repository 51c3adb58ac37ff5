/*
 * Drives a real World frame by frame to check how queued pointer events turn into per-finger
 * state. Tests push events into InputSystem, run a frame, then read wentDown, held, wentUp and
 * position, so a pushed event shows only after the next runFrame. The scripted tests feed the same
 * InputSystem from parsed JSON steps whose times are game time, and check that malformed scripts
 * are refused with a useful message.
 */
#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"

namespace engine::test {
namespace {

PointerEvent ev(PointerEventType t, float x, float y, int finger = 0) { return {t, finger, {x, y}}; }

// Both events are queued before the first frame, yet the release is held back to the second, so a
// quick tap still gives one frame with the finger down. The third frame shows that wentUp lasts a
// single frame.
TEST(InputSystemTest, PressAndReleaseBetweenTwoFramesAreSeenInTwoFrames) {
  World world;
  InputSystem& input = world.addSystem<InputSystem>();
  input.push(ev(PointerEventType::Down, 10, 20));
  input.push(ev(PointerEventType::Up, 12, 22));
  world.runFrame(0.016);
  EXPECT_TRUE(input.primary().wentDown);
  EXPECT_TRUE(input.primary().held);
  EXPECT_FALSE(input.primary().wentUp);
  world.runFrame(0.016);
  EXPECT_TRUE(input.primary().wentUp);
  EXPECT_FALSE(input.primary().held);
  EXPECT_EQ(input.primary().position, glm::vec2(12, 22));
  world.runFrame(0.016);
  EXPECT_FALSE(input.primary().wentUp);
}

TEST(InputSystemTest, FingersAreIndependentAndMovesFollow) {
  World world;
  InputSystem& input = world.addSystem<InputSystem>();
  input.push(ev(PointerEventType::Down, 1, 1, 0));
  input.push(ev(PointerEventType::Down, 5, 5, 3));
  input.push(ev(PointerEventType::Move, 2, 2, 0));
  world.runFrame(0.016);
  EXPECT_TRUE(input.finger(3)->held);
  EXPECT_EQ(input.primary().position, glm::vec2(2, 2));
  input.push(ev(PointerEventType::Up, 5, 5, 3));
  world.runFrame(0.016);
  EXPECT_TRUE(input.primary().held);
  EXPECT_TRUE(input.finger(3)->wentUp);
  // A finger that never touched gives a null pointer, so code asking for an arbitrary finger must
  // check it first.
  EXPECT_EQ(input.finger(42), nullptr);
}

TEST(ScriptedInputTest, EventsArriveAtTheirGameTimeScaledToTheScreen) {
  World world;
  Screen screen{624, 1344};  // half the reference size
  world.provide(&screen);
  InputSystem& input = world.addSystem<InputSystem>();
  std::vector<ScriptedInput::Step> steps;
  std::string error;
  ASSERT_TRUE(ScriptedInput::parse(R"([{"t":0.1,"type":"down","x":200,"y":400},{"t":0.2,"type":"up","x":200,"y":400}])",
                                   steps, error))
      << error;
  ScriptedInput& script = world.addSystem<ScriptedInput>(input, steps);
  int frameDown = -1;
  // The press is due at 0.1 s, which frames of 0.02 s reach at frame 5 (5 x 0.02). The release at
  // 0.2 s falls near frame 10, so 20 frames leave time for the script to finish.
  for (int i = 1; i <= 20; ++i) {
    world.runFrame(0.02);
    if (input.primary().wentDown) frameDown = i;
  }
  EXPECT_EQ(frameDown, 5);
  // At half the reference size the scripted point (200, 400) lands at (100, 200).
  EXPECT_EQ(input.primary().position, glm::vec2(100, 200));
  EXPECT_TRUE(script.finished());
}

TEST(ScriptedInputTest, BadScriptsNameTheEntryAndField) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  // Entries are counted from 0, so a bad second entry is reported as event 1. The two huge numbers
  // fail differently: 1e300 parses but is outside the accepted range, while -1e999 already
  // overflows in the JSON parser.
  const Case cases[] = {
      {"{", "JSON parse error at line 1, column 2"},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
       "nested deeper than 64"},
      {R"({"t":1})", "array"},
      {R"([{"type":"down","x":1,"y":1}])", "event 0: field 't'"},
      {R"([{"t":0,"type":"tap","x":1,"y":1}])", "\"tap\""},
      {R"([{"t":0,"type":"down","x":"a","y":1}])", "'x' and 'y'"},
      {R"([{"t":0,"type":"down","x":1,"y":1,"finger":12}])", "'finger'"},
      {R"([{"t":0,"type":"down","x":1e300,"y":1}])", "'x' and 'y' must be numbers from"},
      {R"([{"t":0,"type":"down","x":1,"y":-1e999}])", "number overflow"},
      {R"([{"t":1e300,"type":"down","x":1,"y":1}])", "field 't'"},
      {R"([{"t":0,"type":"down","x":1,"y":1},{"t":1,"type":"up","x":1,"y":1,"z":3}])", "event 1: unknown field 'z'"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptedInput::Step> steps;
    std::string error;
    EXPECT_FALSE(ScriptedInput::parse(c.json, steps, error)) << c.json;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << " -> " << error;
  }
}

}  // namespace
}  // namespace engine::test
