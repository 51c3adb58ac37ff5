#pragma once

#include <cstdint>

/// Bullet allocates through its own btAlignedAlloc hooks, not operator new: this counts those
/// calls once countBulletAllocations() has routed them here (call it before any Bullet object
/// exists, so that everything freed was allocated the same way).
void countBulletAllocations();
uint64_t bulletAllocationCount();
