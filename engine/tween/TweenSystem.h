#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenTypes.h"

namespace engine {

class Transform;

/// Runs every tween of the world: advanced once per frame in frameStep (order 300, after the
/// routines) by the frame's game time, or by its unscaled time for tweens that ask. At time
/// scale 0 game-time tweens stand still.
///
/// Tweens are keyed by a target object (a transform's GameObject, or any engine object such as
/// an interface component): kill(target) and isTweening(target) act on all of them. A tween whose
/// target has been destroyed ends at its next step without a call.
///
/// Duration 0: the final value is written inside the creating call, so the change is visible at
/// once; onComplete runs at the next step (it is attached after the call returns), or within the
/// same step when a completion created it there.
///
/// A tween created by a completion while the system steps starts at the moment the finished tween
/// ended: it advances, in the same step, by the part of the step's time left over (so a chain of
/// tweens keeps its timing, whatever the frame length). A chain of tweens that take no time is cut
/// after kChainLimit links per step; the rest go on at the next step.
/// Tweens live in a pool: once it has grown to the peak count, stepping and recreating tweens
/// allocate nothing beyond the callables passed in. Main thread only.
class TweenSystem final : public System {
 public:
  /// `seed` drives the random offsets of shakes.
  explicit TweenSystem(uint32_t seed = 0x5eedu);
  ~TweenSystem() override;

  /// Completions that may start a tween with the time left over in one step.
  static constexpr int kChainLimit = 64;

  int order() const override { return 300; }
  void frameStep(World& world) override;

  /// Advances every tween by `dt` seconds of game time (or `unscaledDt` for unscaled tweens);
  /// frameStep calls it with the world's clock. Not from inside a completion.
  void step(float dt, float unscaledDt);

  /// Local position to `to`.
  Tween& localMove(Transform& transform, const glm::vec3& to, float duration);
  /// Local scale to `to`.
  Tween& localScale(Transform& transform, const glm::vec3& to, float duration);
  /// Local scale to `to` on every axis.
  Tween& localScale(Transform& transform, float to, float duration);
  /// One component of the local scale to `to`; the others are left to whoever else sets them.
  Tween& localScaleAxis(Transform& transform, Axis axis, float to, float duration);
  /// Local rotation to `to`, the shortest way.
  Tween& localRotate(Transform& transform, const glm::quat& to, float duration);
  /// Local rotation to Euler angles in degrees (as Transform::setLocalEulerAngles), the shortest way.
  Tween& localRotateEuler(Transform& transform, const glm::vec3& degrees, float duration);
  /// Adds `degrees` about `localAxis` to the local rotation, all the way round (360 is one full
  /// turn, not none). With LoopType::Incremental and endless loops this spins without end.
  Tween& localRotateBy(Transform& transform, const glm::vec3& localAxis, float degrees, float duration);
  /// Shakes the local position around where it is when the shake starts: `vibrato` changes of
  /// direction per second, each up to `strength` away and turned from the previous reversal by
  /// up to `randomness` degrees; with `fadeOut` the reach falls to 0 towards the end. Ends exactly
  /// at the start position (also when other code or another shake moves the object meanwhile:
  /// their moves are kept). Linear ease unless set otherwise; an Incremental loop plays like Restart.
  Tween& shakePosition(Transform& transform, float duration, float strength, int vibrato = 10,
                       float randomness = 90.0f, bool snapping = false, bool fadeOut = true);

  /// Any float through a getter and a setter, keyed by `target` (which must outlive neither:
  /// the tween stops calling them once `target` is destroyed).
  Tween& tweenFloat(const Object& target, std::function<float()> get, std::function<void(float)> set, float to,
                    float duration);
  Tween& tweenVec2(const Object& target, std::function<glm::vec2()> get, std::function<void(const glm::vec2&)> set,
                   const glm::vec2& to, float duration);
  Tween& tweenVec3(const Object& target, std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set,
                   const glm::vec3& to, float duration);
  Tween& tweenVec4(const Object& target, std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set,
                   const glm::vec4& to, float duration);
  /// An angle in degrees through a getter and a setter, to `toDegrees` the shortest way round
  /// (from 350 to 10 it turns +20, not -340).
  Tween& tweenAngle(const Object& target, std::function<float()> get, std::function<void(float)> set,
                    float toDegrees, float duration);

  /// Ends every tween of `target`. Without `complete` they stop where they are and no completion
  /// runs; with it each takes its final value and its onComplete runs. Returns how many ended.
  size_t kill(const Object& target, bool complete = false);
  /// Ends one tween (see kill(target)); false if it had already ended.
  bool kill(TweenId id, bool complete = false);
  /// Ends every tween.
  size_t killAll(bool complete = false);

  /// Whether `target` has a tween that has not ended (delayed ones included).
  bool isTweening(const Object& target) const;
  /// Whether the tween named by `id` has not ended.
  bool isRunning(TweenId id) const;
  /// The tween named by `id`, or nullptr once it has ended.
  Tween* find(TweenId id);
  const Tween* find(TweenId id) const;
  /// Tweens that have not ended.
  size_t count() const { return liveCount_; }
  /// Slots in the pool (live or free); grows to the peak count and stays there.
  size_t poolSize() const { return slots_.size(); }

  /// Ease of tweens created from now on (shakes excepted). OutQuad unless changed.
  void setDefaultEase(Ease ease) { defaultEase_ = ease; }
  Ease defaultEase() const { return defaultEase_; }

 private:
  Tween& acquire(const Object& target, Tween::Kind kind, float duration, const char* what);
  Tween& transformTween(Transform& transform, Tween::Kind kind, float duration, const char* what);
  Tween& valueTween(const Object& target, Tween::Kind kind, Tween::Access access, const glm::vec4& to,
                    float duration, const char* what);
  /// Duration-0 tweens take their final value inside the creating call.
  Tween& finishCreation(Tween& t);
  /// Ends a live tween; with `complete` (and its target alive) writes its final value and runs
  /// its onComplete.
  void end(Tween& t, bool complete);
  /// Marks a tween ended (its value already written), then runs its onComplete if asked.
  void retire(Tween& t, bool runCompletion);
  void releaseEnded();

  std::vector<std::unique_ptr<Tween>> slots_;  ///< slot i holds the tween with id.slot i + 1
  std::vector<uint32_t> free_;                 ///< indices of free slots
  std::vector<Tween*> active_;                 ///< live and ended-but-unreleased tweens, creation order
  std::mt19937 rng_;
  size_t liveCount_ = 0;
  Ease defaultEase_ = Ease::OutQuad;
  bool stepping_ = false;
  /// While a completion runs inside a step: what the tweens it creates inherit (see Tween::carry_).
  float carry_ = 0.0f;
  int chain_ = 0;
};

}  // namespace engine
