#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

using ListenerId = uint64_t;

/// A list of listeners called in the order they were added.
///
/// Changing the list while the event is raised is safe: a listener added during a raise is first
/// called by the next raise; a listener removed during a raise is not called again, not even later
/// in the same raise. A listener bound to an engine object (the member-function form) is skipped
/// once that object is destroyed, so a dead object is never called back.
template <class... Args>
class Event {
 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  ListenerId addListener(std::function<void(Args...)> fn) { return add(std::move(fn), nullptr, nullptr, {}, {}); }

  /// Called through the object and method kept in the list, with no function object to make.
  template <class C>
  ListenerId addListener(C* owner, void (C::*method)(Args...)) {
    return add({}, &callMember<C>, owner, key(method), handleOf(owner));
  }

  void removeListener(ListenerId id) {
    for (Slot& s : slots_) {
      if (s.id == id) s.removed = true;
    }
    compact();
  }

  /// Removes the listener added with the same object and method (the first one still present).
  template <class C>
  void removeListener(C* owner, void (C::*method)(Args...)) {
    MethodKey k = key(method);
    for (Slot& s : slots_) {
      if (!s.removed && s.owner == owner && s.method == k) {
        s.removed = true;
        break;
      }
    }
    compact();
  }

  void removeAllListeners() {
    for (Slot& s : slots_) s.removed = true;
    compact();
  }

  void invoke(Args... args) {
    ++depth_;
    const size_t n = slots_.size();  // listeners added from here on wait for the next raise
    for (size_t i = 0; i < n; ++i) {
      if (slots_[i].removed) continue;
      if (slots_[i].bound && !Object::isAlive(slots_[i].ownerHandle)) {
        slots_[i].removed = true;
        continue;
      }
      // Called where it stands: listeners added meanwhile go to the back of the deque, which
      // moves no element, and removed ones stay until the outermost raise ends.
      const Slot& slot = slots_[i];
      if (slot.member) {
        slot.member(slot.owner, slot.method, args...);
      } else {
        slot.fn(args...);
      }
    }
    --depth_;
    compact();
  }

  size_t listenerCount() const {
    size_t n = 0;
    for (const Slot& s : slots_) n += s.removed ? 0 : 1;
    return n;
  }

 private:
  using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;

  using MemberCall = void (*)(const void* owner, const MethodKey& method, Args... args);

  struct Slot {
    ListenerId id;
    std::function<void(Args...)> fn;  ///< empty for member listeners
    MemberCall member;                ///< calls `method` on `owner`; null for function listeners
    const void* owner;
    MethodKey method;
    ObjectHandle ownerHandle;
    bool bound;
    bool removed;
  };

  template <class M>
  static MethodKey key(M method) {
    static_assert(sizeof(M) <= sizeof(MethodKey));
    MethodKey k{};
    std::memcpy(k.data(), &method, sizeof(M));
    return k;
  }

  template <class C>
  static void callMember(const void* owner, const MethodKey& k, Args... args) {
    void (C::*method)(Args...);
    std::memcpy(&method, k.data(), sizeof(method));
    (static_cast<C*>(const_cast<void*>(owner))->*method)(args...);
  }

  template <class C>
  static ObjectHandle handleOf(C* owner) {
    if constexpr (std::is_base_of_v<Object, C>) {
      return owner ? owner->handle() : ObjectHandle{};
    } else {
      return {};
    }
  }

  ListenerId add(std::function<void(Args...)> fn, MemberCall member, const void* owner, MethodKey method,
                 ObjectHandle h) {
    ListenerId id = ++nextId_;
    slots_.push_back(Slot{id, std::move(fn), member, owner, method, h, h.slot != 0, false});
    return id;
  }

  void compact() {
    if (depth_ > 0) return;
    std::erase_if(slots_, [](const Slot& s) { return s.removed; });
  }

  std::deque<Slot> slots_;
  ListenerId nextId_ = 0;
  int depth_ = 0;
};

}  // namespace engine
