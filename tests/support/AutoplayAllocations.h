#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/Runtime.h"
#include "game/session/Game.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AllocationSites.h"
#include "tests/support/BulletAllocationCounter.h"
#include "tests/support/SqliteAllocationCounter.h"

namespace snipdrop::test {

/// Heap allocations of a real autoplay, frame by frame (driver tick and frame together), split
/// into frames that load a level (the home screen coming up with a fresh copy of the map) and
/// every other, steady, frame.
struct AutoplayAllocations {
  long frames = 0;
  long loadFrames = 0;
  long steadyFrames = 0;
  uint64_t loadAllocations = 0;
  uint64_t steadyAllocations = 0;
  /// Inside SQLite, in steady frames (with a file store: a few per value written).
  uint64_t steadySqliteAllocations = 0;
  long steadyFramesWithAllocations = 0;
  int attempts = 0;
  /// With a recorder: the call chains of the steady allocations, with how often each was seen.
  std::map<std::string, int> steadySites;
  double steadyPerFrame() const { return steadyFrames ? static_cast<double>(steadyAllocations) / steadyFrames : 0.0; }
};

/// Allocations made by our code and by Bullet. SQLite's own (its statements' working memory, made
/// and freed by every write: Debian builds it without lookaside) are counted apart.
inline uint64_t heapAllocations() { return allocationCount() + bulletAllocationCount(); }

/// Plays with the stored plans until `attempts` level attempts have finished (or `maxFrames`
/// frames ran), on 60 Hz frames. `onSteadyAllocation(frame, count)` hears of every steady frame
/// that allocated; with `sites`, the result names where the steady allocations came from.
inline AutoplayAllocations countAutoplayAllocations(app::Runtime& runtime, int attempts, long maxFrames,
                                                    const std::function<void(long, uint64_t)>& onSteadyAllocation = {},
                                                    AllocationSites* sites = nullptr) {
  AutoplayAllocations out;
  app::AutoplayDriver driver(runtime, app::loadPlans(runtime));
  const void* lastMap = nullptr;
  while (static_cast<int>(driver.attempts().size()) < attempts && out.frames < maxFrames) {
    Game* game = PGBehaviour::game();
    const bool homeBefore = game && game->state() == Game::States::Home;
    if (sites) sites->clear();
    const uint64_t before = heapAllocations();
    const uint64_t sqliteBefore = sqliteAllocationCount();
    driver.tick();
    runtime.frame(1.0 / 60.0);
    const uint64_t used = heapAllocations() - before;
    const uint64_t sqliteUsed = sqliteAllocationCount() - sqliteBefore;
    game = PGBehaviour::game();
    const void* map = game ? static_cast<const void*>(game->map()) : nullptr;
    const bool load = out.frames == 0 || map != lastMap || (!homeBefore && game && game->state() == Game::States::Home);
    lastMap = map;
    ++out.frames;
    if (load) {
      ++out.loadFrames;
      out.loadAllocations += used;
    } else {
      ++out.steadyFrames;
      out.steadyAllocations += used;
      out.steadySqliteAllocations += sqliteUsed;
      if (used) {
        ++out.steadyFramesWithAllocations;
        if (onSteadyAllocation) onSteadyAllocation(out.frames, used);
        if (sites) {
          for (const auto& [chain, n] : sites->take(10)) out.steadySites[chain] += n;
        }
      }
    }
  }
  out.attempts = static_cast<int>(driver.attempts().size());
  return out;
}

}  // namespace snipdrop::test
