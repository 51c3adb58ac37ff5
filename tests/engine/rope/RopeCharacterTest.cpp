// The rope with the game's character on real physics: the spine hangs from the rope and the other
// bones hang from the spine through their joints.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "RopeCharacterScene.h"

namespace engine {
namespace {

using ropetest::CharacterScene;

// The rope solves for the load the spine carries and every body of it gets its share of the pull:
// the mass the rope sees and the mass the impulse moves are the same.
TEST(RopeCharacter, SpineCarriesTheWholeCharacterAsOneLoad) {
  CharacterScene s;
  s.frame();
  Rigidbody& spine = s.spine();
  EXPECT_NEAR(1.0f / spine.inverseMass(), CharacterScene::kTotalMass, 1e-3f);

  std::vector<glm::vec3> before;
  for (GameObject* b : s.bones) before.push_back(b->getComponent<Rigidbody>()->velocity());
  spine.applyImpulse({0.0f, 11.4f, 0.0f}, spine.position());
  for (size_t i = 0; i < s.bones.size(); ++i) {
    const glm::vec3 change = s.bones[i]->getComponent<Rigidbody>()->velocity() - before[i];
    EXPECT_NEAR(change.y, 1.0f, 1e-4f) << s.bones[i]->name();
  }

  // Without a load the spine is pulled alone.
  spine.ropeLoadMass = 0.0f;
  EXPECT_NEAR(1.0f / spine.inverseMass(), 2.5f, 1e-4f);
}

// The load is found again whenever the joints between the bones change: after each change, in
// order on one character, the rope sees the bodies still joined to the spine, and an impulse
// moves exactly those.
TEST(RopeCharacter, LoadFollowsChangesOfTheJoints) {
  CharacterScene s;
  s.frame();
  struct Change {
    const char* what;
    std::function<void(CharacterScene&)> apply;
    float load;
  };
  const std::vector<Change> changes = {
      {"the left lower arm's hinge disabled", [](CharacterScene& c) { c.bone(4).getComponent<HingeJoint>()->setEnabled(false); }, 11.0f},
      {"and enabled again", [](CharacterScene& c) { c.bone(4).getComponent<HingeJoint>()->setEnabled(true); }, 11.4f},
      {"the right lower leg made kinematic", [](CharacterScene& c) { c.bone(10).getComponent<Rigidbody>()->setIsKinematic(true); }, 10.6f},
      {"and dynamic again through its field", [](CharacterScene& c) { c.bone(10).getComponent<Rigidbody>()->isKinematic = false; }, 11.4f},
      {"the head destroyed", [](CharacterScene& c) { c.world.destroy(c.bone(2)); }, 10.4f},
      {"the hips' body removed (the legs hang from it)", [](CharacterScene& c) { c.world.destroy(*c.bone(0).getComponent<Rigidbody>()); }, 4.3f},
  };
  Rigidbody& spine = s.spine();
  EXPECT_NEAR(1.0f / spine.inverseMass(), CharacterScene::kTotalMass, 1e-3f);
  for (const Change& change : changes) {
    change.apply(s);
    s.frame();
    EXPECT_NEAR(1.0f / spine.inverseMass(), change.load, 1e-3f) << change.what;
  }
  // The hips are no longer part of the load: an impulse on the spine leaves them as they are.
  Rigidbody* hips = s.bone(0).getComponent<Rigidbody>();
  EXPECT_EQ(hips, nullptr);
  Rigidbody& leg = *s.bone(7).getComponent<Rigidbody>();
  Rigidbody& arm = *s.bone(3).getComponent<Rigidbody>();
  const glm::vec3 legBefore = leg.velocity();
  const glm::vec3 armBefore = arm.velocity();
  spine.applyImpulse({0.0f, 4.3f, 0.0f}, spine.position());
  EXPECT_NEAR(arm.velocity().y - armBefore.y, 1.0f, 1e-4f);
  EXPECT_NEAR(leg.velocity().y - legBefore.y, 0.0f, 1e-6f);
}

// The hanging character's rope force holds step after step, and the character hangs still.
TEST(RopeCharacter, HangingCharacterHangsStillWithASteadyForce) {
  CharacterScene s;
  s.run(3.0f);
  ropetest::RecordingLink* link = s.spineLink();
  ASSERT_NE(link, nullptr);
  link->takeImpulse();
  std::vector<float> forces;
  float worstStretch = 0.0f;
  for (int frame = 0; frame < 250; ++frame) {
    s.frame();
    forces.push_back(glm::length(link->takeImpulse()) / 0.02f);
    worstStretch = std::max(worstStretch, s.stretch());
  }
  float mean = 0.0f;
  for (float f : forces) mean += f / static_cast<float>(forces.size());
  float worst = 0.0f;
  for (float f : forces) worst = std::max(worst, std::fabs(f - mean) / mean);
  EXPECT_LE(worst, 0.02f);
  // The character's weight, and the bones' drag taking a little of each step's pull.
  EXPECT_NEAR(mean, CharacterScene::kTotalMass * 9.81f, 0.03f * CharacterScene::kTotalMass * 9.81f);
  EXPECT_LT(s.fastestBone(), 0.01f);
  EXPECT_LE(worstStretch, 0.03f);
  EXPECT_TRUE(link->finite);
}

struct PinMove {
  const char* name;
  float speed;     ///< m/s; 0: a jump in one step
  float distance;  ///< m along x
};

class RopeCharacterPin : public ::testing::TestWithParam<PinMove> {};

// Dragging the pin or making it jump carries the whole character along, bounded: no bone is
// thrown over 10 m/s, the rope stays within 8% of its length and no element stretches over 10%,
// and the character ends up hanging under the pin's new place.
TEST_P(RopeCharacterPin, PinMoveCarriesTheCharacterBounded) {
  const PinMove& m = GetParam();
  CharacterScene s;
  s.run(2.0f);
  const glm::vec3 start = s.pin.transform().position();
  float fastest = 0.0f;
  float worstStretch = 0.0f;
  float worstElement = 0.0f;
  float x = 0.0f;
  for (int frame = 0; frame < 300; ++frame) {
    x = m.speed > 0.0f ? std::min(m.distance, x + m.speed * 0.02f) : m.distance;
    s.pin.transform().setPosition(start + glm::vec3(x, 0.0f, 0.0f));
    s.frame();
    fastest = std::max(fastest, s.fastestBone());
    worstStretch = std::max(worstStretch, s.stretch());
    worstElement = std::max(worstElement, s.worstElement());
  }
  EXPECT_LT(fastest, 10.0f);
  EXPECT_LE(worstStretch, 0.08f);
  EXPECT_LE(worstElement, 0.10f);
  // Six seconds on, the swing has died down under the pin (the bones' drag): the spine and the
  // hips hang under it (the limbs may have been left in any pose).
  EXPECT_NEAR(s.spine().position().x, start.x + m.distance, 0.25f);
  EXPECT_NEAR(s.bone(0).transform().position().x, start.x + m.distance, 0.25f);
  EXPECT_LT(s.spine().position().y, start.y - 2.8f);
  EXPECT_TRUE(s.spineLink()->finite);
}

INSTANTIATE_TEST_SUITE_P(Moves, RopeCharacterPin,
                         ::testing::Values(PinMove{"DragAt5", 5.0f, 3.0f}, PinMove{"DragAt10", 10.0f, 3.0f},
                                           PinMove{"Jump2Metres", 0.0f, 2.0f}, PinMove{"Jump4Metres", 0.0f, 4.0f}),
                         [](const auto& param) { return std::string(param.param.name); });

// What used to make bodies explode after a reset: the character arrives at the end of its rope
// fast (a reset that kept its fall speed). The rope catches it and never throws it back faster.
TEST(RopeCharacter, FallingCharacterIsCaughtNotFlung) {
  for (float speed : {5.0f, 15.0f, 30.0f}) {
    CharacterScene s;
    s.run(1.0f);
    for (GameObject* b : s.bones) b->getComponent<Rigidbody>()->setVelocity({0.0f, -speed, 0.0f});
    float fastestAfter = 0.0f;
    for (int frame = 0; frame < 150; ++frame) {
      s.frame();
      if (frame >= 2) fastestAfter = std::max(fastestAfter, s.fastestBone());
    }
    EXPECT_LT(fastestAfter, std::max(speed, 10.0f)) << speed;
    EXPECT_LT(s.fastestBone(), 1.0f) << speed;
    EXPECT_TRUE(s.spineLink()->finite) << speed;
  }
}

// A new attempt after a wild one: the pin back at its place, the character put back in its pose
// 3 m below it at rest, the rope laid out at rest. From the first step on, the character hangs
// still as at a fresh start.
TEST(RopeCharacter, ResetToRestAfterAWildSwingStartsCalm) {
  CharacterScene s;
  const glm::vec3 pinAt = s.pin.transform().position();
  s.run(1.0f);
  s.pin.transform().setPosition(pinAt + glm::vec3(3.0f, 0.0f, 0.0f));
  s.run(0.5f);
  ASSERT_GT(s.fastestBone(), 2.0f);

  s.pin.transform().setPosition(pinAt);
  s.character.transform().setPosition(pinAt - glm::vec3(0.0f, 3.0f, 0.0f));
  for (int i = 0; i < CharacterScene::kBones; ++i) {
    GameObject& b = s.bone(i);
    b.transform().setLocalPosition(CharacterScene::kTable[static_cast<size_t>(i)].local);
    b.transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    b.getComponent<Rigidbody>()->setVelocity(glm::vec3(0.0f));
    b.getComponent<Rigidbody>()->setAngularVelocity(glm::vec3(0.0f));
  }
  s.physics.syncTransforms();
  s.bottom->setTarget(&s.bone(1));
  s.rope->rebuildConstraints();
  ASSERT_TRUE(s.rope->resetToRest());

  s.frame();
  EXPECT_LT(s.fastestBone(), 0.01f);
  s.run(1.0f);
  EXPECT_LT(s.fastestBone(), 0.01f);
  EXPECT_NEAR(glm::distance(s.spine().position(), pinAt - glm::vec3(0.0f, 3.0f, 0.0f)), 0.0f, 0.01f);
  EXPECT_LE(s.stretch(), 0.03f);
}

}  // namespace
}  // namespace engine
