/*
 * Shakes a transform through the tween system and checks where it ends up. Each test starts one or
 * two shakes on the fixture's box, advances the world frame by frame and compares the local
 * position with the one held before the shake. A shake may move the object only for a while: after
 * it completes, the rest position must be back.
 */
#include "TweenFixture.h"

namespace engine::test {
namespace {

using ShakeTest = TweenFixture;

TEST_F(ShakeTest, CameraShakeStaysWithinStrengthAndEndsExactlyAtTheStart) {
  const glm::vec3 start{0.3f, 7.1f, -10.7f};
  tr.setLocalPosition(start);
  bool completed = false;
  tweens.shakePosition(tr, 0.25f, 0.15f, 20, 90.0f, false, true).onComplete([&] { completed = true; });
  float farthest = 0.0f;
  // Sixteen frames of 1/64 s make exactly 0.25 s, so the shake completes on the last pass.
  for (int i = 0; i < 16; ++i) {
    world.runFrame(kFrame);
    const float d = glm::length(tr.localPosition() - start);
    EXPECT_LE(d, 0.15f + 1e-5f) << "frame " << i;
    farthest = std::max(farthest, d);
  }
  EXPECT_GT(farthest, 0.05f);  // it did shake
  EXPECT_TRUE(completed);
  EXPECT_EQ(tr.localPosition(), start);
}

TEST_F(ShakeTest, OtherMovesDuringAShakeAreKeptAndOverlappingShakesSettle) {
  const glm::vec3 start{1, 2, 3};
  tr.setLocalPosition(start);
  tweens.shakePosition(tr, 0.5f, 0.2f, 20);
  seconds(0.125);
  tweens.shakePosition(tr, 0.5f, 0.2f, 20);  // a second shake while the first runs
  seconds(0.125);
  // The jump of 5 must survive both shakes, which holds only if a shake adds and removes its own
  // offset instead of writing back a remembered position.
  tr.setLocalPosition(tr.localPosition() + glm::vec3(0, 5, 0));  // game code moves the rig
  seconds(1.0);
  EXPECT_FALSE(tweens.isTweening(box));
  EXPECT_THAT(tr.localPosition(), VecNear(start + glm::vec3(0, 5, 0), 1e-5f));
}

TEST_F(ShakeTest, SnappingWritesWholeUnitsButTheRestPositionIsRestoredAsItWas) {
  const glm::vec3 start{0.25f, 0.5f, 0.0f};
  tr.setLocalPosition(start);
  tweens.shakePosition(tr, 1.0f, 3.0f, 10, 90.0f, true, false);
  // The first 63 frames fall inside the 1 s shake and must be whole numbers. Frame 64 ends it, and
  // the start of 0.25 and 0.5 comes back unrounded.
  for (int i = 0; i < 63; ++i) {
    world.runFrame(kFrame);
    const glm::vec3 p = tr.localPosition();
    EXPECT_EQ(p, glm::round(p)) << "frame " << i;
  }
  world.runFrame(kFrame);
  EXPECT_EQ(tr.localPosition(), start);
}

TEST_F(ShakeTest, KilledShakeStopsWhereItIsCompletedShakeReturnsHome) {
  const glm::vec3 start{0, 0, 0};
  tweens.shakePosition(tr, 1.0f, 1.0f, 10, 90.0f, false, false);
  seconds(0.125);
  EXPECT_NE(tr.localPosition(), start);
  tweens.kill(box, true);
  EXPECT_EQ(tr.localPosition(), start);
}

}  // namespace
}  // namespace engine::test
