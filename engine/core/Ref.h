#pragma once

#include <cassert>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

/// A reference to an engine object that reads as empty once the object is destroyed.
/// Testing it never touches the object's memory: it checks the handle's generation first.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object), handle_(object ? object->handle() : ObjectHandle{}) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  /// The object, or nullptr when empty or destroyed.
  T* get() const { return ptr_ && Object::isAlive(handle_) ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferencing an empty Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }
  void reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  ObjectHandle handle_;
};

}  // namespace engine
