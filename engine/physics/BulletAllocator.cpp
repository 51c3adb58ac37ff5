#include "engine/physics/BulletAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <new>

namespace engine::bullet_allocator {
namespace {

// Every block has a 16-byte header just before the pointer Bullet gets: its size class, or
// kLarge and the alignment for a block bigger than the largest class or more aligned (those go
// back to operator delete).
constexpr std::size_t kHeader = 16;
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;  // up to 1 KiB
constexpr std::uint64_t kLarge = ~std::uint64_t{0};

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex mutex;
  std::array<FreeBlock*, kClasses> free{};
  std::size_t fresh = 0;
  bool installed = false;
};

Pool& pool() {
  static Pool* p = new Pool();  // never destroyed: Bullet may free blocks during static teardown
  return *p;
}

void* allocate(std::size_t size, int alignment) {
  const std::size_t align = alignment > static_cast<int>(kGranule) ? static_cast<std::size_t>(alignment) : kGranule;
  const std::size_t cls = align == kGranule ? (size + kGranule - 1) / kGranule : kClasses;
  Pool& p = pool();
  unsigned char* raw = nullptr;
  if (cls < kClasses) {
    std::lock_guard<std::mutex> lock(p.mutex);
    if (FreeBlock* b = p.free[cls]) {
      p.free[cls] = b->next;
      raw = reinterpret_cast<unsigned char*>(b) - kHeader;
    } else {
      ++p.fresh;
    }
  }
  if (cls >= kClasses) {
    // Kept apart from the classes; the header, just before the block, says how to free it.
    raw = static_cast<unsigned char*>(::operator new(align + size, std::align_val_t{align}));
    auto* header = reinterpret_cast<std::uint64_t*>(raw + align - kHeader);
    header[0] = kLarge;
    header[1] = align;
    return raw + align;
  }
  if (raw == nullptr) raw = static_cast<unsigned char*>(::operator new(kHeader + cls * kGranule, std::align_val_t{kGranule}));
  *reinterpret_cast<std::uint64_t*>(raw) = cls;
  return raw + kHeader;
}

void release(void* ptr) {
  if (ptr == nullptr) return;
  const auto* header = reinterpret_cast<const std::uint64_t*>(static_cast<unsigned char*>(ptr) - kHeader);
  if (header[0] == kLarge) {
    const std::size_t align = header[1];
    ::operator delete(static_cast<unsigned char*>(ptr) - align, std::align_val_t{align});
    return;
  }
  const std::uint64_t cls = header[0];
  Pool& p = pool();
  std::lock_guard<std::mutex> lock(p.mutex);
  auto* b = static_cast<FreeBlock*>(ptr);
  b->next = p.free[cls];
  p.free[cls] = b;
}

}  // namespace

void install() {
  Pool& p = pool();
  if (p.installed) return;
  p.installed = true;
  btAlignedAllocSetCustomAligned(allocate, release);
}

bool installed() { return pool().installed; }

std::size_t freshBlocks() {
  std::lock_guard<std::mutex> lock(pool().mutex);
  return pool().fresh;
}

}  // namespace engine::bullet_allocator
