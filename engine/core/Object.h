#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

/// Identifies a live engine object. Slot 0 is never used, so a zero handle means "none".
/// A slot's generation changes when its object is deleted, which makes old handles stale.
struct ObjectHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;
  bool operator==(const ObjectHandle&) const = default;
};

/// Base of game objects and components: gives each one a handle that outlives it, so
/// `Ref<T>` can tell a destroyed object from a live one without touching freed memory.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectHandle handle() const { return handle_; }
  /// True while the object with this handle has not been deleted.
  static bool isAlive(ObjectHandle handle) {
    // Every Ref read asks this, hundreds of times a frame: read inline from the live table.
    return handle.slot != 0 && handle.slot < liveSlots_ && liveGenerations_[handle.slot] == handle.generation;
  }
  /// Number of live objects in the process (tests and leak checks).
  static size_t liveCount();

 private:
  friend struct ObjectRegistryView;
  ObjectHandle handle_;
  // The registry's generation table as isAlive reads it: set again whenever the table grows.
  static inline constinit const uint32_t* liveGenerations_ = nullptr;
  static inline constinit size_t liveSlots_ = 0;
};

}  // namespace engine
