#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Behaviour;
class RoutineScheduler;

/// What a suspended routine waits for before the scheduler resumes it.
struct RoutineWait {
  enum class Kind { NextFrame, GameTime, RealTime, Until };
  Kind kind = Kind::NextFrame;
  double until = 0.0;         ///< for GameTime / RealTime: the clock value to reach
  uint64_t minFrame = 0;      ///< never resumed before this frame
  std::function<bool()> predicate;  ///< for Until
};

/// Where routine frames come from: blocks in size classes kept on free lists of the calling
/// thread, so that starting a routine allocates nothing once as many frames of its size have
/// lived at once before. Frames bigger than the largest class go to the heap.
namespace routine_frames {
void* allocate(std::size_t size);
void release(void* frame, std::size_t size) noexcept;
/// Puts `count` blocks of each size class on this thread's free lists (the scheduler does so at
/// start-up, so that the first routines of play find their frames).
void reserve(std::size_t count);
/// Blocks taken from the heap so far on this thread.
std::size_t freshBlocks();
}  // namespace routine_frames

/// A frame-loop routine: a C++20 coroutine run by the world's scheduler on the main thread.
///
///   engine::Routine CheckWin() { co_await engine::WaitForSeconds(1.0f); ... }
///   startRoutine(CheckWin());
///
/// A routine belongs to the behaviour that started it and is stopped when that behaviour's
/// object is destroyed or deactivated. Member-function routines may use `this`; lambdas that
/// capture must not be coroutines (their captures die with the lambda object).
class Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    RoutineWait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
    static void* operator new(std::size_t size) { return routine_frames::allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { routine_frames::release(frame, size); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

/// Identifies a started routine; 0 = none.
using RoutineId = uint64_t;

/// Base of the awaitables: records the wait in the routine's promise.
struct RoutineAwaitable {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

/// Waits `seconds` of game time (scaled by the time scale). Resumes on a later frame, never in
/// the frame in which the wait began, also for 0.
struct WaitForSeconds : RoutineAwaitable {
  explicit WaitForSeconds(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const;
  float seconds;
};

/// Waits `seconds` of real time; goes on while the time scale is 0.
struct WaitForSecondsRealtime : RoutineAwaitable {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const;
  float seconds;
};

/// Resumes at the next frame's routine step.
struct NextFrame : RoutineAwaitable {
  void await_suspend(Routine::Handle h) const;
};

/// Resumes at the first routine step (on a later frame) in which `predicate` returns true.
struct WaitUntil : RoutineAwaitable {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  void await_suspend(Routine::Handle h) const;
  std::function<bool()> predicate;
};

class World;

/// Runs the routines of one world: resumed once per frame after the per-frame step.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(World& world);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Runs the routine up to its first wait, then keeps it. Returns 0 if it finished at once.
  RoutineId start(Behaviour& owner, Routine routine);
  void stop(RoutineId id);
  void stopAll(const Behaviour& owner);
  /// Resumes every routine whose wait is over. Called by the world once per frame.
  void tick();
  size_t activeCount() const;
  size_t countFor(const Behaviour& owner) const;

  World& world() const { return world_; }

 private:
  struct Entry {
    RoutineId id;
    Routine::Handle handle;
    const Behaviour* owner;
    ObjectHandle ownerHandle;
    bool dead;
  };
  bool ready(const RoutineWait& w) const;
  void resume(size_t index);
  void kill(Entry& e);
  void compact();

  World& world_;
  std::vector<Entry> entries_;
  RoutineId nextId_ = 0;
  RoutineId running_ = 0;     ///< the routine being resumed now, if any
  bool runningStopped_ = false;
  int tickDepth_ = 0;
};

}  // namespace engine
