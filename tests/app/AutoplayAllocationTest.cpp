// Steady play allocates nothing: a real autoplay of every level, frames outside level loads
// counted with the shared counter and every allocating call chain named. The subsystems listed
// below still allocate in play and are open work; anything else fails here.
#include <gtest/gtest.h>

#include <sstream>
#include <string_view>

#include "engine/core/Log.h"
#include "tests/app/GameFixture.h"
#include "tests/support/AutoplayAllocations.h"

namespace snipdrop::test {
namespace {

/// Call chains that still allocate in steady play, by a function they pass through.
constexpr std::string_view kStillAllocating[] = {
    // The cross-promotion request, its URL and its retry; ad units made at the first load;
    // analytics and attribution events first counted in a session; store keys written the
    // first time.
    "engine::AdSdk::", "RequestManager::", "AdsManager::", "AnalyticsManager::", "PGDataManager::", "ADataManager::",
    "UtilsAds::", "Ads::", "RateManager::", "engine::RateBox::",
    // Haptics: the device opened at the first vibration.
    "VibrationManager::",
    // A collider enabled when a game starts makes its shape.
    "engine::PhysicsSystem::", "engine::PhysicsWorld::",
};

bool stillAllocating(const std::string& chain) {
  std::string_view rest(chain);
  while (!rest.empty()) {
    const size_t end = rest.find(" <- ");
    const std::string_view frame = rest.substr(0, end);
    for (std::string_view k : kStillAllocating) {
      if (frame.rfind(k, 0) == 0) return true;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 4);
  }
  return false;
}

TEST_F(GameFixture, SteadyFramesOfThirtyLevelsAllocateOnlyInTheListedSubsystems) {
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  start(1);
  AllocationSites sites;
  const AutoplayAllocations counted = countAutoplayAllocations(*runtime, 30, 60L * 60 * 60, {}, &sites);
  ASSERT_EQ(counted.attempts, 30) << "the autoplay did not finish its 30 levels";
  ASSERT_GT(counted.steadyFrames, 10000) << "too few steady frames to show anything";

  std::ostringstream unexpected;
  int unexpectedCount = 0;
  for (const auto& [chain, n] : counted.steadySites) {
    if (stillAllocating(chain)) continue;
    unexpected << "  " << n << "x  " << chain << "\n";
    unexpectedCount += n;
  }
  EXPECT_EQ(unexpectedCount, 0) << "heap allocations in steady frames:\n" << unexpected.str();
}

}  // namespace
}  // namespace snipdrop::test
