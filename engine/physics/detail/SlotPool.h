#pragma once

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsIds.h"

namespace engine::physics_detail {

/// Slots addressed by generational handles. Freed slots are reused last-freed first, each reuse
/// with a new generation, so the handles given out earlier for that slot stop matching.
template <class T, class Tag>
class SlotPool {
 public:
  using Handle = PhysicsHandle<Tag>;

  /// Returns the handle of a fresh, default-constructed value.
  Handle allocate() {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
      if (!spare_.empty()) {
        slots_.back().value = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    Slot& s = slots_[index];
    s.alive = true;
    ++live_;
    return Handle{index, s.generation};
  }

  /// Destroys the value now and retires every handle of the slot.
  void release(std::uint32_t index) {
    assert(index < slots_.size() && slots_[index].alive);
    Slot& s = slots_[index];
    // A value type with a recycle(T&) of its own starts over keeping its buffers' room.
    if constexpr (requires(T& v) { recycle(v); }) {
      recycle(s.value);
    } else {
      s.value = T{};
    }
    s.alive = false;
    // Generation 0 is the null handle's; skip it when the counter wraps.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(index);
    --live_;
  }

  T* find(Handle h) {
    if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return s.alive && s.generation == h.generation ? &s.value : nullptr;
  }
  const T* find(Handle h) const { return const_cast<SlotPool*>(this)->find(h); }

  /// For indices the world itself stores (always live ones).
  T& at(std::uint32_t index) {
    assert(index < slots_.size() && slots_[index].alive);
    return slots_[index].value;
  }
  const T& at(std::uint32_t index) const { return const_cast<SlotPool*>(this)->at(index); }
  bool alive(std::uint32_t index) const { return index < slots_.size() && slots_[index].alive; }
  Handle handle(std::uint32_t index) const { return Handle{index, slots_[index].generation}; }

  /// Room for `n` slots, so that a world growing to that many does not allocate.
  void reserve(std::size_t n) {
    slots_.reserve(n);
    free_.reserve(n);
  }
  /// Values made ahead for the next `n` slots never used before, each given its room by
  /// `makeRoom(value)`: a value that grows lists of its own then finds them ready.
  template <class F>
  void makeSpares(std::size_t n, F&& makeRoom) {
    spare_.reserve(n);
    while (spare_.size() < n) makeRoom(spare_.emplace_back());
  }

  std::uint32_t capacity() const { return static_cast<std::uint32_t>(slots_.size()); }
  std::size_t size() const { return live_; }

  /// Calls f(index, value) for each live slot in index order.
  template <class F>
  void forEach(F&& f) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].alive) f(i, slots_[i].value);
    }
  }
  template <class F>
  void forEach(F&& f) const {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].alive) f(i, slots_[i].value);
    }
  }

 private:
  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool alive = false;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  /// Stored in reverse: the next new slot takes the last.
  std::vector<T> spare_;
  std::size_t live_ = 0;
};

}  // namespace engine::physics_detail
