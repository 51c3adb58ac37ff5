/*
 * Drives the rope components through whole world frames of 0.02 s and checks where particles and
 * attached bodies end up. A test builds a HangingScene, or a bare World when the rope must lack a
 * solver or be configured before it wakes, then changes objects, runs frames and reads particle
 * positions. Effects of a change are looked for after further frames, so a run sits between the
 * two. Tests that keep the default rope rely on its shape: 30 particles joined by 29 elements of
 * 0.1 m, 2.9 m in all, starting straight down from its object.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "RopeComponentScene.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using ropetest::FakeBody;
using ropetest::HangingScene;

TEST(RopeComponents, RopeHangsFromItsPinAndFollowsIt) {
  HangingScene s;
  s.bottom->setTarget(nullptr);
  s.run(0.5f);
  ASSERT_TRUE(s.rope->built());
  EXPECT_EQ(s.rope->elementCount(), 29u);
  EXPECT_EQ(s.rope->solver(), &s.solver);
  // The pin moves 0.02 m per 0.02 s frame, so at 1 m/s, and ends at x = 1. The first particle must
  // be on it after every frame, not just at the end.
  for (int frame = 1; frame <= 50; ++frame) {
    s.pin.transform().setPosition({0.02f * static_cast<float>(frame), 0.0f, 0.0f});
    s.world.runFrame(0.02);
    ASSERT_NEAR(glm::distance(s.rope->particlePosition(0), s.pin.transform().position()), 0.0f, 1e-5f);
  }
  EXPECT_GT(s.rope->particlePosition(29).x, 0.1f);  // the rope trails behind its pin
  // With the pin at x = 1, the free end has to lie between 0.1 and 0.9: dragged along, yet still
  // behind.
  EXPECT_LT(s.rope->particlePosition(29).x, s.pin.transform().position().x - 0.1f);
  EXPECT_LE(glm::distance(s.rope->particlePosition(0), s.rope->particlePosition(29)), 2.9f * 1.03f);
}

TEST(RopeComponents, AttachmentsAreTheComponentsInTheirOrder) {
  HangingScene s;
  const std::vector<RopeAttachment*> list = s.rope->attachments();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], s.top);
  EXPECT_EQ(list[1], s.bottom);
}

// The game's reset: the second attachment is pointed at the character's spine, the constraints
// are rebuilt, and from then on the rope carries the character and the character pulls the rope.
TEST(RopeComponents, RetargetedDynamicAttachmentCarriesTheCharacter) {
  HangingScene s;
  s.run(0.2f);
  GameObject& spine = s.world.createObject("Spine");
  spine.transform().setPosition({0.0f, -2.9f, 0.0f});
  // The body starts one rope length below the pin, so the tie begins with neither slack nor
  // stretch to recover.
  FakeBody& body = spine.addComponent<FakeBody>(10.0f);
  s.bottom->setTarget(&spine);
  s.rope->rebuildConstraints();
  s.run(3.0f);
  EXPECT_EQ(s.bottom->body(), &body);
  EXPECT_LT(glm::length(body.velocity()), 0.05f);
  EXPECT_LE(glm::distance(spine.transform().position(), s.pin.transform().position()), 2.9f * 1.03f);
  // FakePhysics moves the body after the rope step, so the two agree only if the velocity the rope
  // gave the body carries it to where the rope put its particle.
  EXPECT_NEAR(glm::distance(s.rope->particlePosition(29), spine.transform().position()), 0.0f, 1e-4f);

  // Left free, the body would drop 0.5 * 9.81 * 0.3² = 0.44 m during the next run; on the rope it
  // must rise by more than 0.1 m instead.
  body.setVelocity({3.0f, 0.0f, 0.0f});
  s.run(0.3f);
  EXPECT_GT(s.rope->particlePosition(28).x, 0.5f);  // pulled along by the swing
  EXPECT_GT(spine.transform().position().y, -2.9f + 0.1f);  // and held on its arc
}

TEST(RopeComponents, CutInTheMiddleDropsTheCharacterWithTheLowerHalf) {
  HangingScene s;
  GameObject& spine = s.world.createObject("Spine");
  spine.transform().setPosition({0.0f, -2.9f, 0.0f});
  spine.addComponent<FakeBody>(10.0f);
  s.bottom->setTarget(&spine);
  s.run(1.0f);
  // 29 / 2 gives element 14, which joins particles 14 and 15: particles 0 to 14 stay with the pin,
  // 15 to 29 go with the body.
  ASSERT_TRUE(s.rope->tear(static_cast<int>(s.rope->elementCount() / 2)));
  s.rope->rebuildConstraints();
  s.run(0.5f);
  // Half a second of free fall is 1.23 m, so a drop of more than 1 m means the upper half no
  // longer holds the body.
  EXPECT_LT(spine.transform().position().y, -2.9f - 1.0f);
  EXPECT_NEAR(s.rope->particlePosition(13).y, -1.3f, 0.01f);  // the upper half still hangs
}

TEST(RopeComponents, SolverMovedUnderAnotherParentKeepingPlacementChangesNothing) {
  HangingScene moved;
  HangingScene still;
  // Both scenes get the same history, so a later difference can only come from the reparenting.
  // The rope is set swinging because one at rest would not show velocities turned by the new
  // parent.
  for (HangingScene* s : {&moved, &still}) {
    s->run(0.02f);  // bound to the pin where it is
    s->pin.transform().setPosition({0.5f, 0.0f, 0.0f});  // then the pin jumps: the rope swings
    s->run(0.3f);
  }
  GameObject& map = moved.world.createObject("Map");
  map.transform().setPosition({3.0f, -1.0f, 0.0f});
  map.transform().setLocalEulerAngles({0.0f, 0.0f, 30.0f});
  moved.solverObject.setParent(&map, true);
  moved.run(0.5f);
  still.run(0.5f);
  for (size_t i = 0; i < 30; ++i) {
    EXPECT_NEAR(glm::distance(moved.rope->particlePosition(i), still.rope->particlePosition(i)), 0.0f, 1e-5f);
  }

}

// The rope finds its solver and attachments again after every change to the hierarchy that can
// change them, and only then.
TEST(RopeComponents, FollowsChangesToItsSolverAndAttachments) {
  struct Case {
    const char* name;
    std::function<void(ropetest::HangingScene&)> change;
    std::function<void(ropetest::HangingScene&)> check;
  };
  // Shared by the two lambdas of the first case through their reference captures. It points into
  // that case's scene, so no other case may use it.
  GameObject* hook = nullptr;
  const std::vector<Case> cases = {
      {"attachment added",
       [&](ropetest::HangingScene& s) {
         hook = &s.world.createObject("Hook");
         hook->transform().setPosition(s.rope->particlePosition(15));
         RopeAttachment& a = s.ropeObject.addComponent<RopeAttachment>();
         a.setTarget(hook);
         a.setParticles({15});
       },
       [&](ropetest::HangingScene& s) {
         // The new tie pulls its particle along when the hook moves away.
         const float before = s.rope->particlePosition(15).x;
         // The hook jumps 1 m but the check, five frames later, asks for just 0.05 m: it proves
         // the tie exists, not that the particle has caught up.
         hook->transform().setPosition(hook->transform().position() + glm::vec3(1.0f, 0.0f, 0.0f));
         s.run(0.1f);
         EXPECT_GT(s.rope->particlePosition(15).x - before, 0.05f);
       }},
      {"attachment destroyed",
       [](ropetest::HangingScene& s) {
         s.world.destroy(*s.top);
         s.top = nullptr;
       },
       [](ropetest::HangingScene& s) { EXPECT_LT(s.rope->particlePosition(0).y, -0.5f); }},
      {"moved under another solver",
       [](ropetest::HangingScene& s) {
         GameObject& other = s.world.createObject("Other solver");
         other.addComponent<RopeSolver>();
         s.ropeObject.setParent(&other, true);
       },
       [](ropetest::HangingScene& s) {
         // ASSERT returns from this lambda alone, which is enough to keep a null solver from being
         // dereferenced below.
         ASSERT_NE(s.rope->solver(), nullptr);
         EXPECT_EQ(s.rope->solver()->gameObject().name(), "Other solver");
       }},
      {"nearer solver added",
       [](ropetest::HangingScene& s) { s.ropeObject.addComponent<RopeSolver>(); },
       [](ropetest::HangingScene& s) {
         ASSERT_NE(s.rope->solver(), nullptr);
         // A solver on the rope's own object wins over the one on its parent.
         EXPECT_EQ(&s.rope->solver()->gameObject(), &s.ropeObject);
       }},
      {"solver destroyed",
       [](ropetest::HangingScene& s) { s.world.destroy(s.solver); },
       [](ropetest::HangingScene& s) { EXPECT_EQ(s.rope->solver(), nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ropetest::HangingScene s;
    s.bottom->setTarget(nullptr);
    // Ten frames let the rope settle on its first solver and attachments, so the change hits a
    // running rope rather than one still being set up.
    s.run(0.2f);
    c.change(s);
    s.run(0.5f);
    c.check(s);
  }
}

TEST(RopeComponents, MovingTheSolverCarriesItsRopes) {
  HangingScene s;
  s.bottom->setTarget(nullptr);
  s.run(0.2f);
  std::vector<glm::vec3> before;
  for (size_t i = 0; i < 30; ++i) before.push_back(s.rope->particlePosition(i));
  // Solver and pin go up together, as when the map the solver sits in is moved.
  s.solverObject.transform().setPosition({0.0f, 1.0f, 0.0f});
  // If the pin stayed behind, its attachment would pull the top particle back down by 1 m and the
  // uniform shift checked below would be lost.
  s.pin.transform().setPosition({0.0f, 1.0f, 0.0f});
  s.run(0.02f);
  for (size_t i = 0; i < 30; ++i) {
    EXPECT_NEAR(glm::distance(s.rope->particlePosition(i), before[i] + glm::vec3(0, 1, 0)), 0.0f, 1e-4f) << i;
  }
}

TEST(RopeComponents, DestroyedOrClearedTargetLetsTheRopeGo) {
  HangingScene s;
  s.bottom->setTarget(nullptr);
  s.run(0.2f);
  s.world.destroy(s.pin);
  s.run(0.5f);
  EXPECT_LT(s.rope->particlePosition(0).y, -1.0f);
  // The attachment must report no target once the pin is destroyed, rather than keep a pointer to
  // it.
  EXPECT_EQ(s.top->target(), nullptr);
}

TEST(RopeComponents, DynamicAttachmentOnATargetWithoutBodyFollowsItStatically) {
  HangingScene s;
  GameObject& hook = s.world.createObject("Hook");
  hook.transform().setPosition({0.0f, -2.9f, 0.0f});
  s.bottom->setTarget(&hook);
  LogCapture log;
  s.run(0.5f);
  // One warning over 25 frames: the fallback is reported once, not per step.
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains("target 'Hook' has no rigid body"));
  hook.transform().setPosition({0.1f, -2.9f, 0.0f});
  // A single frame has to cover the 0.1 m move. The end is then sqrt(2.9² + 0.1²) = 2.9017 m from
  // the pin, under 0.1% of stretch, so the rope can reach it.
  s.run(0.02f);
  EXPECT_NEAR(glm::distance(s.rope->particlePosition(29), hook.transform().position()), 0.0f, 1e-5f);
}

TEST(RopeComponents, RopeWithoutASolverStandsStill) {
  World world;
  GameObject& object = world.createObject("Loose rope");
  Rope& rope = object.addComponent<Rope>();
  LogCapture log;
  for (int i = 0; i < 10; ++i) world.runFrame(0.02);
  // Compared exactly, since without a solver not even gravity may touch the particles.
  EXPECT_EQ(rope.particlePosition(29), glm::vec3(0.0f, -2.9f, 0.0f));
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains("'Loose rope' has no enabled RopeSolver above it"));
}

TEST(RopeComponents, DisabledSolverHoldsItsRopesUntilEnabledAgain) {
  HangingScene s;
  s.bottom->setTarget(nullptr);
  s.run(0.02f);
  // Moving the pin sideways makes sure the rope is in motion when the solver is disabled; a rope
  // at rest would look frozen anyway.
  s.pin.transform().setPosition({1.0f, 0.0f, 0.0f});
  s.run(0.1f);
  s.solver.setEnabled(false);
  const glm::vec3 frozen = s.rope->particlePosition(15);
  s.run(0.2f);
  EXPECT_EQ(s.rope->particlePosition(15), frozen);
  // A disabled solver does not count as the rope's solver, although its component still exists.
  EXPECT_EQ(s.rope->solver(), nullptr);
  s.solver.setEnabled(true);
  s.run(0.2f);
  EXPECT_NE(s.rope->particlePosition(15), frozen);
}

TEST(RopeComponents, BadSettingsLeaveAnUnbuiltRopeThatRefusesPolitely) {
  struct Case {
    const char* name;
    Rope::Settings settings;
    const char* message;
  };
  Rope::Settings noParticles;
  noParticles.particleCount = 0;
  Rope::Settings noMass;
  noMass.particleMass = 0.0f;
  Rope::Settings sameEnds;
  sameEnds.end = sameEnds.start;
  const Case cases[] = {
      {"no particles", noParticles, "rope 'Rope': particleCount 0 must be at least 1"},
      {"no mass", noMass, "rope 'Rope': particleMass 0"},
      {"start and end together", sameEnds, "rope 'Rope': element 0: rest length 0 must be > 0"},
  };
  for (const Case& c : cases) {
    World world;
    // Detached, so that the settings are in place before attach wakes the rope and builds it.
    GameObject& object = world.createDetached("Rope");
    Rope& rope = object.addComponent<Rope>();
    rope.setSettings(c.settings);
    LogCapture log;
    world.attach(object, nullptr);  // wakes: builds
    EXPECT_FALSE(rope.built()) << c.name;
    EXPECT_TRUE(log.contains(c.message)) << c.name;
    EXPECT_EQ(rope.elementCount(), 0u);
    // An unbuilt rope must still take calls: tear reports failure, and the rebuild and the frame
    // after it pass without a simulation to work on.
    EXPECT_FALSE(rope.tear(0));
    rope.rebuildConstraints();
    world.runFrame(0.02);
  }
}

TEST(RopeComponents, RopeIsBuiltFromItsObjectsPlacement) {
  World world;
  GameObject& object = world.createDetached("Rope");
  object.transform().setPosition({1.0f, 2.0f, 0.0f});
  Rope& rope = object.addComponent<Rope>();
  Rope::Settings settings;
  settings.particleCount = 11;
  settings.start = glm::vec3(0.5f, 0.0f, 0.0f);
  rope.setSettings(settings);
  // Called after setSettings, which would otherwise replace the end it sets. The end is measured
  // from start: 0.5 + 2 = 2.5 locally, and 3.5 in the world with the object at x = 1.
  rope.setLengthAndDirection(2.0f, {1.0f, 0.0f, 0.0f});
  world.attach(object, nullptr);
  ASSERT_EQ(rope.particleCount(), 11u);
  EXPECT_NEAR(glm::distance(rope.particlePosition(0), glm::vec3(1.5f, 2.0f, 0.0f)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(rope.particlePosition(10), glm::vec3(3.5f, 2.0f, 0.0f)), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(rope.simulation()->particles()[3].inverseMass, 100.0f);
}

TEST(RopeComponents, RopesCollideWithWhatTheColliderSourceGives) {
  HangingScene s;
  ropetest::Floor floor;
  s.world.provide<RopeColliderSource>(&floor);
  s.pin.transform().setPosition({0.0f, 1.5f, 0.0f});
  s.ropeObject.transform().setPosition({0.0f, 1.5f, 0.0f});
  // The rope was placed at the origin when the scene was made, so moving its object needs a new
  // build to take effect.
  ASSERT_TRUE(s.rope->build());  // hangs from 1.5 down to -1.4, above the floor
  s.bottom->setTarget(nullptr);
  s.run(0.1f);
  s.top->setTarget(nullptr);  // dropped onto the floor
  s.run(2.0f);
  for (size_t i = 0; i < 30; ++i) EXPECT_GT(s.rope->particlePosition(i).y, -1.9f + 0.04f - 0.003f) << i;
  // The top began at 1.5, so with the lower bound above this shows that the whole rope came down
  // and was stopped by the floor.
  EXPECT_LT(s.rope->particlePosition(0).y, -1.5f);
}

TEST(RopeComponents, DestroyingRopesSolversAndTargetsInAnyOrderIsSafe) {
  HangingScene s;
  GameObject& spine = s.world.createObject("Spine");
  spine.transform().setPosition({0.0f, -2.9f, 0.0f});
  spine.addComponent<FakeBody>(10.0f);
  s.bottom->setTarget(&spine);
  s.run(0.1f);
  s.world.destroy(spine);
  s.run(0.1f);
  // From here on the scene's rope, solver and attachment pointers are dead, so the rest of the
  // test goes through the world only.
  s.world.destroy(s.solverObject);  // the rope goes with it (a child)
  s.run(0.1f);
  EXPECT_EQ(s.world.system<RopeSystem>() != nullptr, true);
}

}  // namespace
}  // namespace engine
