/*
 * Gives Bullet a malloc and free pair that counts allocations but not frees; nothing is counted
 * until countBulletAllocations() has installed it.
 */
#include "tests/support/BulletAllocationCounter.h"

#include <atomic>
#include <cstdlib>

#include <LinearMath/btAlignedAllocator.h>

namespace {

std::atomic<uint64_t> gBullet{0};

void* bulletAlloc(std::size_t size) {
  gBullet.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void bulletFree(void* p) { std::free(p); }

}  // namespace

void countBulletAllocations() { btAlignedAllocSetCustom(bulletAlloc, bulletFree); }

uint64_t bulletAllocationCount() { return gBullet.load(std::memory_order_relaxed); }
