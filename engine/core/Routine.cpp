#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace routine_frames {
namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB

struct FreeBlock {
  FreeBlock* next;
};

/// This thread's free lists. Trivially destructible, so still usable while the thread's other
/// locals are torn down: once `closed`, frames come from and go to the heap directly.
struct Lists {
  FreeBlock* free[kClasses];
  std::size_t fresh;
  bool closed;
};
thread_local Lists tLists{};

/// Gives the free blocks back when the thread ends.
struct Closer {
  ~Closer() {
    tLists.closed = true;
    for (FreeBlock*& head : tLists.free) {
      while (FreeBlock* b = head) {
        head = b->next;
        ::operator delete(b);
      }
    }
  }
};
thread_local Closer tCloser;

std::size_t classOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }

}  // namespace

void* allocate(std::size_t size) {
  const std::size_t cls = classOf(size);
  if (cls >= kClasses || tLists.closed) return ::operator new(size);
  static_cast<void>(&tCloser);  // registers the closer with the first frame of this thread
  if (FreeBlock* b = tLists.free[cls]) {
    tLists.free[cls] = b->next;
    return b;
  }
  ++tLists.fresh;
  return ::operator new(cls * kGranule);
}

void release(void* frame, std::size_t size) noexcept {
  if (frame == nullptr) return;
  const std::size_t cls = classOf(size);
  if (cls >= kClasses || tLists.closed) {
    ::operator delete(frame);
    return;
  }
  auto* b = static_cast<FreeBlock*>(frame);
  b->next = tLists.free[cls];
  tLists.free[cls] = b;
}

void reserve(std::size_t count) {
  if (tLists.closed) return;
  static_cast<void>(&tCloser);
  for (std::size_t cls = 1; cls < kClasses; ++cls) {
    std::size_t have = 0;
    for (FreeBlock* b = tLists.free[cls]; b != nullptr && have < count; b = b->next) ++have;
    for (; have < count; ++have) {
      auto* b = static_cast<FreeBlock*>(::operator new(cls * kGranule));
      b->next = tLists.free[cls];
      tLists.free[cls] = b;
    }
  }
}

std::size_t freshBlocks() { return tLists.fresh; }

}  // namespace routine_frames

namespace {
const Time& timeOf(Routine::Handle h) { return h.promise().scheduler->world().time(); }

// Every wait resumes at the earliest on the next frame.
void setWait(Routine::Handle h, RoutineWait::Kind kind, double until, std::function<bool()> predicate = nullptr) {
  RoutineWait& w = h.promise().wait;
  w.kind = kind;
  w.until = until;
  w.minFrame = timeOf(h).frameCount + 1;
  w.predicate = std::move(predicate);
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  setWait(h, RoutineWait::Kind::GameTime, timeOf(h).time + seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  setWait(h, RoutineWait::Kind::RealTime, timeOf(h).realtimeSinceStartup + seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const { setWait(h, RoutineWait::Kind::NextFrame, 0.0); }

void WaitUntil::await_suspend(Routine::Handle h) const { setWait(h, RoutineWait::Kind::Until, 0.0, predicate); }

RoutineScheduler::RoutineScheduler(World& world) : world_(world) {
  entries_.reserve(256);
  // Frames for the routines a game runs at once (a few per size), taken before play begins.
  routine_frames::reserve(6);
}

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : entries_) {
    if (e.handle) e.handle.destroy();
  }
}

RoutineId RoutineScheduler::start(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return 0;
  if (!owner.gameObject().activeInHierarchy()) {
    Log::error("routine not started: object '" + owner.gameObject().name() + "' is inactive");
    h.destroy();
    return 0;
  }
  h.promise().scheduler = this;
  RoutineId id = ++nextId_;
  entries_.push_back(Entry{id, h, &owner, owner.handle(), false});
  const size_t index = entries_.size() - 1;
  resume(index);
  const bool alive = !entries_[index].dead;
  if (tickDepth_ == 0) compact();
  return alive ? id : 0;
}

void RoutineScheduler::kill(Entry& e) {
  if (e.dead) return;
  e.dead = true;
  if (e.id == running_) {
    runningStopped_ = true;  // destroyed by resume() once it is back from the coroutine
    return;
  }
  Routine::Handle h = std::exchange(e.handle, {});
  if (h) h.destroy();
}

void RoutineScheduler::stop(RoutineId id) {
  for (Entry& e : entries_) {
    if (e.id == id) kill(e);
  }
}

void RoutineScheduler::stopAll(const Behaviour& owner) {
  for (Entry& e : entries_) {
    if (e.owner == &owner) kill(e);
  }
}

bool RoutineScheduler::ready(const RoutineWait& w) const {
  const Time& t = world_.time();
  if (t.frameCount < w.minFrame) return false;
  // A small tolerance keeps sums of frame lengths (0.02 + 0.02 + ...) from missing their frame.
  constexpr double kEps = 1e-7;
  switch (w.kind) {
    case RoutineWait::Kind::NextFrame: return true;
    case RoutineWait::Kind::GameTime: return t.time + kEps >= w.until;
    case RoutineWait::Kind::RealTime: return t.realtimeSinceStartup + kEps >= w.until;
    case RoutineWait::Kind::Until: return !w.predicate || w.predicate();
  }
  return true;
}

void RoutineScheduler::resume(size_t index) {
  Routine::Handle h = entries_[index].handle;
  const RoutineId id = entries_[index].id;
  const RoutineId outer = running_;
  const bool outerStopped = runningStopped_;
  running_ = id;
  runningStopped_ = false;
  h.resume();
  const bool stopped = runningStopped_;
  running_ = outer;
  runningStopped_ = outerStopped;
  // The vector may have grown while the routine ran; find the entry again by index (entries are
  // only appended or marked dead while a tick or start is under way, never erased).
  Entry& e = entries_[index];
  if (stopped || h.done()) {
    e.dead = true;
    e.handle = {};
    h.destroy();
  }
}

void RoutineScheduler::tick() {
  ++tickDepth_;
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.dead) continue;
    if (!Object::isAlive(e.ownerHandle)) {
      kill(e);
      continue;
    }
    if (!ready(e.handle.promise().wait)) continue;
    resume(i);
  }
  --tickDepth_;
  if (tickDepth_ == 0) compact();
}

void RoutineScheduler::compact() {
  if (running_ != 0) return;
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

size_t RoutineScheduler::activeCount() const {
  size_t n = 0;
  for (const Entry& e : entries_) n += e.dead ? 0 : 1;
  return n;
}

size_t RoutineScheduler::countFor(const Behaviour& owner) const {
  size_t n = 0;
  for (const Entry& e : entries_) n += (!e.dead && e.owner == &owner) ? 1 : 0;
  return n;
}

}  // namespace engine
