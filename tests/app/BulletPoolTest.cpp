#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include "GameFixture.h"
#include "engine/physics/BulletAllocator.h"

namespace snipdrop::test {
namespace {

TEST_F(GameFixture, BulletReusesItsFreedBlocksOnceALevelHasBeenPlayed) {
  start(2);
  ASSERT_TRUE(engine::bullet_allocator::installed());
  // Home, play, back home and again: the second round needs no block the first did not free.
  auto round = [&] {
    game()->setState(Game::States::Playing);
    seconds(3.0);
    game()->setState(Game::States::Home);
    seconds(2.0);
  };
  round();
  const size_t fresh = engine::bullet_allocator::freshBlocks();
  round();
  EXPECT_EQ(engine::bullet_allocator::freshBlocks(), fresh);

  // Blocks come back aligned as Bullet asks, large and small.
  for (size_t size : {8, 200, 4096}) {
    for (int align : {16, 64}) {
      void* p = btAlignedAlloc(size, align);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(align), 0u) << size << " " << align;
      btAlignedFree(p);
    }
  }
}

}  // namespace
}  // namespace snipdrop::test
