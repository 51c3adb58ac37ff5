#pragma once

#include <cstdint>

/// SQLite allocates through its own memory methods, not operator new: this counts its allocations
/// (and reallocations) once countSqliteAllocations() has routed them here. Call it before SQLite
/// is first used, since SQLite takes memory methods only before it initialises.
void countSqliteAllocations();
uint64_t sqliteAllocationCount();
