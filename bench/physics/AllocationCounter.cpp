// Kept in its own file: inlined next to the code that frees, GCC may take the malloc/free pair
// for a new/free mismatch.

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace {

// Both counters are constant-initialised, so allocations made by static constructors before main
// are counted too. Relaxed order is enough because each one is a plain tally that no other memory
// depends on.
std::atomic<std::int64_t> gCpp{0};
std::atomic<std::int64_t> gBullet{0};

void* bulletAlloc(std::size_t size) {
  gBullet.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void bulletFree(void* p) { std::free(p); }

void* counted(std::size_t size) {
  gCpp.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like exhausted memory here, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* countedAligned(std::size_t size, std::align_val_t align) {
  gCpp.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
  // alignment 32 become (20 + 31) / 32 * 32 = 32.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

}  // namespace

AllocationCount allocationsSoFar() {
  return {gCpp.load(std::memory_order_relaxed), gBullet.load(std::memory_order_relaxed)};
}

// The hooks are set as a pair because blocks from bulletAlloc's malloc have to go back through
// free.
void countBulletAllocations() { btAlignedAllocSetCustom(bulletAlloc, bulletFree); }

void* operator new(std::size_t size) { return counted(size); }
// Counts for itself instead of using counted(), which throws; the array form below forwards here,
// so it adds one and not two.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  gCpp.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, std::align_val_t a) { return countedAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAligned(size, a); }
// Every delete form ends in free, which accepts memory from both malloc and aligned_alloc. Frees
// are not tallied, so the counts never go down.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
