/*
 * Checks the plain data that ropes and the rope world are made from, without stepping a
 * simulation. RopeDesc::straight supplies a good description, which must pass as it is; the table
 * tests then spoil one good input per case and expect a refusal plus a log message naming the
 * exact problem. A refused description yields no rope at all, while refused world settings leave
 * the earlier ones in force.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/rope/RopeSimulation.h"
#include "engine/rope/RopeWorld.h"

namespace engine {
namespace {

TEST(RopeDesc, StraightRopeSpacesParticlesAndSharesTheMass) {
  const RopeDesc desc = RopeDesc::straight({0, 0, 0}, {0, -2.9f, 0}, 30, 0.3f, 0.04f, 1e-6f);
  ASSERT_EQ(desc.particles.size(), 30u);
  ASSERT_EQ(desc.elements.size(), 29u);
  // The 0.3 kg is the mass of the whole rope: shared by 30 particles it gives 0.01 kg each, an
  // inverse mass of 100.
  EXPECT_FLOAT_EQ(desc.particles[0].inverseMass, 100.0f);
  EXPECT_NEAR(desc.particles[29].position.y, -2.9f, 1e-6f);
  for (size_t e = 0; e < 29; ++e) {
    EXPECT_EQ(desc.elements[e].first, static_cast<int>(e));
    EXPECT_EQ(desc.elements[e].second, static_cast<int>(e) + 1);
    // 30 particles leave 29 gaps, so the spacing is 2.9 / 29 = 0.1 m.
    EXPECT_NEAR(desc.elements[e].restLength, 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(desc.elements[e].compliance, 1e-6f);
  }
  EXPECT_EQ(desc.validate(), "");
}

TEST(RopeDesc, UnusableDescriptionsAreRefusedNamingTheProblem) {
  struct Case {
    const char* name;
    std::function<void(RopeDesc&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"no particles", [](RopeDesc& d) { d.particles.clear(); d.elements.clear(); }, "it has no particles"},
      {"negative inverse mass", [](RopeDesc& d) { d.particles[2].inverseMass = -1.0f; },
       "particle 2: inverse mass -1 must be finite and >= 0"},
      {"position not finite", [](RopeDesc& d) { d.particles[3].position.x = NAN; },
       "particle 3: position or velocity is not finite"},
      {"negative radius", [](RopeDesc& d) { d.particles[0].radius = -0.1f; }, "particle 0: radius -0.1 must be >= 0"},
      {"element past the end", [](RopeDesc& d) { d.elements[3].second = 9; },
       "element 3: particles 3-9 out of range (the rope has 5 particles)"},
      {"element not in chain order", [](RopeDesc& d) { d.elements[1] = {2, 3, 0.1f, 0.0f, false}; },
       "element 1: joins particles 2-3, expected 1-2"},
      {"zero rest length", [](RopeDesc& d) { d.elements[0].restLength = 0.0f; }, "element 0: rest length 0 must be > 0"},
      {"negative compliance", [](RopeDesc& d) { d.elements[3].compliance = -1.0f; },
       "element 3: compliance -1 must be >= 0"},
  };
  for (const Case& c : cases) {
    // A valid base made afresh for every case: five particles 0.4 / 4 = 0.1 m apart, joined by
    // elements 0 to 3. Whatever is refused is therefore the work of spoil.
    RopeDesc desc = RopeDesc::straight({0, 0, 0}, {0.4f, 0, 0}, 5, 0.05f, 0.04f);
    desc.name = "pin rope";
    c.spoil(desc);
    LogCapture log;
    EXPECT_EQ(RopeSimulation::create(desc), nullptr) << c.name;
    // On a mismatch the output adds validate()'s own text, which shows what was found instead.
    EXPECT_TRUE(log.contains(std::string("rope 'pin rope': ") + c.message)) << c.name << ": " << desc.validate();
  }
}

TEST(RopeDesc, OneParticleWithoutElementsIsARope) {
  // Start and end may coincide here: a single particle has no element, so the rule that rest
  // lengths exceed 0 has nothing to apply to.
  auto rope = RopeSimulation::create(RopeDesc::straight({0, 0, 0}, {0, 0, 0}, 1, 0.01f, 0.04f));
  ASSERT_NE(rope, nullptr);
  EXPECT_EQ(rope->elementCount(), 0u);
  EXPECT_EQ(rope->constraintCount(), 0u);
}

TEST(RopeWorldSettings, OutOfRangeSettingsAreRefusedAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(RopeSettings&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"no substeps", [](RopeSettings& s) { s.substeps = 0; }, "substeps 0 is outside 1..64"},
      {"too many substeps", [](RopeSettings& s) { s.substeps = 65; }, "substeps 65 is outside 1..64"},
      {"no iterations", [](RopeSettings& s) { s.iterations = 0; }, "iterations 0 is outside 1..8"},
      {"negative damping", [](RopeSettings& s) { s.damping = -1.0f; }, "damping -1 must be finite and >= 0"},
      {"gravity not finite", [](RopeSettings& s) { s.gravity.y = INFINITY; }, "gravity is not finite"},
      {"negative depenetration", [](RopeSettings& s) { s.maxDepenetrationSpeed = -1.0f; },
       "maxDepenetrationSpeed -1 must be finite and > 0"},
      {"anchors that may not move", [](RopeSettings& s) { s.maxAnchorSpeed = 0.0f; },
       "maxAnchorSpeed 0 must be finite and > 0"},
      {"anchor speed not finite", [](RopeSettings& s) { s.maxAnchorSpeed = NAN; },
       "maxAnchorSpeed nan must be finite and > 0"},
  };
  // One world serves all cases, so each round first puts valid settings back before trying the
  // spoiled copy.
  RopeWorld world;
  for (const Case& c : cases) {
    RopeSettings settings;
    // Set explicitly so that the check at the end of the round does not depend on the default. In
    // the two substeps cases the refused value is 0 or 65, and reading 12 shows that it was not
    // stored.
    settings.substeps = 12;
    ASSERT_TRUE(world.setSettings(settings));
    c.spoil(settings);
    LogCapture log;
    EXPECT_FALSE(world.setSettings(settings)) << c.name;
    EXPECT_TRUE(log.contains(std::string("rope world: ") + c.message)) << c.name;
    EXPECT_EQ(world.settings().substeps, 12) << c.name;
  }
}

}  // namespace
}  // namespace engine
