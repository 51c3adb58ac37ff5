// Steady play allocates nothing: a real autoplay of every level, frames outside level loads
// counted with the shared counter, and every allocating call chain named when one does.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/Log.h"
#include "tests/app/GameFixture.h"
#include "tests/support/AutoplayAllocations.h"

namespace snipdrop::test {
namespace {

TEST_F(GameFixture, SteadyFramesOfThirtyLevelsAllocateNothing) {
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  start(1);
  AllocationSites sites;
  const AutoplayAllocations counted = countAutoplayAllocations(*runtime, 30, 60L * 60 * 60, {}, &sites);
  ASSERT_EQ(counted.attempts, 30) << "the autoplay did not finish its 30 levels";
  ASSERT_GT(counted.steadyFrames, 10000) << "too few steady frames to show anything";

  std::ostringstream where;
  for (const auto& [chain, n] : counted.steadySites) where << "  " << n << "x  " << chain << "\n";
  EXPECT_EQ(counted.steadyAllocations, 0u) << "heap allocations in steady frames:\n" << where.str();
}

}  // namespace
}  // namespace snipdrop::test
