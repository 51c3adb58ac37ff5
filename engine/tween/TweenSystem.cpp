/*
 * Runs pooled tweens that change transform fields or values behind a getter and a setter. Each
 * creation call goes through acquire, which takes a slot and lists it in active_, and ends in
 * finishCreation. step advances the listed tweens and the kill calls end them early; both mark a
 * tween dead but leave it listed, and releaseEnded frees its slot when a step closes. While step
 * runs a completion, carry_ and chain_ hand the leftover time to the tweens it creates.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {
namespace {

/// How a target reads in a log line: its object's name, and the component type if it is one.
std::string describe(const Object& target) {
  if (const auto* o = dynamic_cast<const GameObject*>(&target)) return "'" + o->name() + "'";
  if (const auto* c = dynamic_cast<const Component*>(&target)) {
    return c->typeName() + " of '" + c->gameObject().name() + "'";
  }
  return "an object";
}

}  // namespace

TweenSystem::TweenSystem(uint32_t seed) : rng_(seed) {
  // The tweens of a busy screen exist from the start, shakes with room for their points: the
  // first animations of play take a ready slot instead of growing the pool.
  constexpr size_t kInitialSlots = 64;
  constexpr size_t kShakePoints = 32;
  slots_.reserve(kInitialSlots);
  free_.reserve(kInitialSlots);
  active_.reserve(kInitialSlots);
  for (size_t i = 0; i < kInitialSlots; ++i) {
    slots_.push_back(std::unique_ptr<Tween>(new Tween()));
    // Slot numbers are one above the index, so index 0 gets slot 1 and slot 0 stays free to mean
    // "none".
    slots_.back()->id_.slot = static_cast<uint32_t>(i) + 1;
    slots_.back()->shake_.reserve(kShakePoints);
  }
  // Taken from the back: slot 1 first, as a pool grown on demand would hand them out.
  for (size_t i = kInitialSlots; i-- > 0;) free_.push_back(static_cast<uint32_t>(i));
}

TweenSystem::~TweenSystem() = default;

void TweenSystem::frameStep(World& world) { step(world.time().deltaTime, world.time().unscaledDeltaTime); }

void TweenSystem::step(float dt, float unscaledDt) {
  assert(!stepping_ && "TweenSystem::step called from inside a tween completion");
  stepping_ = true;
  // Tweens created by completions are appended past `n`: they run within this step for the time
  // their creator left over, or wait for the next one. The list may reallocate meanwhile, so it is
  // indexed afresh on every turn.
  const size_t n = active_.size();
  for (size_t i = 0; i < active_.size(); ++i) {
    Tween& t = *active_[i];
    // A completion earlier in this step may have killed this tween, and it stays listed until
    // releaseEnded.
    if (!t.alive_) continue;
    const float clock = t.unscaled_ ? unscaledDt : dt;
    const float share = i < n ? 1.0f : t.carry_;
    // A tween past `n` that inherited no time is left alone here; the next step finds it below `n`
    // and gives it the full clock.
    if (!(share > 0.0f)) continue;
    const float by = clock * share;
    switch (t.advance(by, rng_)) {
      case Tween::Step::Running: break;
      case Tween::Step::Finished:
        // The share of the step still to run goes to the tweens that its completion starts.
        carry_ = t.chain_ < kChainLimit && clock > 0.0f ? std::clamp(t.overshoot_ / clock, 0.0f, share) : 0.0f;
        // Once t.chain_ reaches kChainLimit the carry above is 0, so completions that keep
        // starting zero-length tweens cannot hold this loop for ever.
        chain_ = t.chain_ + 1;
        // Comes after both assignments, because the completion runs in here and acquire copies
        // carry_ and chain_ into what it creates.
        retire(t, true);
        // Reset at once, so that a tween created outside a completion, say by a setter, inherits
        // no time.
        carry_ = 0.0f;
        chain_ = 0;
        break;
      // The completion is skipped, since the target is gone.
      case Tween::Step::TargetGone: retire(t, false); break;
    }
  }
  stepping_ = false;
  // Has to wait for the loop to finish: it moves the entries of active_ and clears ended tweens.
  releaseEnded();
}

// The tween counts as ended before its callable runs, so inside the completion find, kill and
// count no longer see it.
void TweenSystem::retire(Tween& t, bool runCompletion) {
  t.alive_ = false;
  --liveCount_;
  // The slot is released only at the end of a step, so the callable stays intact while it runs,
  // even if it kills or creates tweens.
  if (runCompletion && t.onComplete_) t.onComplete_();
}

void TweenSystem::end(Tween& t, bool complete) {
  if (!t.alive_) return;
  // With a destroyed target neither the final value is written nor the completion run, even if
  // `complete` is set.
  const bool targetAlive = Object::isAlive(t.target_);
  if (complete && targetAlive) {
    // A tween killed before its first advance has not been started, and startup has to precede
    // applyEnd, as in finishCreation.
    if (!t.started_) t.startup(rng_);
    t.applyEnd();
  }
  retire(t, complete && targetAlive);
}

// Compacts active_ in place, keeping creation order: from live A, ended B, live C, C moves to
// index 1 and the size becomes 2. Tweens killed outside a step stay listed until the next step
// gets here.
void TweenSystem::releaseEnded() {
  size_t kept = 0;
  for (Tween* t : active_) {
    if (t->alive_) {
      active_[kept++] = t;
    } else {
      // acquire does not touch fields such as onComplete_ or access_, so the next tween in this
      // slot starts with whatever clear leaves in them.
      t->clear();
      free_.push_back(t->id_.slot - 1);  // capacity reserved with the slot: no allocation
    }
  }
  active_.resize(kept);
}

// Fills in what all kinds share; the caller sets the rest before finishCreation. The reference
// survives growth of slots_, because each Tween is a separate allocation. `what` serves only the
// log line.
Tween& TweenSystem::acquire(const Object& target, Tween::Kind kind, float duration, const char* what) {
  // The finite test is needed for NaN, which would pass `duration < 0.0f` unnoticed. A duration of
  // -1 becomes 0, so finishCreation then writes the final value at once.
  if (!std::isfinite(duration) || duration < 0.0f) {
    Log::warning(std::string("tween: ") + what + " on " + describe(target) + " has duration " +
                 std::to_string(duration) + ", which is not valid; using 0");
    duration = 0.0f;
  }
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    // Grows by one: with 64 slots in use the new index is 64 and its slot number 65.
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(std::unique_ptr<Tween>(new Tween()));
    slots_.back()->id_.slot = index + 1;
    // Every free or listed tween is a distinct slot: with this capacity, releasing and
    // re-listing tweens never allocates.
    free_.reserve(slots_.capacity());
    active_.reserve(slots_.capacity());
  }
  Tween& t = *slots_[index];
  // Makes ids from earlier uses of the slot stale, since find compares generations.
  t.id_.generation += 1;
  t.target_ = target.handle();
  t.kind_ = kind;
  t.duration_ = duration;
  t.ease_ = defaultEase_;
  t.alive_ = true;
  // Both are 0 unless a completion is running inside step.
  t.carry_ = carry_;
  t.chain_ = chain_;
  active_.push_back(&t);
  ++liveCount_;
  return t;
}

// Keyed by the GameObject, so kill and isTweening on the object cover the tweens of its transform.
Tween& TweenSystem::transformTween(Transform& transform, Tween::Kind kind, float duration, const char* what) {
  Tween& t = acquire(transform.gameObject(), kind, duration, what);
  t.transform_ = &transform;
  return t;
}

// Must come last in a creation call, because applyEnd needs the goal fields. The tween stays alive
// even at duration 0, so a later step can still run the onComplete its creator attaches.
Tween& TweenSystem::finishCreation(Tween& t) {
  if (t.duration_ == 0.0f) {
    t.startup(rng_);
    t.applyEnd();
  }
  return t;
}

Tween& TweenSystem::localMove(Transform& transform, const glm::vec3& to, float duration) {
  Tween& t = transformTween(transform, Tween::Kind::Move, duration, "localMove");
  t.to_ = glm::vec4(to, 0.0f);
  return finishCreation(t);
}

Tween& TweenSystem::localScale(Transform& transform, const glm::vec3& to, float duration) {
  Tween& t = transformTween(transform, Tween::Kind::Scale, duration, "localScale");
  t.to_ = glm::vec4(to, 0.0f);
  return finishCreation(t);
}

Tween& TweenSystem::localScale(Transform& transform, float to, float duration) {
  return localScale(transform, glm::vec3(to), duration);
}

Tween& TweenSystem::localScaleAxis(Transform& transform, Axis axis, float to, float duration) {
  Tween& t = transformTween(transform, Tween::Kind::ScaleAxis, duration, "localScaleAxis");
  // The goal sits in the first component of to_ whichever axis is meant; component_ holds the
  // axis.
  t.component_ = static_cast<int>(axis);
  t.to_ = glm::vec4(to, 0.0f, 0.0f, 0.0f);
  return finishCreation(t);
}

Tween& TweenSystem::localRotate(Transform& transform, const glm::quat& to, float duration) {
  Tween& t = transformTween(transform, Tween::Kind::RotateTo, duration, "localRotate");
  // A rotation needs a unit quaternion, so a goal of any other non-zero length is scaled to 1
  // first.
  t.toRotation_ = glm::normalize(to);
  return finishCreation(t);
}

Tween& TweenSystem::localRotateEuler(Transform& transform, const glm::vec3& degrees, float duration) {
  return localRotate(transform, glm::quat(glm::radians(degrees)), duration);
}

Tween& TweenSystem::localRotateBy(Transform& transform, const glm::vec3& localAxis, float degrees, float duration) {
  Tween& t = transformTween(transform, Tween::Kind::RotateBy, duration, "localRotateBy");
  const float len = glm::length(localAxis);
  // The negated comparison also catches a NaN length. The tween is still created, with 0 degrees,
  // so the caller gets a reference to attach things to.
  if (!(len > 1e-6f) || !std::isfinite(len) || !std::isfinite(degrees)) {
    Log::error("tween: localRotateBy on " + describe(transform.gameObject()) +
               " needs a finite, non-zero axis and angle; it will hold still");
    t.degrees_ = 0.0f;
  } else {
    // Unit length keeps the axis from affecting the angle: (0, 2, 0) turns like (0, 1, 0).
    t.axis_ = localAxis / len;
    t.degrees_ = degrees;
  }
  return finishCreation(t);
}

Tween& TweenSystem::shakePosition(Transform& transform, float duration, float strength, int vibrato, float randomness,
                                  bool snapping, bool fadeOut) {
  Tween& t = transformTween(transform, Tween::Kind::Shake, duration, "shakePosition");
  if (!std::isfinite(strength)) {
    Log::warning("tween: shakePosition on " + describe(transform.gameObject()) + " has strength " +
                 std::to_string(strength) + "; using 0");
    strength = 0.0f;
  }
  // The sign is dropped, so -0.5 shakes as far as 0.5.
  t.strength_ = std::abs(strength);
  t.vibrato_ = vibrato;
  t.randomness_ = std::isfinite(randomness) ? randomness : 90.0f;
  t.snapping_ = snapping;
  t.fadeOut_ = fadeOut;
  // Replaces the default ease that acquire has just set.
  t.ease_ = Ease::Linear;
  return finishCreation(t);
}

// `access` may arrive empty when hasAccessors refused it; the tween is created all the same.
Tween& TweenSystem::valueTween(const Object& target, Tween::Kind kind, Tween::Access access, const glm::vec4& to,
                               float duration, const char* what) {
  Tween& t = acquire(target, kind, duration, what);
  t.access_ = std::move(access);
  t.to_ = to;
  return finishCreation(t);
}

namespace {

/// True when both are set; otherwise logs one line (the tween is then created without them and
/// changes nothing).
bool hasAccessors(bool get, bool set, const char* what, const Object& target) {
  if (get && set) return true;
  Log::error(std::string("tween: ") + what + " on " + describe(target) +
             " needs a getter and a setter; it will do nothing");
  return false;
}

}  // namespace

Tween& TweenSystem::tweenFloat(const Object& target, std::function<float()> get, std::function<void(float)> set,
                               float to, float duration) {
  Tween::Access a;
  // The check only sees bools, taken before get and set are moved from.
  if (hasAccessors(bool(get), bool(set), "tweenFloat", target)) a = Tween::FloatAccess{std::move(get), std::move(set)};
  return valueTween(target, Tween::Kind::Value, std::move(a), glm::vec4(to, 0.0f, 0.0f, 0.0f), duration, "tweenFloat");
}

Tween& TweenSystem::tweenVec2(const Object& target, std::function<glm::vec2()> get,
                              std::function<void(const glm::vec2&)> set, const glm::vec2& to, float duration) {
  Tween::Access a;
  if (hasAccessors(bool(get), bool(set), "tweenVec2", target)) a = Tween::Vec2Access{std::move(get), std::move(set)};
  return valueTween(target, Tween::Kind::Value, std::move(a), glm::vec4(to, 0.0f, 0.0f), duration, "tweenVec2");
}

Tween& TweenSystem::tweenVec3(const Object& target, std::function<glm::vec3()> get,
                              std::function<void(const glm::vec3&)> set, const glm::vec3& to, float duration) {
  Tween::Access a;
  if (hasAccessors(bool(get), bool(set), "tweenVec3", target)) a = Tween::Vec3Access{std::move(get), std::move(set)};
  return valueTween(target, Tween::Kind::Value, std::move(a), glm::vec4(to, 0.0f), duration, "tweenVec3");
}

Tween& TweenSystem::tweenVec4(const Object& target, std::function<glm::vec4()> get,
                              std::function<void(const glm::vec4&)> set, const glm::vec4& to, float duration) {
  Tween::Access a;
  if (hasAccessors(bool(get), bool(set), "tweenVec4", target)) a = Tween::Vec4Access{std::move(get), std::move(set)};
  return valueTween(target, Tween::Kind::Value, std::move(a), to, duration, "tweenVec4");
}

Tween& TweenSystem::tweenAngle(const Object& target, std::function<float()> get, std::function<void(float)> set,
                               float toDegrees, float duration) {
  Tween::Access a;
  if (hasAccessors(bool(get), bool(set), "tweenAngle", target)) a = Tween::FloatAccess{std::move(get), std::move(set)};
  // Shares FloatAccess with tweenFloat; the Angle kind is what sets it apart.
  return valueTween(target, Tween::Kind::Angle, std::move(a), glm::vec4(toDegrees, 0.0f, 0.0f, 0.0f), duration,
                    "tweenAngle");
}

size_t TweenSystem::kill(const Object& target, bool complete) {
  const ObjectHandle h = target.handle();
  // Completions may start tweens (also on this target): those are past `n` and keep running.
  const size_t n = active_.size();
  size_t ended = 0;
  // Indexed, since a completion may append to active_ and reallocate it. The handle was copied
  // before the loop, so `target` is not read again after completions start to run.
  for (size_t i = 0; i < n; ++i) {
    Tween& t = *active_[i];
    // Tweens that an earlier completion in this loop has ended are neither ended again nor
    // counted.
    if (t.alive_ && t.target_ == h) {
      end(t, complete);
      ++ended;
    }
  }
  return ended;
}

bool TweenSystem::kill(TweenId id, bool complete) {
  Tween* t = find(id);
  if (!t) return false;
  end(*t, complete);
  return true;
}

size_t TweenSystem::killAll(bool complete) {
  // As in kill, tweens started by the completions lie past `n` and survive.
  const size_t n = active_.size();
  size_t ended = 0;
  for (size_t i = 0; i < n; ++i) {
    Tween& t = *active_[i];
    if (t.alive_) {
      end(t, complete);
      ++ended;
    }
  }
  return ended;
}

bool TweenSystem::isTweening(const Object& target) const {
  const ObjectHandle h = target.handle();
  for (const Tween* t : active_) {
    // Ended tweens can still be listed, so the handle alone would not prove a running tween.
    if (t->alive_ && t->target_ == h) return true;
  }
  return false;
}

const Tween* TweenSystem::find(TweenId id) const {
  // Slot 0 must be refused before the subtraction below, which would wrap round.
  if (id.slot == 0 || id.slot > slots_.size()) return nullptr;
  const Tween* t = slots_[id.slot - 1].get();
  return t->alive_ && t->id_.generation == id.generation ? t : nullptr;
}

// Casting const away is sound here, as the pool owns non-const tweens.
Tween* TweenSystem::find(TweenId id) { return const_cast<Tween*>(std::as_const(*this).find(id)); }

bool TweenSystem::isRunning(TweenId id) const { return find(id) != nullptr; }

}  // namespace engine
