#pragma once

#include <cstdint>

/// Heap allocations since the start of the program: calls of the global operator new (this
/// executable replaces it) and Bullet's own allocations, which bypass operator new and go
/// through its btAlignedAlloc hooks.
struct AllocationCount {
  std::int64_t cpp = 0;
  std::int64_t bullet = 0;
  std::int64_t total() const { return cpp + bullet; }
};

AllocationCount allocationsSoFar();

/// Routes Bullet's allocations through the counter; call before creating any Bullet object.
void countBulletAllocations();
