// Input scripts: any bytes as the text of --input-script, parsed and, when they parse, replayed
// into the input system for the frames they span (capped).

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static snipdrop::fuzz::QuietLog quiet;
  std::vector<engine::ScriptedInput::Step> steps;
  std::string error;
  if (!engine::ScriptedInput::parse(std::string(snipdrop::fuzz::asText(data, size)), steps, error)) return 0;
  engine::World world;
  engine::Screen screen;
  world.provide<engine::Screen>(&screen);
  auto& input = world.addSystem<engine::InputSystem>();
  auto& script = world.addSystem<engine::ScriptedInput>(input, steps);
  for (int frame = 0; frame < 240 && !script.finished(); ++frame) world.runFrame(0.25);
  return 0;
}
