/*
 * Checks how a finish zone and a lose zone turn body contacts into a win or a loss. Tests feed
 * contact reports to the finish zone and trigger reports to the lose zone, then let game time pass
 * and read the game state. The timing is probed just before and just after a result is due, and
 * contacts are added, withdrawn or made while a rope holds to show what starts, keeps or cancels
 * the wait. A test that needs the rope has to attach it itself, because the setup leaves the
 * character free.
 */
#include <glm/vec3.hpp>

#include "GameScene.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeSolver.h"
#include "game/mechanics/Zones.h"

namespace snipdrop::test {
namespace {

using States = Game::States;

/// The zones fed with contact and trigger reports by hand, as the physics bridge delivers them,
/// on a game in Playing. The body parts are static trigger colliders far apart, so the physics
/// step itself reports nothing.
class ZonesTest : public GameScene {
 protected:
  void SetUp() override {
    build();
    world->addSystem<engine::PhysicsSystem>();
    engine::GameObject& f = world->createObject("Finish");
    finish = &f.addComponent<FinishZone>();
    confetti = &world->createObject("Confetti", &f).addComponent<engine::ParticleSystem>();
    // Looping keeps the confetti playing once started, so a check made some time later can still
    // see it.
    confetti->looping = true;
    finish->confettiVFX = confetti;
    lose = &world->createObject("Lose").addComponent<LoseZone>();
    engine::GameObject& solver = world->createObject("RopeSolver");
    solver.addComponent<engine::RopeSolver>();
    rope = &world->createObject("Rope", &solver).addComponent<engine::Rope>();
    frames(1);
    play();
    player().currentRope.reset();  // the body starts free, as after a cut
  }

  // Creates a tagged body part with a trigger collider. The counter goes up first, so the parts
  // stand at x = 10, 20 and so on, at height 100.
  engine::BoxCollider& part(const std::string& name, const char* tag = "Player") {
    engine::GameObject& o = world->createObject(name);
    o.setTag(tag);
    o.transform().setPosition(glm::vec3(10.0f * static_cast<float>(++parts_), 100.0f, 0.0f));
    auto& c = o.addComponent<engine::BoxCollider>();
    c.isTrigger = true;
    return c;
  }
  // The finish zone is fed with collision reports, and a stay report may be repeated for the same
  // part. The report names the part and its collider and carries no contact points.
  void stay(engine::BoxCollider& c) {
    engine::Collision report(&c.gameObject(), &c, nullptr, {}, glm::vec3(0.0f));
    engine::PhysicsReportDispatch::collisionStay(*finish, report);
  }
  void leave(engine::BoxCollider& c) {
    engine::Collision report(&c.gameObject(), &c, nullptr, {}, glm::vec3(0.0f));
    engine::PhysicsReportDispatch::collisionExit(*finish, report);
  }
  // The lose zone listens to triggers instead: one report on entering and one on leaving, with
  // nothing in between.
  void enter(engine::BoxCollider& c) { engine::PhysicsReportDispatch::triggerEnter(*lose, c); }
  void exit(engine::BoxCollider& c) { engine::PhysicsReportDispatch::triggerExit(*lose, c); }

  /// Hangs the character on a rope again.
  void attachRope() { player().currentRope = rope; }
  Player& player() { return *PGBehaviour::player(); }
  States state() { return game().state(); }

  FinishZone* finish = nullptr;
  LoseZone* lose = nullptr;
  engine::ParticleSystem* confetti = nullptr;
  engine::Rope* rope = nullptr;

 private:
  int parts_ = 0;
};

// The check waits 1 s, then reports 0.25 s later: a result is due 1.25 s after the first part.
constexpr double kBeforeResult = 1.15;
// Together with the wait above this reaches 1.35 s, so the due time of 1.25 s is bracketed with
// 0.1 s to spare on both sides.
constexpr double kAfterResult = 0.2;

TEST_F(ZonesTest, ResultIsReportedOneAndAQuarterSecondsAfterTheFirstPart) {
  auto& hips = part("Hips");
  stay(hips);
  // At 0.95 s the one-second check is still open; the next step goes to 1.15 s, between the
  // confetti at 1 s and the win at 1.25 s.
  seconds(0.95);
  EXPECT_FALSE(confetti->isPlaying());
  seconds(kBeforeResult - 0.95);
  EXPECT_TRUE(confetti->isPlaying()) << "confetti when the win is confirmed";
  EXPECT_EQ(state(), States::Playing) << "the win itself follows 0.25 s later";
  seconds(kAfterResult);
  EXPECT_EQ(state(), States::Win);
}

TEST_F(ZonesTest, APartTouchingWhileTheRopeHoldsCountsOnlyFromTheFirstReportAfterTheCut) {
  auto& hips = part("Hips");
  attachRope();
  stay(hips);  // swinging onto the zone
  seconds(2.0);
  EXPECT_EQ(state(), States::Playing);

  player().CutRope(false);
  ASSERT_FALSE(player().currentRope);
  seconds(0.5);
  stay(hips);  // the next physics step's report
  // The wait counts from the report, not from the cut. Counted from the cut, 0.5 + 1.15 = 1.65 s
  // would already be past the 1.25 s limit and the game would have been won here.
  seconds(kBeforeResult);
  EXPECT_EQ(state(), States::Playing);
  seconds(kAfterResult);
  EXPECT_EQ(state(), States::Win);
}

TEST_F(ZonesTest, BouncingOffStartsANewFullSecond) {
  auto& hips = part("Hips");
  stay(hips);
  seconds(0.5);
  leave(hips);
  seconds(0.2);
  stay(hips);
  seconds(kBeforeResult);
  EXPECT_EQ(state(), States::Playing) << "the first contact's check was cancelled";
  seconds(kAfterResult);
  EXPECT_EQ(state(), States::Win);
}

TEST_F(ZonesTest, OnePartStayingIsEnoughWhileOthersComeAndGo) {
  auto& hips = part("Hips");
  auto& hand = part("Hand");
  stay(hand);
  seconds(0.3);
  stay(hips);
  seconds(0.3);
  leave(hand);  // the part that started the check leaves; another one still touches
  // Brings the time since the hand's first touch to 1.15 s. The win is expected by 1.35 s; a clock
  // restarted by the hips at 0.3 s would not be due before 1.55 s.
  seconds(kBeforeResult - 0.6);
  EXPECT_EQ(state(), States::Playing);
  seconds(kAfterResult);
  EXPECT_EQ(state(), States::Win);
}

// A part reported on many steps must be stored once. If each report added an entry, the single
// exit would remove one of them and the zone would still count as occupied.
TEST_F(ZonesTest, EachPartIsKeptOnceSoOneExitEndsItsStay) {
  auto& hips = part("Hips");
  for (int i = 0; i < framesFor(0.5); ++i) {
    stay(hips);  // one report per physics step
    frames(1);
  }
  leave(hips);
  seconds(1.5);
  EXPECT_EQ(state(), States::Playing);
}

TEST_F(ZonesTest, LeavingWithinAQuarterSecondAfterTheConfettiCancelsTheWin) {
  auto& hips = part("Hips");
  stay(hips);
  seconds(kBeforeResult);
  ASSERT_TRUE(confetti->isPlaying());
  // At 1.15 s the confetti is out but the result is not, so the exit still has to stop the pending
  // report.
  leave(hips);
  seconds(2.0);
  EXPECT_EQ(state(), States::Playing);
}

TEST_F(ZonesTest, DeathDuringTheWaitEndsTheCheckUntilTheZoneIsEmpty) {
  auto& hips = part("Hips");
  auto& hand = part("Hand");
  stay(hips);
  seconds(0.5);
  // Death falls at 0.5 s, before the check is decided at 1 s. The check then ends without confetti
  // and without a result.
  player().isDead = true;
  seconds(1.5);
  EXPECT_EQ(state(), States::Playing) << "a dead character does not win";
  EXPECT_FALSE(confetti->isPlaying());

  player().isDead = false;
  // The hips are still registered from the finished check, so the zone is not empty and the hand
  // starts nothing, although the character is alive again.
  stay(hand);
  seconds(2.0);
  EXPECT_EQ(state(), States::Playing) << "no new check while a part of the finished one remains";

  // Both parts leave, which empties the zone; the hand's next report is then the first of a new
  // check.
  leave(hips);
  leave(hand);
  stay(hand);
  seconds(kBeforeResult + kAfterResult);
  EXPECT_EQ(state(), States::Win);
}

TEST_F(ZonesTest, LoseZoneCountsOnlyPartsThatEnterAfterTheCut) {
  auto& hips = part("Hips");
  auto& foot = part("Foot");
  attachRope();
  enter(hips);  // swinging through the volume
  player().CutRope(false);
  seconds(2.0);
  EXPECT_EQ(state(), States::Playing) << "still inside, but it entered while the rope held";

  // A part that enters after the cut starts the wait, even though the hips are still inside from
  // before.
  enter(foot);
  seconds(kBeforeResult);
  EXPECT_EQ(state(), States::Playing);
  seconds(kAfterResult);
  EXPECT_EQ(state(), States::Lose);
}

TEST_F(ZonesTest, LoseZoneLeftBeforeTheSecondDoesNotLose) {
  auto& hips = part("Hips");
  auto& foot = part("Foot");
  exit(foot);  // never registered: harmless
  enter(hips);
  enter(foot);
  // The hips are inside from 0 to 0.4 s and the foot from 0 to 0.6 s, so the volume is empty
  // before the full second is over.
  seconds(0.4);
  exit(hips);
  seconds(0.2);
  exit(foot);
  seconds(2.0);
  EXPECT_EQ(state(), States::Playing);
}

// Reports from a pin and a trap go to both zones; without the Player tag neither starts a check.
TEST_F(ZonesTest, ObjectsNotTaggedPlayerAreIgnored) {
  auto& pin = part("Pin", "Pin");
  auto& saw = part("Saw", "Trap");
  stay(pin);
  enter(saw);
  enter(pin);
  seconds(2.0);
  EXPECT_EQ(state(), States::Playing);
  EXPECT_FALSE(confetti->isPlaying());
}

TEST_F(ZonesTest, AResultAfterTheOutcomeIsHarmless) {
  auto& hips = part("Hips");
  auto& foot = part("Foot");
  stay(hips);
  enter(foot);  // both checks run; the win and the loss fall due in the same frame
  seconds(kBeforeResult + kAfterResult);
  // Which of the two reports comes first is left open here. What has to hold is that the later one
  // does not change the state the earlier one set.
  const States outcome = state();
  EXPECT_TRUE(outcome == States::Win || outcome == States::Lose);
  seconds(1.0);
  EXPECT_EQ(state(), outcome) << "the second report finds the game no longer Playing";
  // A win on level 1 raises the stored level to 2; after a loss it reads 1, the default given here
  // if nothing was stored.
  EXPECT_EQ(prefs.getInt("LEVEL1", 1), outcome == States::Win ? 2 : 1);
}

}  // namespace
}  // namespace snipdrop::test
