// The rope against textbook physics: each case measures one quantity on the game's rope (30
// particles of 0.02 kg, 2.9 m) and compares it with its analytic value, within a tolerance that
// says how well the rope must do.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "RopeTestBodies.h"

namespace engine {
namespace {

using ropetest::kGravity;
using ropetest::kStep;
using ropetest::PointMassBody;

constexpr float kLength = 2.9f;
constexpr int kParticles = 30;
constexpr float kParticleMass = 0.02f;
constexpr float kRopeMass = kParticleMass * kParticles;
const float kG = -kGravity.y;
const float kSubstep = kStep / static_cast<float>(RopeSettings{}.substeps);

/// A body on the lower end of the game's rope, the upper end held by a static pin; the body
/// hangs `angle` radians out from straight below the pin, at rest.
struct Pendulum {
  explicit Pendulum(float bodyMass, float angle = 0.0f, bool damping = false) : body(at(angle), bodyMass) {
    RopeSettings settings;
    if (!damping) settings.damping = 0.0f;
    world.setSettings(settings);
    rope = RopeSimulation::create(RopeDesc::straight({0, 0, 0}, at(angle), kParticles, kRopeMass, 0.04f));
    world.addRope(*rope);
    const std::array<int, 1> top{0};
    const std::array<int, 1> bottom{kParticles - 1};
    pin = rope->addTie(top);
    pin->setStaticTarget({});
    rope->addTie(bottom)->setDynamicTarget(&body);
  }
  static glm::vec3 at(float angle) { return kLength * glm::vec3(std::sin(angle), -std::cos(angle), 0.0f); }

  void step() {
    world.step(kStep);
    body.integrate(kStep);
    time += kStep;
  }
  /// Kinetic and potential energy of the body and the rope (J), heights from the pin.
  float energy() const {
    return ropetest::ropeEnergy(*rope) + 0.5f * body.mass() * glm::dot(body.velocity(), body.velocity()) -
           body.mass() * glm::dot(kGravity, body.position());
  }
  /// Sum of the element lengths over the rest length, minus one.
  float stretch() const {
    float length = 0.0f;
    for (const RopeElement& e : rope->elements()) {
      length += glm::distance(rope->particles()[e.first].position, rope->particles()[e.second].position);
    }
    return length / rope->restLength() - 1.0f;
  }
  float worstElementStretch() const {
    float worst = 0.0f;
    for (const RopeElement& e : rope->elements()) {
      const float d = glm::distance(rope->particles()[e.first].position, rope->particles()[e.second].position);
      worst = std::max(worst, d / e.restLength - 1.0f);
    }
    return worst;
  }

  RopeWorld world;
  std::unique_ptr<RopeSimulation> rope;
  PointMassBody body;
  RopeTie* pin = nullptr;
  float time = 0.0f;
};

/// Times at which the body crosses below the pin moving in -x, interpolated within the step.
std::vector<float> swingCrossings(Pendulum& p, float seconds) {
  std::vector<float> crossings;
  float x = p.body.position().x;
  while (p.time < seconds) {
    p.step();
    const float next = p.body.position().x;
    if (x > 0.0f && next <= 0.0f) crossings.push_back(p.time - kStep + kStep * x / (x - next));
    x = next;
  }
  return crossings;
}

/// Period of a pendulum of amplitude `angle` with the rope's mass spread along it (a rigid rod
/// of the rope's mass under a point of the body's): 2π√(L/g) · √((m + m_r/3) / (m + m_r/2)),
/// times the large-amplitude series 1 + θ²/16 + 11θ⁴/3072.
float analyticPeriod(float bodyMass, float angle) {
  const float small = glm::two_pi<float>() * std::sqrt(kLength / kG) *
                      std::sqrt((bodyMass + kRopeMass / 3.0f) / (bodyMass + kRopeMass / 2.0f));
  return small * (1.0f + angle * angle / 16.0f + 11.0f * std::pow(angle, 4.0f) / 3072.0f);
}

float measuredPeriod(float bodyMass, float angle) {
  Pendulum p(bodyMass, angle);
  const std::vector<float> crossings = swingCrossings(p, 12.0f);
  if (crossings.size() < 2) return 0.0f;
  return (crossings.back() - crossings.front()) / static_cast<float>(crossings.size() - 1);
}

/// Fraction of the swing's energy (above the rope and body hanging at rest) lost per period.
float energyLostPerPeriod(float bodyMass, float angle) {
  Pendulum p(bodyMass, angle);
  const float rest = -(bodyMass + kRopeMass / 2.0f) * kG * kLength;
  const float start = p.energy() - rest;
  float x = p.body.position().x;
  std::vector<float> energies;  // at every crossing below the pin, the same phase of the swing
  while (p.time < 20.0f) {
    p.step();
    const float next = p.body.position().x;
    if (x > 0.0f && next <= 0.0f) energies.push_back(p.energy() - rest);
    x = next;
  }
  if (energies.size() < 2) return 1.0f;
  return (energies.front() - energies.back()) / start / static_cast<float>(energies.size() - 1);
}

/// A body dropped with its rope torn at the top: height fallen after `seconds`.
float freeFallDrop(float seconds) {
  Pendulum p(11.0f);
  p.rope->tear(0);
  p.rope->rebuildConstraints();
  const float y0 = p.body.position().y;
  while (p.time < seconds - 1e-4f) p.step();
  return y0 - p.body.position().y;
}

float freeFallSpeed(float seconds) {
  Pendulum p(11.0f);
  p.rope->tear(0);
  p.rope->rebuildConstraints();
  while (p.time < seconds - 1e-4f) p.step();
  return -p.body.velocity().y;
}

/// The body's weight as the rope carries it: the impulse handed back per step over the step, on
/// average over two seconds after it has settled.
class RecordingBody : public PointMassBody {
 public:
  using PointMassBody::PointMassBody;
  void applyImpulse(const glm::vec3& impulse, const glm::vec3& point) override {
    last += impulse;
    PointMassBody::applyImpulse(impulse, point);
  }
  glm::vec3 last{0.0f};
};

struct StaticForce {
  float mean = 0.0f;
  float worstDeviation = 0.0f;  ///< step to step, as a fraction of the mean
};

StaticForce staticForce(float bodyMass) {
  RopeWorld world;
  auto rope = ropetest::makeHangingRope();
  world.addRope(*rope);
  RecordingBody body({0, -kLength, 0}, bodyMass);
  const std::array<int, 1> top{0};
  const std::array<int, 1> bottom{kParticles - 1};
  rope->addTie(top)->setStaticTarget({});
  rope->addTie(bottom)->setDynamicTarget(&body);
  std::vector<float> forces;
  for (int frame = 0; frame < 250; ++frame) {
    body.last = glm::vec3(0.0f);
    world.step(kStep);
    body.integrate(kStep);
    if (frame >= 150) forces.push_back(body.last.y / kStep);
  }
  StaticForce f;
  for (float v : forces) f.mean += v / static_cast<float>(forces.size());
  for (float v : forces) f.worstDeviation = std::max(f.worstDeviation, std::fabs(v - f.mean) / f.mean);
  return f;
}

/// Drags the pin along x at `speed` for `distance`, or moves it there in one step (speed 0),
/// with a body of `bodyMass` hanging at rest; what the next four seconds do.
struct AnchorRun {
  float worstStretch = 0.0f;
  float worstElement = 0.0f;
  float fastestBody = 0.0f;
};

AnchorRun moveAnchor(float bodyMass, float speed, float distance) {
  Pendulum p(bodyMass, 0.0f, true);
  for (int frame = 0; frame < 50; ++frame) p.step();
  AnchorRun run;
  float x = 0.0f;
  for (int frame = 0; frame < 200; ++frame) {
    x = speed > 0.0f ? std::min(distance, x + speed * kStep) : distance;
    p.pin->setTargetPose({{x, 0.0f, 0.0f}, {1, 0, 0, 0}});
    p.step();
    run.worstStretch = std::max(run.worstStretch, p.stretch());
    run.worstElement = std::max(run.worstElement, p.worstElementStretch());
    run.fastestBody = std::max(run.fastestBody, glm::length(p.body.velocity()));
  }
  return run;
}

struct PhysicsCase {
  const char* name;
  std::function<float()> measure;
  float expected;
  /// Absolute, in the measured quantity's unit.
  float tolerance;
};

class RopePhysics : public ::testing::TestWithParam<PhysicsCase> {};

TEST_P(RopePhysics, MatchesTheAnalyticValue) {
  const PhysicsCase& c = GetParam();
  EXPECT_NEAR(c.measure(), c.expected, c.tolerance);
}

// An upper bound: `expected` is the largest value allowed, `tolerance` unused (0).
class RopePhysicsBound : public ::testing::TestWithParam<PhysicsCase> {};

TEST_P(RopePhysicsBound, StaysWithinTheBound) {
  const PhysicsCase& c = GetParam();
  EXPECT_LE(c.measure(), c.expected);
}

const float kFiveDegrees = glm::radians(5.0f);
const float kThirtyDegrees = glm::radians(30.0f);

INSTANTIATE_TEST_SUITE_P(
    Table, RopePhysics,
    ::testing::Values(
        // Free fall of the body with the lower half of its rope, torn at the top: g t²/2 and g t,
        // as integrated in substeps of h (velocity, then position): the drop runs ahead by
        // g t h / 2, and the body's velocity is the one over the last step, g (t - (dt - h) / 2).
        PhysicsCase{"FreeFallDrop", [] { return freeFallDrop(0.5f); }, 0.5f * 9.81f * (0.25f + 0.5f * kSubstep), 1e-3f},
        PhysicsCase{"FreeFallSpeed", [] { return freeFallSpeed(0.5f); }, 9.81f * (0.5f - 0.5f * (kStep - kSubstep)), 0.005f},
        // Periods within 0.5%.
        PhysicsCase{"PeriodAt5Degrees", [] { return measuredPeriod(11.0f, kFiveDegrees); }, analyticPeriod(11.0f, kFiveDegrees),
                    0.005f * analyticPeriod(11.0f, kFiveDegrees)},
        PhysicsCase{"PeriodAt30Degrees", [] { return measuredPeriod(11.0f, kThirtyDegrees); },
                    analyticPeriod(11.0f, kThirtyDegrees), 0.005f * analyticPeriod(11.0f, kThirtyDegrees)},
        PhysicsCase{"LightBodyPeriodAt30Degrees", [] { return measuredPeriod(1.0f, kThirtyDegrees); },
                    analyticPeriod(1.0f, kThirtyDegrees), 0.005f * analyticPeriod(1.0f, kThirtyDegrees)},
        // The rope carries m·g, the same every step.
        PhysicsCase{"StaticForce", [] { return staticForce(11.0f).mean; }, 11.0f * 9.81f, 0.001f * 11.0f * 9.81f},
        PhysicsCase{"StaticForceStepToStep", [] { return staticForce(11.0f).worstDeviation; }, 0.0f, 0.001f}),
    [](const auto& param) { return std::string(param.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Table, RopePhysicsBound,
    ::testing::Values(
        // Energy over swings with all damping off: at most 1% of the swing's energy per period,
        // lost or gained.
        PhysicsCase{"EnergyLostPerPeriodAt30Degrees", [] { return std::fabs(energyLostPerPeriod(11.0f, kThirtyDegrees)); }, 0.01f, 0},
        PhysicsCase{"EnergyLostPerPeriodAt5Degrees", [] { return std::fabs(energyLostPerPeriod(11.0f, kFiveDegrees)); }, 0.01f, 0},
        PhysicsCase{"LightBodyEnergyLostPerPeriod", [] { return std::fabs(energyLostPerPeriod(1.0f, kThirtyDegrees)); }, 0.01f, 0},
        // Anchor at speed: within 3% of the rope's length, no element over 10%.
        PhysicsCase{"StretchWithThePinAt10MetresPerSecond", [] { return moveAnchor(11.0f, 10.0f, 2.0f).worstStretch; }, 0.03f, 0},
        PhysicsCase{"ElementWithThePinAt10MetresPerSecond", [] { return moveAnchor(11.0f, 10.0f, 2.0f).worstElement; }, 0.10f, 0},
        PhysicsCase{"StretchWithThePinAt20MetresPerSecond", [] { return moveAnchor(11.0f, 20.0f, 4.0f).worstStretch; }, 0.03f, 0},
        // Anchor jumps: the body stays under 10 m/s, no element over 10%.
        PhysicsCase{"BodySpeedAfterA2MetreJump", [] { return moveAnchor(11.0f, 0.0f, 2.0f).fastestBody; }, 10.0f, 0},
        PhysicsCase{"BodySpeedAfterA4MetreJump", [] { return moveAnchor(11.0f, 0.0f, 4.0f).fastestBody; }, 10.0f, 0},
        PhysicsCase{"LightBodySpeedAfterA4MetreJump", [] { return moveAnchor(1.0f, 0.0f, 4.0f).fastestBody; }, 10.0f, 0},
        PhysicsCase{"ElementAfterA2MetreJump", [] { return moveAnchor(11.0f, 0.0f, 2.0f).worstElement; }, 0.10f, 0},
        PhysicsCase{"ElementAfterA4MetreJump", [] { return moveAnchor(11.0f, 0.0f, 4.0f).worstElement; }, 0.10f, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// A jump is caught up, not ignored: the rope ends up held at the pin's new place.
TEST(RopeAnchorJump, RopeEndsUpAtThePinsNewPlace) {
  Pendulum p(11.0f, 0.0f, true);
  for (int frame = 0; frame < 50; ++frame) p.step();
  p.pin->setTargetPose({{4.0f, 0.0f, 0.0f}, {1, 0, 0, 0}});
  float fastestHold = 0.0f;
  glm::vec3 held = p.rope->particles()[0].position;
  for (int frame = 0; frame < 100; ++frame) {
    p.step();
    fastestHold = std::max(fastestHold, glm::distance(p.rope->particles()[0].position, held) / kStep);
    held = p.rope->particles()[0].position;
  }
  EXPECT_NEAR(glm::distance(held, glm::vec3(4.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
  EXPECT_EQ(p.pin->heldPose().position, glm::vec3(4.0f, 0.0f, 0.0f));
  RopeSettings settings;
  EXPECT_LE(fastestHold, settings.maxAnchorSpeed * 1.001f);
}

}  // namespace
}  // namespace engine
