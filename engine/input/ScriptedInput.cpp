/*
 * Turns a JSON script into timed pointer events and feeds them to the input system. parse() checks
 * the entries and hands over the list only when all of them are valid; the constructor orders the
 * steps by time, and beginFrame() pushes those that have come due. next_ only moves forward, so a
 * step is pushed once.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonText.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {
constexpr double kMaxCoordinate = 1e6;
}  // namespace

ScriptedInput::ScriptedInput(InputSystem& input, std::vector<Step> steps, float referenceWidth, float referenceHeight)
    : input_(input), steps_(std::move(steps)), refW_(referenceWidth), refH_(referenceHeight) {
  // The sort is stable so that events with equal times keep the order they have in the script.
  std::stable_sort(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) { return a.time < b.time; });
}

bool ScriptedInput::parse(const std::string& jsonText, std::vector<Step>& out, std::string& error) {
  std::optional<nlohmann::json> parsed = parseJson(jsonText, error);
  if (!parsed) return false;
  const nlohmann::json& j = *parsed;
  if (!j.is_array()) {
    error = "the script must be a JSON array of events";
    return false;
  }
  std::vector<Step> steps;
  for (size_t i = 0; i < j.size(); ++i) {
    const nlohmann::json& e = j[i];
    const std::string where = "event " + std::to_string(i);
    if (!e.is_object()) {
      error = where + ": not an object";
      return false;
    }
    Step s;
    // A finite number: times and positions, and no script runs for 11 days or is a million pixels wide.
    auto number = [&](const char* key, double& v, bool required) {
      // A missing optional key passes and leaves v at its preset, so an event without 'finger'
      // uses finger 0. v is written before the range check and counts only when the result is
      // true.
      auto it = e.find(key);
      if (it == e.end()) return !required;
      if (!it->is_number()) return false;
      v = it->get<double>();
      return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
    };
    double t = 0, x = 0, y = 0, finger = 0;
    if (!number("t", t, true) || t < 0) {
      error = where + ": field 't' must be a number of seconds from 0 to 1000000";
      return false;
    }
    auto type = e.find("type");
    if (type == e.end() || !type->is_string()) {
      error = where + ": field 'type' must be \"down\", \"move\" or \"up\"";
      return false;
    }
    const std::string ty = type->get<std::string>();
    if (ty == "down") {
      s.event.type = PointerEventType::Down;
    } else if (ty == "move") {
      s.event.type = PointerEventType::Move;
    } else if (ty == "up") {
      s.event.type = PointerEventType::Up;
    } else {
      error = where + ": field 'type' must be \"down\", \"move\" or \"up\", not \"" + ty.substr(0, 40) + "\"";
      return false;
    }
    if (!number("x", x, true) || !number("y", y, true)) {
      error = where + ": fields 'x' and 'y' must be numbers from -1000000 to 1000000";
      return false;
    }
    // The number is read as a double so that 1.5 can be refused: the cast gives 1, which differs.
    // Testing the range first keeps the cast within what an int can hold.
    if (!number("finger", finger, false) || finger < 0 || finger > 9 || finger != static_cast<int>(finger)) {
      error = where + ": field 'finger' must be a whole number from 0 to 9";
      return false;
    }
    // Unknown keys fail the parse, so a misspelt 'finger' is reported instead of silently falling
    // back to finger 0.
    for (auto it = e.begin(); it != e.end(); ++it) {
      if (it.key() != "t" && it.key() != "type" && it.key() != "x" && it.key() != "y" && it.key() != "finger") {
        error = where + ": unknown field '" + it.key().substr(0, 40) + "'";
        return false;
      }
    }
    s.time = t;
    s.event.finger = static_cast<int>(finger);
    s.event.position = {static_cast<float>(x), static_cast<float>(y)};
    steps.push_back(s);
  }
  // out is replaced only here, so a failed parse leaves the caller's list as it was.
  out = std::move(steps);
  return true;
}

void ScriptedInput::beginFrame(World& world) {
  const Screen* screen = world.service<Screen>();
  // Width and height scale separately: x = 624 on a 1248-wide reference lands at 540 on a screen
  // 1080 wide.
  const float sx = screen ? static_cast<float>(screen->width) / refW_ : 1.0f;
  const float sy = screen ? static_cast<float>(screen->height) / refH_ : 1.0f;
  const double now = world.time().time;
  // The 1e-9 lets a step count as due when the clock falls short of it by rounding alone. Several
  // steps may go out in one frame.
  while (next_ < steps_.size() && steps_[next_].time <= now + 1e-9) {
    PointerEvent e = steps_[next_].event;
    e.position = {e.position.x * sx, e.position.y * sy};
    input_.push(e);
    ++next_;
  }
}

}  // namespace engine
