/*
 * Supplies calendar time from the system clock, unless the world has a WallClock service of its
 * own.
 */
#include "engine/platform/WallClock.h"

#include <chrono>

#include "engine/core/World.h"

namespace engine {
namespace {

class SystemWallClock final : public WallClock {
 public:
  int64_t nowUnixMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

const WallClock& WallClock::system() {
  // Built on first use, then shared by later calls, so the returned reference stays valid.
  static const SystemWallClock clock;
  return clock;
}

const WallClock& WallClock::of(const World& world) {
  const WallClock* provided = world.service<WallClock>();
  return provided ? *provided : system();
}

}  // namespace engine
