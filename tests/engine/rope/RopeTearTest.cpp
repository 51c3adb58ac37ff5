/*
 * Tears single elements out of a hanging rope and checks what then holds, falls or is refused. The
 * fixture ties particle 0 to a static pin and steps the world for a second, so the tests start
 * from a settled rope. Tearing only marks an element; its constraint goes at the next
 * rebuildConstraints, so the tests that need the parts to separate call both, in that order,
 * before stepping on.
 */
#include <array>

#include <gtest/gtest.h>

#include "RopeTestBodies.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using ropetest::kStep;

/// A rope hanging at rest from a static pin at its particle 0.
class RopeTear : public ::testing::Test {
 protected:
  void SetUp() override {
    world.addRope(*rope);
    const std::array<int, 1> top{0};
    rope->addTie(top)->setStaticTarget({});
    run(1.0f);
  }
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest whole step, as the float division may land just below it
    // and the cast would drop a step.
    for (int frame = 0; frame < static_cast<int>(seconds / kStep + 0.5f); ++frame) world.step(kStep);
  }
  float gap(size_t element) const {
    return glm::distance(rope->particles()[element].position, rope->particles()[element + 1].position);
  }

  RopeWorld world;
  std::unique_ptr<RopeSimulation> rope = ropetest::makeHangingRope();
};

TEST_F(RopeTear, TornElementKeepsHoldingUntilTheConstraintsAreRebuilt) {
  ASSERT_TRUE(rope->tear(14));
  EXPECT_TRUE(rope->elements()[14].torn);
  EXPECT_EQ(rope->constraintCount(), 29u);
  run(0.5f);
  EXPECT_NEAR(gap(14), 0.1f, 0.005f);

  rope->rebuildConstraints();
  EXPECT_EQ(rope->constraintCount(), 28u);
  run(0.5f);
  // Half a second of free fall adds about 1.23 m to the 0.1 m gap, so 0.8 leaves a wide margin.
  EXPECT_GT(gap(14), 0.8f);
}

struct TearCase {
  int element;
  const char* name;
};

class RopeTearAt : public RopeTear, public ::testing::WithParamInterface<TearCase> {};

TEST_P(RopeTearAt, PartsFallApartThere) {
  const int torn = GetParam().element;
  std::array<glm::vec3, 30> before{};
  for (size_t i = 0; i < 30; ++i) before[i] = rope->particles()[i].position;
  ASSERT_TRUE(rope->tear(torn));
  rope->rebuildConstraints();
  run(0.5f);  // a free fall of 1.23 m

  for (size_t i = 0; i < 30; ++i) {
    const float drop = before[i].y - rope->particles()[i].position.y;
    // Element e joins particles e and e + 1, so tearing 14 leaves 0 to 14 on the pin and drops 15
    // to 29.
    if (static_cast<int>(i) <= torn) {
      EXPECT_NEAR(drop, 0.0f, 0.01f) << "particle " << i << " hangs from the pin";
    } else {
      EXPECT_NEAR(drop, 0.5f * 9.81f * 0.25f, 0.05f) << "particle " << i << " falls";
    }
  }
  // The lower part is still a rope: its elements keep their length as it falls.
  for (size_t e = static_cast<size_t>(torn) + 1; e < 29; ++e) EXPECT_NEAR(gap(e), 0.1f, 0.003f) << "element " << e;
  // The torn element no longer counts: 28 of 29 elements at 0.1 m.
  EXPECT_NEAR(rope->restLength(), 2.8f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Elements, RopeTearAt,
                         ::testing::Values(TearCase{0, "First"}, TearCase{14, "Middle"}, TearCase{28, "Last"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RopeTear, ElementsOutOfRangeAreRefusedWithAnError) {
  // 29 is the first index past the end, since 30 particles make elements 0 to 28.
  for (int index : {-1, 29, 1000}) {
    LogCapture log;
    EXPECT_FALSE(rope->tear(index));
    EXPECT_TRUE(log.contains("cannot tear element " + std::to_string(index) + ": it has 29 elements"))
        << index;
  }
  rope->rebuildConstraints();
  EXPECT_EQ(rope->constraintCount(), 29u);
}

TEST_F(RopeTear, SecondTearOfAnElementChangesNothing) {
  ASSERT_TRUE(rope->tear(3));
  LogCapture log;
  // False here means already torn, which unlike a bad index logs no error.
  EXPECT_FALSE(rope->tear(3));
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
  rope->rebuildConstraints();
  rope->rebuildConstraints();
  EXPECT_EQ(rope->constraintCount(), 28u);
  ASSERT_TRUE(rope->tear(20));
  rope->rebuildConstraints();
  EXPECT_EQ(rope->constraintCount(), 27u);
  EXPECT_TRUE(rope->elements()[3].torn);
}

}  // namespace
}  // namespace engine
