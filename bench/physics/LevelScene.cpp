/*
 * Generates the level's static boxes and the saws' motion, then assembles them with a ragdoll and
 * its pin in a physics world. The boxes and saw poses come from functions without state, so a
 * second scene that calls them with the same arguments gets identical input. The scene's step
 * counter is the only clock: each step turns it into two saw poses, hands them to the world and
 * then advances the simulation.
 */
#include "LevelScene.h"

#include <cmath>

namespace level {

std::vector<StaticBox> staticBoxes() {
  std::vector<StaticBox> boxes;
  boxes.push_back({{0.0f, -0.25f, 0.0f}, {6.0f, 0.25f, 1.0f}, 0.0f, false});  // floor
  boxes.push_back({{-6.25f, 4.0f, 0.0f}, {0.25f, 4.0f, 1.0f}, 0.0f, false});  // walls
  boxes.push_back({{6.25f, 4.0f, 0.0f}, {0.25f, 4.0f, 1.0f}, 0.0f, false});
  boxes.push_back({{0.0f, 2.64f, 0.0f}, {0.6f, 0.1f, 1.0f}, 0.0f, false});   // under the feet
  boxes.push_back({{0.0f, 3.0f, 0.0f}, {1.0f, 0.4f, 1.0f}, 0.0f, true});     // a zone around the legs
  // Ledges and steps around the ragdoll, clear of it.
  for (int i = 0; i < 35; ++i) {
    // Seven columns by five rows: i = 9 gives column 2, row 1, so x = -1.6 and y = 2.0, with a
    // tilt of 0.15 * (4 - 2) = 0.3 rad.
    const float col = static_cast<float>(i % 7);
    const float row = static_cast<float>(i / 7);
    float x = -4.8f + 1.6f * col;
    const float y = 0.6f + 1.4f * row;
    // Only the middle column (x about 0) in the rows at y = 2.0 and 3.4 meets this test; it moves
    // one unit sideways to clear the ragdoll.
    if (std::fabs(x) < 1.2f && y > 1.8f && y < 4.6f) x += x < 0.0f ? -1.0f : 1.0f;
    boxes.push_back({{x, y, 0.0f}, {0.5f, 0.08f, 1.0f}, 0.15f * static_cast<float>((i % 5) - 2), false});
  }
  return boxes;
}

engine::Pose sawPose(int index, long step) {
  const float t = 0.02f * static_cast<float>(step);
  const float speed = index == 0 ? 2.0f : 1.5f;
  const float y = index == 0 ? 2.95f : 3.3f;
  // Back and forth between x = -3 and x = 3 (a triangle wave), the two saws in opposite phase.
  const float period = 12.0f / speed;
  // Saw 0 has a period of 12 / 2 = 6 s, so at step 75 (t = 1.5 s) its phase is 0.25 and x = -3 + 3
  // = 0. Saw 1 starts at phase 0.5, which is x = 9 - 6 = 3.
  float phase = std::fmod(t / period + (index == 0 ? 0.0f : 0.5f), 1.0f);
  const float x = phase < 0.5f ? -3.0f + 12.0f * phase : 9.0f - 12.0f * phase;
  const float turns = 2.0f * t * (index == 0 ? 1.0f : -1.0f);
  return engine::Pose{glm::vec3(x, y, 0.0f), glm::angleAxis(6.2831853f * turns, glm::vec3(0.0f, 0.0f, 1.0f))};
}

BridgeScene::BridgeScene(bool crossedBlades) {
  using namespace engine;
  for (const StaticBox& b : staticBoxes()) {
    BodyDef def;
    def.type = BodyType::Static;
    def.pose = Pose{b.center, glm::angleAxis(b.angleZ, glm::vec3(0.0f, 0.0f, 1.0f))};
    ShapeDef shape;
    shape.geometry = ShapeGeometry::box(b.halfExtents);
    shape.trigger = b.trigger;
    world.createShape(world.createBody(def), shape);
  }
  HumanRagdollSettings doll;
  doll.pose.position = kRagdollAt;
  ragdoll = createHumanRagdoll(world, doll);

  BodyDef pinDef;
  pinDef.type = BodyType::Kinematic;
  pinDef.pose.position = kPin;
  pin = world.createBody(pinDef);
  ShapeDef pinShape;
  pinShape.geometry = ShapeGeometry::sphere(kPinRadius);
  world.createShape(pin, pinShape);
  ConeTwistJointDef hold;
  hold.bodyA = ragdoll.body(HumanBone::Spine);
  hold.bodyB = pin;
  hold.anchor = kPin;
  hold.swingSpan1 = hold.swingSpan2 = 2.5f;
  hold.twistSpan = 1.0f;
  world.createConeTwistJoint(hold);

  for (int i = 0; i < 2; ++i) {
    BodyDef sawDef;
    sawDef.type = BodyType::Kinematic;
    sawDef.pose = sawPose(i, 0);
    saws[static_cast<std::size_t>(i)] = world.createBody(sawDef);
    ShapeDef blade;
    blade.geometry = ShapeGeometry::box(crossedBlades ? kCrossedBladeHalfExtents : kBladeHalfExtents);
    world.createShape(saws[static_cast<std::size_t>(i)], blade);
    if (crossedBlades) {
      // A quarter turn about z lays the same long box across the first one. Both shapes belong to
      // one body, which makes it a compound.
      blade.rotation = glm::angleAxis(1.5707963f, glm::vec3(0.0f, 0.0f, 1.0f));
      world.createShape(saws[static_cast<std::size_t>(i)], blade);
    }
  }
}

void BridgeScene::step() {
  // The constructor already placed the saws at step 0, so the counter advances first. The poses
  // are set before the world steps so that this step sees the saws where they now are; its 0.02 s
  // must match the factor in sawPose.
  ++steps;
  world.setBodyPose(saws[0], sawPose(0, steps));
  world.setBodyPose(saws[1], sawPose(1, steps));
  world.step(0.02f);
}

}  // namespace level
