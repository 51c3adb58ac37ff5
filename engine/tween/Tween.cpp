/*
 * Runs one tween from its settings to its final value. advance() drives it: it uses up the delay,
 * lets startup() capture the start value, counts finished plays, and writes through applyPlay()
 * or, at the end, applyEnd(). Both go on to writeVector() or writeShake(), or set a rotation
 * directly. The returned Step tells the caller whether to go on, and overshoot_ holds the time
 * left after finishing. advancePlays() shifts the end points of incremental loops, and clear()
 * returns the object to its defaults for reuse.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/common.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/Transform.h"

namespace engine {
namespace {

/// Wraps an angle difference in degrees into (-180, 180], the shortest way round.
float shortestDelta(float degrees) {
  // fmod keeps the sign, so both directions need correcting: 270 becomes -90, and -350 becomes 10.
  float d = std::fmod(degrees, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

}  // namespace

Tween& Tween::setEase(Ease ease) {
  assert(alive_ && "setting up a tween that has ended");
  ease_ = ease;
  return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
  assert(alive_ && "setting up a tween that has ended");
  // Every endless setting is stored as -1, so the rest of the code tests loops_ >= 0 for a finite
  // count.
  loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
  loopType_ = type;
  return *this;
}

Tween& Tween::setDelay(float seconds) {
  assert(alive_ && "setting up a tween that has ended");
  const float d = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
  // Only the difference is added, so time already waited still counts: with 1.5 s left of a 2 s
  // delay, a new delay of 3 s leaves 2.5 s.
  if (!started_) delayLeft_ += d - delay_;
  delay_ = d;
  return *this;
}

Tween& Tween::setUnscaled(bool unscaled) {
  assert(alive_ && "setting up a tween that has ended");
  unscaled_ = unscaled;
  return *this;
}

Tween& Tween::setSnapping(bool snapping) {
  assert(alive_ && "setting up a tween that has ended");
  snapping_ = snapping;
  return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
  assert(alive_ && "setting up a tween that has ended");
  onComplete_ = std::move(callback);
  return *this;
}

void Tween::clear() {
  // The id and the shake's storage stay with the slot; everything else goes back to defaults.
  target_ = {};
  kind_ = Kind::Move;
  transform_ = nullptr;
  // Emptying the accessors and the completion callback also frees whatever their functions
  // captured.
  access_ = std::monostate{};
  onComplete_ = nullptr;
  duration_ = 0.0f;
  delay_ = 0.0f;
  ease_ = Ease::OutQuad;
  loops_ = 1;
  loopType_ = LoopType::Restart;
  unscaled_ = false;
  snapping_ = false;
  alive_ = false;
  started_ = false;
  delayLeft_ = 0.0f;
  elapsed_ = 0.0f;
  completedLoops_ = 0;
  overshoot_ = 0.0f;
  carry_ = 0.0f;
  chain_ = 0;
  from_ = to_ = glm::vec4(0.0f);
  fromRotation_ = toRotation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  axis_ = glm::vec3(0.0f, 0.0f, 1.0f);
  degrees_ = 0.0f;
  component_ = 0;
  strength_ = 0.0f;
  vibrato_ = 10;
  randomness_ = 90.0f;
  fadeOut_ = true;
  base_ = lastWritten_ = glm::vec3(0.0f);
}

Tween::Step Tween::advance(float dt, std::mt19937& rng) {
  // This check has to come first, because transform_ is valid only while the target lives.
  if (!Object::isAlive(target_)) return Step::TargetGone;
  if (delayLeft_ > 0.0f) {
    if (!(dt > 0.0f)) return Step::Running;
    delayLeft_ -= dt;
    if (delayLeft_ > 0.0f) return Step::Running;
    // With 0.01 s of delay left, a step of 0.016 s gives 0.006 s to the first play, so the delay
    // does not round up to whole frames.
    dt = -delayLeft_;  // the part of the frame left after the delay
    delayLeft_ = 0.0f;
  }
  if (!(duration_ > 0.0f)) {
    overshoot_ = std::max(0.0f, dt);
    return Step::Finished;  // its value was written when it was created
  }
  // Done before the check on dt, so the start value is captured even by a step of zero length once
  // the delay is over.
  if (!started_) startup(rng);
  if (!(dt > 0.0f)) return Step::Running;

  elapsed_ += dt;
  if (elapsed_ >= duration_) {
    // One long step may finish several plays: 1.2 s at a duration of 0.5 s is 2 plays with 0.2 s
    // left over.
    const auto plays = static_cast<int64_t>(std::floor(static_cast<double>(elapsed_) / duration_));
    if (loops_ >= 0 && completedLoops_ + plays >= loops_) {
      // elapsed_ counts from the start of the current play, so only the plays still owed are
      // subtracted. With 1 play left of 0.5 s and 0.7 s elapsed, 0.2 s is left.
      overshoot_ = std::max(0.0f, static_cast<float>(static_cast<double>(elapsed_) -
                                                     static_cast<double>(loops_ - completedLoops_) * duration_));
      // Must run before completedLoops_ is set, since applyEnd() works out from the old count how
      // far an incremental tween still has to move.
      applyEnd();
      completedLoops_ = loops_;
      return Step::Finished;
    }
    completedLoops_ += static_cast<int>(plays);
    elapsed_ -= static_cast<float>(static_cast<double>(plays) * duration_);
    // Rounding in the subtraction can end just below zero, which would give a negative progress.
    if (elapsed_ < 0.0f) elapsed_ = 0.0f;
    advancePlays(plays);
  }
  applyPlay(elapsed_ / duration_);
  return Step::Running;
}

void Tween::startup(std::mt19937& rng) {
  started_ = true;
  switch (kind_) {
    case Kind::Move: from_ = glm::vec4(transform_->localPosition(), 0.0f); break;
    case Kind::Scale: from_ = glm::vec4(transform_->localScale(), 0.0f); break;
    case Kind::ScaleAxis: from_ = glm::vec4(transform_->localScale()[component_], 0.0f, 0.0f, 0.0f); break;
    case Kind::RotateTo:
    case Kind::RotateBy: fromRotation_ = transform_->localRotation(); break;
    case Kind::Shake:
      base_ = transform_->localPosition();
      // Starting equal to the rest position keeps the first writeShake() from seeing a move by
      // someone else.
      lastWritten_ = base_;
      shake_.build(rng, duration_, strength_, vibrato_, randomness_, fadeOut_);
      break;
    case Kind::Value: from_ = readAccess(); break;
    case Kind::Angle:
      from_ = readAccess();
      // The target is re-expressed relative to the start to take the short way: from 350 to 10
      // becomes 350 to 370, and the last value written is then 370, not 10.
      to_.x = from_.x + shortestDelta(to_.x - from_.x);
      break;
  }
}

glm::vec4 Tween::lerpValue(float eased) const {
  if (eased == 1.0f) return to_;  // exact end value, whatever the rounding of the difference
  return from_ + (to_ - from_) * eased;
}

void Tween::applyPlay(float p) {
  // Odd plays of a yoyo run the progress from 1 to 0, so the curve itself is retraced and not
  // eased anew.
  const bool backwards = loopType_ == LoopType::Yoyo && (completedLoops_ % 2) == 1;
  const float e = evaluateEase(ease_, backwards ? 1.0f - p : p);
  switch (kind_) {
    case Kind::RotateTo:
      transform_->setLocalRotation(e == 1.0f ? toRotation_ : glm::slerp(fromRotation_, toRotation_, e));
      break;
    case Kind::RotateBy:
      // The angle is scaled rather than slerped between two rotations, so turns beyond 180 or even
      // 360 degrees are carried out in full.
      transform_->setLocalRotation(fromRotation_ * glm::angleAxis(glm::radians(degrees_ * e), axis_));
      break;
    case Kind::Shake: writeShake(shake_.sample(e), snapping_); break;
    default: writeVector(lerpValue(e)); break;
  }
}

void Tween::applyEnd() {
  // Before startup no start value has been captured, so the target is left untouched.
  if (!started_) return;
  int lastPlay = completedLoops_;
  if (loops_ >= 0) {
    lastPlay = loops_ - 1;
    // Brings an incremental tween to its last play: 0 to 1 with 3 loops and none completed moves
    // on by 2, so to_ becomes 3.
    advancePlays(lastPlay - completedLoops_);
  }
  // A yoyo with an even number of loops finishes on a backward play and so rests at its start
  // value.
  const bool backwards = loopType_ == LoopType::Yoyo && (lastPlay % 2) == 1;
  switch (kind_) {
    case Kind::RotateTo: transform_->setLocalRotation(backwards ? fromRotation_ : toRotation_); break;
    case Kind::RotateBy:
      transform_->setLocalRotation(backwards ? fromRotation_
                                             : fromRotation_ * glm::angleAxis(glm::radians(degrees_), axis_));
      break;
    // The rest position, never snapped: a shake ends exactly where it started.
    case Kind::Shake: writeShake(glm::vec3(0.0f), false); break;
    default: writeVector(backwards ? from_ : to_); break;
  }
}

void Tween::advancePlays(int64_t plays) {
  if (loopType_ != LoopType::Incremental || plays <= 0) return;
  const auto n = static_cast<float>(plays);
  switch (kind_) {
    case Kind::RotateTo: {
      // The turn of one play, `plays` times over; the next play turns by it once more.
      const glm::quat step = glm::inverse(fromRotation_) * toRotation_;
      const float angle = glm::angle(step);
      // A turn of practically zero has no usable axis, and repeating it would change nothing.
      if (angle > 1e-6f) {
        fromRotation_ = glm::normalize(fromRotation_ * glm::angleAxis(angle * n, glm::axis(step)));
        toRotation_ = glm::normalize(fromRotation_ * step);
      }
      break;
    }
    case Kind::RotateBy:
      // Only the start has to move, because this kind derives its end from degrees_ and does not
      // use toRotation_.
      fromRotation_ = glm::normalize(fromRotation_ * glm::angleAxis(glm::radians(degrees_ * n), axis_));
      break;
    case Kind::Shake: break;
    default: {
      // Taken before either end is changed; both must shift by the same amount for the next play
      // to cover the same distance.
      const glm::vec4 change = (to_ - from_) * n;
      from_ += change;
      to_ += change;
      break;
    }
  }
}

void Tween::writeVector(const glm::vec4& raw) {
  // Only the written value is rounded. from_ and to_ keep their fractions, so rounding does not
  // build up over the steps.
  const glm::vec4 v = snapping_ ? glm::round(raw) : raw;
  switch (kind_) {
    case Kind::Move: transform_->setLocalPosition(glm::vec3(v)); break;
    case Kind::Scale: transform_->setLocalScale(glm::vec3(v)); break;
    case Kind::ScaleAxis: {
      // The other two axes are read afresh at each write, so something else may animate them at
      // the same time.
      glm::vec3 s = transform_->localScale();
      s[component_] = v.x;
      transform_->setLocalScale(s);
      break;
    }
    case Kind::Value:
    case Kind::Angle: writeAccess(v); break;
    default: assert(false && "not a vector tween"); break;
  }
}

glm::vec4 Tween::readAccess() const {
  // The case numbers are the positions in the Access variant, where 0 is the empty state;
  // reordering its alternatives means changing writeAccess() too.
  switch (access_.index()) {
    case 1: return glm::vec4(std::get<FloatAccess>(access_).get(), 0.0f, 0.0f, 0.0f);
    case 2: return glm::vec4(std::get<Vec2Access>(access_).get(), 0.0f, 0.0f);
    case 3: return glm::vec4(std::get<Vec3Access>(access_).get(), 0.0f);
    case 4: return std::get<Vec4Access>(access_).get();
    default: return glm::vec4(0.0f);
  }
}

void Tween::writeAccess(const glm::vec4& v) {
  switch (access_.index()) {
    case 1: std::get<FloatAccess>(access_).set(v.x); break;
    case 2: std::get<Vec2Access>(access_).set(glm::vec2(v)); break;
    case 3: std::get<Vec3Access>(access_).set(glm::vec3(v)); break;
    case 4: std::get<Vec4Access>(access_).set(v); break;
    default: break;
  }
}

void Tween::writeShake(const glm::vec3& offset, bool snap) {
  // Someone else moved the object since our last write (another shake, a move tween, game code):
  // carry that move into the rest position, so shakes add up and all of them settle correctly.
  const glm::vec3 current = transform_->localPosition();
  // If this shake last wrote x = 2 and finds x = 5, its rest position moves by 3.
  if (current != lastWritten_) base_ += current - lastWritten_;
  glm::vec3 p = base_ + offset;
  // The final position is rounded, not the offset, so a fractional rest position still gives whole
  // numbers.
  if (snap) p = glm::round(p);
  transform_->setLocalPosition(p);
  // Stores the value after rounding; otherwise the next call would take the rounding for a move by
  // someone else.
  lastWritten_ = p;
}

}  // namespace engine
