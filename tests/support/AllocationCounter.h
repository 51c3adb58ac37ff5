#pragma once

#include <cstddef>
#include <cstdint>

/// Number of global operator new calls so far. This file's .cpp replaces operator new for the
/// whole executable; it is kept in its own translation unit so the compiler never sees a
/// replacement new inlined next to a replacement delete.
uint64_t allocationCount();

/// Called on every counted operator new while set (nullptr: none), with the requested size. The
/// hook runs inside operator new: it must not allocate (allocations it makes are not passed to it
/// again, but they are counted).
using AllocationHook = void (*)(std::size_t size);
void setAllocationHook(AllocationHook hook);
