/*
 * Follows contact and trigger reports from the physics step to the components that hear them: who
 * is told, which object is named, and what happens when objects are disabled or destroyed around a
 * delivery. Recorder components write down each call with its frame, and the tests compare these
 * logs as "what:other" strings. Recorders are added before the first frame, because an enter is
 * reported only once. Disabling, moving or destroying between frames shows its effect in a later
 * frame's reports.
 */
#include <gtest/gtest.h>

#include "ComponentTestScene.h"

namespace engine::test {
namespace {

using Strings = std::vector<std::string>;

// The pointers refer to objects owned by the scene. They dangle once the scene is cleared, until
// restCrate() fills them again.
class DeliveryTest : public ComponentScene {
 protected:
  /// A crate resting on the floor, both with recorders.
  void restCrate() {
    floorObject = &floor();
    floorLog = &floorObject->addComponent<Recorder>();
    crateObject = &crate("Crate", glm::vec3(0.0f, 0.5f, 0.0f));
    crateLog = &crateObject->addComponent<Recorder>();
    frames(5);
  }
  // Renders the entries of one frame in order of arrival. The result is empty if the recorder
  // heard nothing in that frame.
  static Strings last(const Recorder& r, std::uint64_t frame) {
    Strings out;
    for (const auto& e : r.log) {
      if (e.frame == frame) out.push_back(e.what + ":" + e.other);
    }
    return out;
  }
  Strings lastFrame(const Recorder& r) const { return last(r, world.time().frameCount); }

  GameObject* floorObject = nullptr;
  GameObject* crateObject = nullptr;
  Recorder* floorLog = nullptr;
  Recorder* crateLog = nullptr;
};

TEST_F(DeliveryTest, BothSidesHearEnterThenAStayEveryStepThenExit) {
  restCrate();
  EXPECT_EQ(crateLog->log.front().what + ":" + crateLog->log.front().other, "enter:Floor");
  EXPECT_EQ(floorLog->log.front().what + ":" + floorLog->log.front().other, "enter:Crate");
  frames(1);
  EXPECT_EQ(lastFrame(*crateLog), Strings{"stay:Floor"});
  EXPECT_EQ(lastFrame(*floorLog), Strings{"stay:Crate"});
  // The first entry is the enter, so all the others must be stays: no second enter and no early
  // exit while the crate rests.
  EXPECT_EQ(crateLog->count("stay", "Floor"), static_cast<int>(crateLog->log.size()) - 1);
  // The move takes the crate clear of the floor between two frames; the following step finds the
  // pair apart and reports the exit to both sides.
  crateObject->transform().setPosition(glm::vec3(0.0f, 5.0f, 0.0f));
  frames(1);
  EXPECT_EQ(lastFrame(*crateLog), Strings{"exit:Floor"});
  EXPECT_EQ(lastFrame(*floorLog), Strings{"exit:Crate"});
}

TEST_F(DeliveryTest, ChildColliderReportsGoToItsObjectAndToTheRigidbodysObject) {
  floorObject = &floor();
  floorLog = &floorObject->addComponent<Recorder>();
  GameObject& cart = object("Cart", glm::vec3(0.0f, 1.0f, 0.0f));
  cart.addComponent<Rigidbody>();
  auto& cartLog = cart.addComponent<Recorder>();
  // The wheel's lowest point is at 1 - 0.5 - 0.5 = 0, so it meets the floor. The body belongs to
  // the cart and the collider to the wheel, so one contact has two listeners on this side.
  GameObject& wheel = object("Wheel", glm::vec3(0.0f, -0.5f, 0.0f), &cart);
  wheel.addComponent<SphereCollider>().radius = 0.5f;
  auto& wheelLog = wheel.addComponent<Recorder>();
  frames(30);
  EXPECT_EQ(wheelLog.count("enter", "Floor"), 1);
  EXPECT_EQ(cartLog.count("enter", "Floor"), 1);
  // The floor is told about the other rigid body's object, not the wheel.
  EXPECT_EQ(floorLog->count("enter", "Cart"), 1);
  EXPECT_EQ(floorLog->count("enter", "Wheel"), 0);
}

TEST_F(DeliveryTest, ContactPointNormalAndRelativeVelocityDescribeTheOtherSide) {
  floor();
  GameObject& ball = object("Ball", glm::vec3(0.0f, 2.0f, 0.0f));
  ball.addComponent<Rigidbody>();
  ball.addComponent<SphereCollider>().radius = 0.5f;
  struct Probe final : Behaviour {
    std::vector<ContactPoint> points;
    glm::vec3 relative{0.0f};
    // Starts as a pointer that is not null and is never followed. The null check at the end
    // therefore proves that the handler ran and stored a null body.
    Rigidbody* otherBody = reinterpret_cast<Rigidbody*>(1);
    void onCollisionEnter(const Collision& c) override {
      // Copied during the call, so that the test can look at the points after the frames have run.
      points.assign(c.contacts().begin(), c.contacts().end());
      relative = c.relativeVelocity();
      otherBody = c.rigidbody();
    }
  };
  auto& probe = ball.addComponent<Probe>();
  frames(40);
  ASSERT_EQ(probe.points.size(), 1u);
  EXPECT_NEAR(probe.points[0].normal.y, 1.0f, 1e-3f) << "from the floor towards the ball";
  EXPECT_NEAR(probe.points[0].point.y, 0.0f, 0.05f);
  // The velocity is the other side's minus the ball's own. A fall of 1.5 ends at about 5.4 m/s
  // downwards, and against a floor at rest that gives about +5.4.
  EXPECT_GT(probe.relative.y, 3.0f) << "the floor rises towards the falling ball";
  EXPECT_EQ(probe.otherBody, nullptr) << "the floor has no rigid body";
}

TEST_F(DeliveryTest, TriggersReportEnterAndExitNamingTheOtherCollider) {
  GameObject& zone = object("Zone", glm::vec3(0.0f));
  box(zone, glm::vec3(2.0f), true);
  auto& zoneLog = zone.addComponent<Recorder>();
  GameObject& ball = object("Ball", glm::vec3(0.0f, 3.0f, 0.0f));
  ball.addComponent<Rigidbody>();
  // The collider sits on a child, while the recorder sits on the body's object. The zone hears the
  // child's name, yet the ball's own recorder is still told.
  GameObject& nose = object("Nose", glm::vec3(0.0f), &ball);
  nose.addComponent<SphereCollider>().radius = 0.2f;
  auto& ballLog = ball.addComponent<Recorder>();
  // In 1.2 s of free fall the ball drops about 7 units, enough to enter the zone and leave it
  // again.
  frames(60);
  EXPECT_EQ(zoneLog.whats(), (Strings{"tenter:Nose", "texit:Nose"})) << "the other collider, not its body";
  EXPECT_EQ(ballLog.whats(), (Strings{"tenter:Zone", "texit:Zone"}));
}

TEST_F(DeliveryTest, DisablingOrDeactivatingEndsTheContactWithExitsAtTheNextStep) {
  restCrate();
  crateObject->getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_TRUE(lastFrame(*floorLog) == Strings{"stay:Crate"}) << "nothing until the next step";
  frames(1);
  EXPECT_EQ(lastFrame(*floorLog), Strings{"exit:Crate"});
  EXPECT_EQ(lastFrame(*crateLog), Strings{"exit:Floor"});

  crateObject->getComponent<BoxCollider>()->setEnabled(true);
  // With its collider off the crate had nothing to rest on and began to fall, so it is put back
  // before contact is made anew.
  crateObject->transform().setPosition(glm::vec3(0.0f, 0.5f, 0.0f));
  frames(2);
  floorObject->setActive(false);
  frames(1);
  // The floor is inactive but still exists, so the exit can name it. Compare the destroyed floor
  // in the next test.
  EXPECT_EQ(lastFrame(*crateLog), Strings{"exit:Floor"});
  EXPECT_TRUE(lastFrame(*floorLog).empty()) << "an inactive object hears nothing";
}

TEST_F(DeliveryTest, DestroyingAnObjectEndsItsContactsForTheSurvivor) {
  restCrate();
  GameObject& zone = object("Zone", glm::vec3(0.0f, 0.5f, 0.0f));
  box(zone, glm::vec3(3.0f), true);
  frames(1);
  ASSERT_EQ(crateLog->count("tenter", "Zone"), 1);
  world.destroy(*floorObject);
  world.destroy(zone);
  // destroy() only queues the objects, so they still take part in this frame. The exits can be
  // reported only by the step of the frame after it.
  frames(1);  // destroyed at the end of this frame
  frames(1);
  EXPECT_EQ(lastFrame(*crateLog), Strings{"exit:-"}) << "a contact exit names nobody; the trigger's exit is dropped";
}

TEST_F(DeliveryTest, HandlersMayDestroyAndDisableWhileReportsAreDelivered) {
  floorObject = &floor();
  std::vector<GameObject*> crates;
  std::vector<Recorder*> logs;
  for (int i = 0; i < 4; ++i) {
    // The crates stand 2 apart, so each touches only the floor and all four enter in the same
    // step. That leaves reports waiting while the handler changes the scene.
    crates.push_back(&crate("Crate" + std::to_string(i), glm::vec3(2.0f * static_cast<float>(i), 0.5f, 0.0f)));
    logs.push_back(&crates.back()->addComponent<Recorder>());
  }
  auto& floorLog2 = floorObject->addComponent<Recorder>();
  // On its first contact the floor destroys crate 1 at once, queues crate 2, disables crate 3's
  // collider and turns its own recorder off after that.
  floorLog2.react = [&](const std::string& what, GameObject* other) {
    // An exit may arrive without an object, so `other` is checked before its name is read.
    if (what != "enter" || !other) return;
    if (other->name() == "Crate0") {
      // From here on crates[1] and logs[1] point at nothing, and the entries for crate 2 follow at
      // the end of the frame. The checks below therefore read only logs[0] and the floor's log.
      world.destroyImmediate(*crates[1]);
      world.destroy(*crates[2]);
      crates[3]->getComponent<BoxCollider>()->setEnabled(false);
    }
  };
  frames(1);
  EXPECT_EQ(floorLog2.whats(), (Strings{"enter:Crate0", "enter:Crate2", "enter:Crate3"}))
      << "crate 1 is gone before its report; crate 2 lives to the end of the frame; crate 3 is disabled but alive";
  EXPECT_EQ(logs[0]->whats(), Strings{"enter:Floor"});
  frames(2);
  EXPECT_EQ(floorLog2.count("exit", "Crate3"), 1);
  EXPECT_EQ(floorLog2.count("exit", "Crate2"), 0) << "destroyed: nothing is left to name";
  // Crate 0 is untouched by all this and gives one stay in each of the two frames, so the changes
  // did not disturb its contact.
  EXPECT_EQ(floorLog2.count("stay", "Crate0"), 2);
}

TEST_F(DeliveryTest, ReloadingTheSceneWhileBodiesTouchStartsAfresh) {
  restCrate();
  const std::size_t bodiesBefore = physics.physics().bodyCount();
  ASSERT_GT(bodiesBefore, 0u);
  world.clearScene();
  // Bodies and shapes are gone as soon as clearScene() returns, with no frame needed in between.
  EXPECT_EQ(physics.physics().bodyCount(), 0u);
  EXPECT_EQ(physics.physics().shapeCount(), 0u);
  frames(1);  // the exits of the old pairs find nobody to tell
  restCrate();
  // The new crate starts with an enter even though an equal pair touched before the reload, so no
  // contact state was carried over. The equal body count shows that none were left behind.
  EXPECT_EQ(crateLog->log.front().what + ":" + crateLog->log.front().other, "enter:Floor");
  EXPECT_EQ(physics.physics().bodyCount(), bodiesBefore);
}

}  // namespace
}  // namespace engine::test
