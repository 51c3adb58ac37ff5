/*
 * Checks the UI tween helpers against simulated time: the fixture adds a TweenSystem to the world,
 * and run() advances it in frames of 0.05 s. The tests start tweens on a rect transform or a text,
 * run part or all of their duration and read the component back.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"

namespace engine::test {
namespace {

struct UiTweensTest : UiFixture {
  TweenSystem* tweens = nullptr;
  UiTweensTest() { tweens = &world.addSystem<TweenSystem>(); }
  void run(double seconds) {
    // The margin of 1e-9 keeps rounding in the summed t from adding a frame: 0.25 s is five
    // frames.
    for (double t = 0; t < seconds - 1e-9; t += 0.05) world.runFrame(0.05);
  }
};

TEST_F(UiTweensTest, AnchoredPositionSizeAndRotationReachTheirTargets) {
  GameObject& root = canvas();
  GameObject& o = box(root, "Finger", {0, 0}, {100, 100});
  auto* rt = o.getComponent<RectTransform>();
  tweenAnchoredPosition(*tweens, *rt, {200, -800}, 0.5f).setEase(Ease::Linear);
  tweenSizeDelta(*tweens, *rt, {50, 60}, 0.5f);
  tweenZRotation(*tweens, *rt, 30.0f, 0.25f);
  run(0.25);
  EXPECT_NEAR(rt->anchoredPosition().x, 100.0f, 1e-3f) << "half way, linear";
  EXPECT_NEAR(o.transform().localEulerAngles().z, 30.0f, 1e-3f);
  run(0.25);
  EXPECT_EQ(rt->anchoredPosition(), glm::vec2(200, -800));
  EXPECT_EQ(rt->sizeDelta(), glm::vec2(50, 60));

  tweenZRotation(*tweens, *rt, 0.0f, 0.25f);
  EXPECT_TRUE(tweens->isTweening(*rt));
  // The three tweens above have finished and no longer count; only the new rotation is left.
  EXPECT_EQ(tweens->kill(*rt), 1u) << "keyed by the rect transform";
}

TEST_F(UiTweensTest, AlphaAndColourFadesKeepTheOtherChannels) {
  GameObject& root = canvas();
  GameObject& o = box(root, "Label", {0, 0}, {100, 100});
  auto& text = o.addComponent<Text>();
  text.setColor({0.2f, 0.4f, 0.6f, 1.0f});
  tweenAlpha(*tweens, text, 0.0f, 0.35f);
  // Eight frames, one more than 0.35 s needs, so the fade has surely ended.
  run(0.4);
  EXPECT_EQ(text.color(), glm::vec4(0.2f, 0.4f, 0.6f, 0.0f));

  tweenColor(*tweens, text, {1, 1, 1, 1}, 0.0f);
  EXPECT_EQ(text.color(), glm::vec4(1.0f)) << "duration 0 applies at once";

  tweenAlpha(*tweens, text, 0.5f, 1.0f);
  world.destroyImmediate(o);
  // The text went with its object, so from here on only the tween count may be looked at.
  run(1.0);
  EXPECT_EQ(tweens->count(), 0u) << "a tween of a destroyed graphic ends by itself";
}

}  // namespace
}  // namespace engine::test
