#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

namespace engine::test {

/// 1/64 s: exact in binary, so frame sums land exactly on tween durations.
constexpr double kFrame = 1.0 / 64.0;

/// A world with the tween system and one object to animate.
struct TweenFixture : ::testing::Test {
  World world;
  TweenSystem& tweens = world.addSystem<TweenSystem>(1234u);
  GameObject& box = world.createObject("box");
  Transform& tr = box.transform();

  void seconds(double s, double frame = kFrame) {
    const int n = static_cast<int>(std::lround(s / frame));
    for (int i = 0; i < n; ++i) world.runFrame(frame);
  }
};

/// A stand-in for an interface component that holds a value the tweens write through a setter.
class Fader : public Behaviour {
 public:
  float alpha = 1.0f;
  int writes = 0;
  void setAlpha(float a) {
    alpha = a;
    ++writes;
  }
};

inline float angleBetween(const glm::vec3& a, const glm::vec3& b) {
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

MATCHER_P2(VecNear, expected, tolerance, "") { return glm::length(arg - expected) <= tolerance; }

}  // namespace engine::test
