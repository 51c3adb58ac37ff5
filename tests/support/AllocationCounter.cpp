/*
 * Replaces the global operator new and delete so that allocations add to one counter and can be
 * reported to a hook. The new forms end in malloc or aligned_alloc and the delete forms in free,
 * which accepts memory from either. Counting comes before the allocation itself, so a request that
 * fails is counted too.
 */
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> gAllocations{0};
std::atomic<AllocationHook> gHook{nullptr};
// Kept per thread, so that a hook running on one thread does not suppress reports from another.
thread_local bool tInHook = false;

void counted(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  AllocationHook hook = gHook.load(std::memory_order_acquire);
  // An allocation made by the hook comes back through here; the flag stops it from calling the
  // hook without end.
  if (hook == nullptr || tInHook) return;
  tInHook = true;
  hook(size);
  tInHook = false;
}
}  // namespace

uint64_t allocationCount() { return gAllocations.load(std::memory_order_relaxed); }

void setAllocationHook(AllocationHook hook) { gHook.store(hook, std::memory_order_release); }

// Every plain form is replaced, the nothrow ones too: a library that allocates with one form
// and frees with another must meet the same malloc/free pair on both sides.
void* operator new(std::size_t size) {
  counted(size);
  // malloc(0) may return null, which would be taken for a failure, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  counted(size);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
namespace {
void* countedAligned(std::size_t size, std::align_val_t align) {
  counted(size);
  const auto a = static_cast<std::size_t>(align);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
  // alignment 16 become 32.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t size, std::align_val_t a) { return countedAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAligned(size, a); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
