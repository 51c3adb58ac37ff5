/*
 * Follows tweens from start to completion, kill or loss of their target, and pins down when
 * callbacks run and what is written last. Most tests start tweens on the fixture's box, advance
 * the world by exact frames of 1/64 s, then compare transforms, completion counters and the
 * system's own count. Completion callbacks often start, kill or destroy things themselves, so the
 * tests also fix the order of events within one step. Callbacks capture locals by reference, so
 * those locals have to outlive the tweens that use them.
 */
#include <functional>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/Log.h"

namespace engine::test {
namespace {

using TweenLifecycleTest = TweenFixture;

TEST_F(TweenLifecycleTest, CompletionRunsOnceAfterTheFinalValueIsWritten) {
  std::vector<float> seen;
  // The callback records the position it sees. A single entry of 3 shows both that it ran once in
  // 2 s and that the final value was already written.
  tweens.localMove(tr, {3, 0, 0}, 0.5f).onComplete([&] { seen.push_back(tr.localPosition().x); });
  seconds(2.0);
  EXPECT_EQ(seen, std::vector<float>{3.0f});
}

TEST_F(TweenLifecycleTest, KillStopsEveryTweenOfTheTargetWhereItIsWithoutCompleting) {
  GameObject& other = world.createObject("other");
  int completions = 0;
  tweens.localMove(tr, {4, 0, 0}, 1.0f).setEase(Ease::Linear).onComplete([&] { ++completions; });
  tweens.localScale(tr, 2.0f, 1.0f).onComplete([&] { ++completions; });
  tweens.localMove(other.transform(), {1, 0, 0}, 1.0f).onComplete([&] { ++completions; });
  seconds(0.5);
  // Two of the three tweens belong to box, the move and the scale, and kill reports how many it
  // ended. The count left over is the one on the other object.
  EXPECT_EQ(tweens.kill(box), 2u);
  EXPECT_FALSE(tweens.isTweening(box));
  EXPECT_TRUE(tweens.isTweening(other));
  EXPECT_EQ(tweens.count(), 1u);
  const glm::vec3 stoppedAt = tr.localPosition();
  // Half of a linear 1 s move to 4 has run, so the object stays at 2 instead of jumping to the
  // end.
  EXPECT_NEAR(stoppedAt.x, 2.0f, 1e-5f);
  seconds(1.0);
  EXPECT_EQ(tr.localPosition(), stoppedAt);
  EXPECT_EQ(completions, 1);  // only the other object's tween
  EXPECT_EQ(tweens.kill(box), 0u);
}

TEST_F(TweenLifecycleTest, KillWithCompleteWritesTheFinalValueOfTheLastPlayAndCallsBack) {
  int completions = 0;
  // Each incremental play adds 4, so three plays end at 12. The kill comes only a quarter of the
  // way into the first play and must still land there.
  const TweenId moving =
      tweens.localMove(tr, {4, 0, 0}, 1.0f).setLoops(3, LoopType::Incremental).onComplete([&] { ++completions; }).id();
  GameObject& other = world.createObject("other");
  tweens.localMove(other.transform(), {9, 9, 9}, 1.0f).setDelay(5.0f);  // not started yet: still completes
  seconds(0.25);
  EXPECT_TRUE(tweens.kill(moving, true));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tr.localPosition(), glm::vec3(12, 0, 0));  // the end of the third play
  EXPECT_EQ(tweens.kill(other, true), 1u);
  EXPECT_EQ(other.transform().localPosition(), glm::vec3(9, 9, 9));
  seconds(1.0);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenLifecycleTest, ATweenStartedByACompletionAtTheVeryEndOfAStepFirstMovesOnTheNextStep) {
  glm::vec3 atStart{-1.0f};
  tweens.localMove(tr, {1, 0, 0}, 0.25f).onComplete([&] {
    tweens.localMove(tr, {2, 0, 0}, 0.25f).setEase(Ease::Linear);
    atStart = tr.localPosition();
  });
  seconds(0.25);
  EXPECT_EQ(atStart, glm::vec3(1, 0, 0));
  EXPECT_EQ(tr.localPosition(), glm::vec3(1, 0, 0));
  world.runFrame(kFrame);
  EXPECT_NEAR(tr.localPosition().x, 1.0625f, 1e-6f);  // one frame of sixteen
}

// A chain of legs, as a saw travels: each leg starts from the previous one's completion at the
// moment it ended, not at the next frame, so the chain keeps time whatever the frame length.
TEST_F(TweenLifecycleTest, ATweenStartedByACompletionRunsForTheTimeLeftInTheStep) {
  struct Case {
    double frame;
    double at;
  };
  for (const Case c : {Case{1.0 / 60.0, 0.5}, Case{1.0 / 64.0, 2.7}, Case{1.0 / 30.0, 9.9}, Case{0.1, 6.05}}) {
    SCOPED_TRACE("frame " + std::to_string(c.frame) + " at " + std::to_string(c.at));
    World w;
    TweenSystem& ts = w.addSystem<TweenSystem>(1u);
    GameObject& saw = w.createObject("saw");
    // Legs of 0.3 s between x = 0 and x = 1, back and forth.
    std::function<void(float)> leg = [&](float to) {
      // The target value is captured by copy because the parameter is gone when the completion
      // runs. The function object and the system are captured by reference and live until the end
      // of the case.
      ts.localMove(saw.transform(), {to, 0, 0}, 0.3f).setEase(Ease::Linear).onComplete([&, to] { leg(1.0f - to); });
    };
    leg(1.0f);
    const int frames = static_cast<int>(std::lround(c.at / c.frame));
    for (int i = 0; i < frames; ++i) w.runFrame(c.frame);
    const double t = frames * c.frame;
    // A round trip takes 0.6 s: the first half rises from 0 to 1, the second falls back. With
    // frames of 1/64 s and 2.7 s asked for, 173 frames give t = 2.703125, phase 0.303125 and an
    // expected x of about 0.99, just after a turn.
    const double phase = std::fmod(t, 0.6);
    const double expected = phase <= 0.3 ? phase / 0.3 : 2.0 - phase / 0.3;
    EXPECT_NEAR(saw.transform().localPosition().x, expected, 1e-3);
  }
}

TEST_F(TweenLifecycleTest, AChainOfTweensThatTakeNoTimeIsCutWithinAStep) {
  int links = 0;
  std::function<void()> next = [&] {
    ++links;
    tweens.localMove(tr, {static_cast<float>(links), 0, 0}, 0.0f).onComplete([&] { next(); });
  };
  // The first tween ends after 0.01 s of a frame of 0.015625 s. The time left over lets its
  // completion start links that take no time, which would go on without end if the step set no
  // limit.
  tweens.localMove(tr, {0, 0, 0}, 0.01f).onComplete([&] { next(); });
  world.runFrame(kFrame);
  // kChainLimit completions started a link with time left over; the last link started waits.
  EXPECT_EQ(links, TweenSystem::kChainLimit + 1);
  world.runFrame(kFrame);
  EXPECT_GT(links, TweenSystem::kChainLimit + 1) << "the rest of the chain goes on at the next step";
  // The chain restarts itself from each completion, so it has to be killed here to end it.
  tweens.kill(box);
}

TEST_F(TweenLifecycleTest, KillByIdEndsOnlyThatTweenAndStaleIdsNeverReachANewTween) {
  const TweenId first = tweens.localMove(tr, {1, 0, 0}, 1.0f).id();
  const TweenId second = tweens.localScale(tr, 2.0f, 1.0f).id();
  EXPECT_NE(first, second);
  EXPECT_TRUE(tweens.kill(first));
  EXPECT_FALSE(tweens.isRunning(first));
  EXPECT_TRUE(tweens.isRunning(second));
  EXPECT_FALSE(tweens.kill(first));
  world.runFrame(kFrame);  // the slot is freed at the end of the step
  // The new tween takes over the freed slot, so the slot number alone cannot tell the two ids
  // apart. The old id must still be refused, or code holding it would kill a tween it never
  // started.
  const TweenId reused = tweens.localMove(tr, {1, 0, 0}, 1.0f).id();
  EXPECT_EQ(reused.slot, first.slot);
  EXPECT_FALSE(tweens.kill(first));
  EXPECT_TRUE(tweens.isRunning(reused));
  EXPECT_EQ(tweens.find(first), nullptr);
  EXPECT_FALSE(tweens.isRunning(TweenId{}));
}

// The tutorial finger: each step starts the next from its completion, over and over, until
// someone kills the finger's tweens.
struct FingerLoop {
  TweenSystem& tweens;
  Fader& finger;
  int steps = 0;
  void fadeIn() {
    ++steps;
    // The callbacks keep a pointer to this struct, so it must stay in place for as long as its
    // tweens can run.
    tweens.tweenFloat(finger, [this] { return finger.alpha; }, [this](float a) { finger.setAlpha(a); }, 1.0f, 0.5f)
        .setEase(Ease::Linear)
        .onComplete([this] { fadeOut(); });
  }
  void fadeOut() {
    ++steps;
    tweens.tweenFloat(finger, [this] { return finger.alpha; }, [this](float a) { finger.setAlpha(a); }, 0.0f, 0.5f)
        .setEase(Ease::Linear)
        .onComplete([this] { fadeIn(); });
  }
};

TEST_F(TweenLifecycleTest, ACompletionThatRestartsTheLoopRunsUntilKilled) {
  Fader& finger = box.addComponent<Fader>();
  finger.alpha = 0.0f;
  FingerLoop loop{tweens, finger};
  loop.fadeIn();
  seconds(0.25);
  // Half of the first 0.5 s fade from 0 to 1 has run, and the ease is linear.
  EXPECT_NEAR(finger.alpha, 0.5f, 1e-5f);
  seconds(4.75);
  // 5 s of half-second steps: ten have finished, the eleventh has just started.
  EXPECT_EQ(loop.steps, 11);
  EXPECT_EQ(tweens.count(), 1u);
  // One tween runs at a time from here on, so the pool size read now must still hold after twenty
  // more steps.
  const size_t pool = tweens.poolSize();
  seconds(10.0);
  EXPECT_EQ(tweens.poolSize(), pool);  // each step reuses a freed slot

  EXPECT_EQ(tweens.kill(finger), 1u);
  // Steps and setter calls are noted right after the kill. Any later change would mean that a
  // callback or a write got through.
  const int steps = loop.steps;
  const int writes = finger.writes;
  seconds(2.0);
  EXPECT_EQ(loop.steps, steps);
  EXPECT_EQ(finger.writes, writes);
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenLifecycleTest, ACompletionMayKillItsOwnTargetIncludingTweensItJustStarted) {
  int lateCompletions = 0;
  // When this callback runs, its own tween has ended and is no longer counted. The kill therefore
  // reports two: the 10 s scale and the scale started a line earlier.
  tweens.localMove(tr, {1, 0, 0}, 0.25f).onComplete([&] {
    tweens.localScale(tr, 3.0f, 1.0f).onComplete([&] { ++lateCompletions; });
    EXPECT_TRUE(tweens.isTweening(box));
    EXPECT_EQ(tweens.kill(box), 2u);  // the long scale below and the one just started
    tweens.localRotateBy(tr, {0, 0, 1}, 90.0f, 0.25f).onComplete([&] { ++lateCompletions; });
  });
  tweens.localScale(tr, 5.0f, 10.0f).onComplete([&] { ++lateCompletions; });
  seconds(0.25);
  // Only the rotation started after the kill survives.
  EXPECT_EQ(tweens.count(), 1u);
  // The scale is read after both scale tweens were killed, so it must not change while the
  // surviving rotation runs to its end and adds the single late completion.
  const glm::vec3 scale = tr.localScale();
  seconds(0.5);
  EXPECT_EQ(lateCompletions, 1);
  EXPECT_EQ(tr.localScale(), scale);
}

TEST_F(TweenLifecycleTest, CompletingAllFromACompletionDoesNotRecurseIntoItself) {
  int a = 0, b = 0;
  // The kill asks every tween of box to complete while one of them is already inside its
  // completion. That one must not be called again, while the 5 s scale jumps to 2 and calls back
  // once.
  tweens.localMove(tr, {1, 0, 0}, 0.25f).onComplete([&] {
    ++a;
    tweens.kill(box, true);
  });
  tweens.localScale(tr, 2.0f, 5.0f).onComplete([&] { ++b; });
  seconds(0.25);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(tr.localScale(), glm::vec3(2.0f));
}

TEST_F(TweenLifecycleTest, ATweenWhoseTargetWasDestroyedEndsWithoutACall) {
  Fader& fader = box.addComponent<Fader>();
  GameObject& keep = world.createObject("keep");
  int completions = 0;
  tweens.localMove(tr, {1, 0, 0}, 1.0f).onComplete([&] { ++completions; });
  tweens.tweenFloat(fader, [&] { return fader.alpha; }, [&](float a) { fader.setAlpha(a); }, 0.0f, 1.0f)
      .onComplete([&] { ++completions; });
  tweens.localMove(keep.transform(), {1, 0, 0}, 1.0f);
  seconds(0.25);
  // Both the move on the transform and the fade on the component lose their target here. They must
  // drop out without calling back, while the tween on the other object runs to its end.
  world.destroy(box);  // end of this frame
  seconds(2.0);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.count(), 0u);
  EXPECT_EQ(keep.transform().localPosition().x, 1.0f);
}

TEST_F(TweenLifecycleTest, DestroyingTheTargetInsideACompletionStopsItsLaterTweensInTheSameStep) {
  // The later tweens come after the destroying one in the same step: they must not touch the
  // freed object (the sanitizer build catches a write into it).
  Fader& fader = box.addComponent<Fader>();
  // The handle is taken while the component is alive, so the setter can ask about it later without
  // touching the reference. The getter returns a constant for the same reason.
  const ObjectHandle faderHandle = fader.handle();
  tweens.localMove(tr, {1, 0, 0}, 0.25f).onComplete([&] { world.destroyImmediate(box); });
  int calls = 0;
  tweens.tweenFloat(fader, [] { return 1.0f; },
                    [&](float) {
                      EXPECT_TRUE(Object::isAlive(faderHandle));
                      ++calls;
                    },
                    0.0f, 1.0f);
  tweens.localScale(tr, 2.0f, 1.0f);
  seconds(1.0);
  // The move ends on frame 16 and destroys the box before the fade gets its turn in that step,
  // which leaves 15 setter calls.
  EXPECT_EQ(calls, 15);  // the frames before the destroying step
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenLifecycleTest, TimeScaleZeroFreezesGameTimeTweensButNotUnscaledOnes) {
  GameObject& ui = world.createObject("ui");
  tweens.localMove(tr, {1, 0, 0}, 1.0f).setEase(Ease::Linear);
  tweens.localMove(ui.transform(), {1, 0, 0}, 1.0f).setEase(Ease::Linear).setUnscaled();
  seconds(0.25);
  world.time().timeScale = 0.0f;
  seconds(0.5);
  EXPECT_NEAR(tr.localPosition().x, 0.25f, 1e-5f);
  EXPECT_NEAR(ui.transform().localPosition().x, 0.75f, 1e-5f);
  // At half speed, 1 s of frames adds 0.5 to the scaled tween: 0.25 + 0.5 = 0.75. The unscaled one
  // kept running through the freeze and has reached its end by now.
  world.time().timeScale = 0.5f;
  seconds(1.0);
  EXPECT_NEAR(tr.localPosition().x, 0.75f, 1e-5f);
  EXPECT_EQ(ui.transform().localPosition().x, 1.0f);
}

TEST_F(TweenLifecycleTest, ZeroDurationWritesAtOnceAndCompletesAtTheNextStep) {
  Fader& finger = box.addComponent<Fader>();
  int completions = 0;
  tweens.tweenFloat(finger, [&] { return finger.alpha; }, [&](float a) { finger.setAlpha(a); }, 0.0f, 0.0f)
      .onComplete([&] { ++completions; });
  tweens.localRotateEuler(tr, {0, 0, 30}, 0.0f);
  // No frame has run yet, so the value must have been written when the tween was created. The
  // completion waits for a step, which leaves the caller time to attach it.
  EXPECT_EQ(finger.alpha, 0.0f);
  EXPECT_THAT(tr.localEulerAngles(), VecNear(glm::vec3(0, 0, 30), 1e-3f));
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(tweens.isTweening(finger));
  world.time().timeScale = 0.0f;  // takes no time, so even a frozen clock completes it
  world.runFrame(kFrame);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens.count(), 0u);
  world.runFrame(kFrame);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenLifecycleTest, ZeroDurationKilledBeforeItsStepNeverCallsBack) {
  Fader& finger = box.addComponent<Fader>();
  int completions = 0;
  tweens.tweenFloat(finger, [&] { return finger.alpha; }, [&](float a) { finger.setAlpha(a); }, 0.0f, 0.0f)
      .onComplete([&] { ++completions; });
  // The final value is already written at this point. Killing the tween only takes away the
  // completion that was waiting for the next step.
  tweens.kill(finger);
  seconds(0.25);
  EXPECT_EQ(finger.alpha, 0.0f);
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenLifecycleTest, BadDurationsAndMissingAccessorsLogOneLineAndDoNotCrash) {
  LogCapture log;
  tweens.localMove(tr, {1, 2, 3}, -1.0f);
  EXPECT_EQ(tr.localPosition(), glm::vec3(1, 2, 3));  // treated as duration 0
  tweens.localScale(tr, 2.0f, std::nanf(""));
  EXPECT_EQ(log.count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log.contains("localMove on 'box' has duration -1"));
  EXPECT_TRUE(log.contains("localScale on 'box' has duration nan"));

  Fader& fader = box.addComponent<Fader>();
  // The error line names the component by its type name, so a known name is set before the faulty
  // call.
  fader.setTypeName("Image");
  tweens.tweenFloat(fader, nullptr, [&](float a) { fader.setAlpha(a); }, 0.0f, 0.5f);
  tweens.localRotateBy(tr, {0, 0, 0}, 90.0f, 0.5f);
  EXPECT_EQ(log.count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.contains("tweenFloat on Image of 'box' needs a getter and a setter"));
  EXPECT_TRUE(log.contains("localRotateBy on 'box' needs a finite, non-zero axis"));
  // The rejected rotation must leave the transform alone. The comparison turns a vector by both
  // quaternions, since q and -q describe the same rotation.
  const glm::quat before = tr.localRotation();
  seconds(1.0);
  EXPECT_EQ(fader.writes, 0);
  EXPECT_THAT(tr.localRotation() * glm::vec3(1, 0, 0), VecNear(before * glm::vec3(1, 0, 0), 1e-6f));
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenLifecycleTest, ThePoolStopsGrowingOnceWarm) {
  // Each round runs 0.125 s, longer than the 0.1 s tweens, so all 50 have ended before the next 50
  // start and their slots can be used again.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 50; ++i) tweens.localMove(tr, {1, 0, 0}, 0.1f);
    seconds(0.125);
  }
  const size_t warm = tweens.poolSize();
  EXPECT_LE(warm, 100u);
  for (int round = 0; round < 10; ++round) {
    for (int i = 0; i < 50; ++i) tweens.localMove(tr, {1, 0, 0}, 0.1f);
    seconds(0.125);
  }
  EXPECT_EQ(tweens.poolSize(), warm);
  EXPECT_EQ(tweens.count(), 0u);
}

}  // namespace
}  // namespace engine::test
