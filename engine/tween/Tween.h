#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <variant>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/ShakePath.h"
#include "engine/tween/TweenTypes.h"

namespace engine {

class Transform;

/// One running animation of a value of a target, owned and pooled by TweenSystem.
///
/// A reference to a Tween is valid from its creation until it completes or is killed; after that
/// the pool reuses it. Keep `id()` to refer to a tween later. The settings are meant to be chained
/// right after creation; they also take effect on a tween that has already started.
///
/// The start value is read when the tween first advances (after its delay), so a value written
/// between creation and the first step is where the tween starts from.
class Tween {
 public:
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  /// Curve of the progress; the system's default (OutQuad) unless set. Shakes default to Linear.
  Tween& setEase(Ease ease);
  /// Number of plays (-1 or any negative: without end; 0 counts as 1) and how a play follows the
  /// previous one. onComplete runs after the last play only.
  Tween& setLoops(int loops, LoopType type = LoopType::Restart);
  /// Seconds (in the tween's own clock) before it starts; the start value is read when they end.
  /// No effect once the tween has started, nor on a tween of duration 0 (its value is written at
  /// creation).
  Tween& setDelay(float seconds);
  /// Advance in unscaled (real) frame time instead of game time, so it runs at time scale 0.
  Tween& setUnscaled(bool unscaled = true);
  /// Round every written component to a whole number (positions, scales, values; not rotations).
  Tween& setSnapping(bool snapping = true);
  /// Called once, after the final value has been written. It may start or kill tweens, also on
  /// this target. Not called when the tween is killed without completion or its target is gone.
  Tween& onComplete(std::function<void()> callback);

  TweenId id() const { return id_; }
  /// Handle of the object this tween is keyed by (kill / isTweening).
  ObjectHandle target() const { return target_; }
  float duration() const { return duration_; }
  float delay() const { return delay_; }
  Ease ease() const { return ease_; }
  int loops() const { return loops_; }
  LoopType loopType() const { return loopType_; }
  bool unscaled() const { return unscaled_; }
  bool snapping() const { return snapping_; }
  /// Plays finished so far (the one in progress not counted).
  int completedLoops() const { return completedLoops_; }
  /// False once it has completed or been killed.
  bool alive() const { return alive_; }

 private:
  friend class TweenSystem;

  enum class Kind : uint8_t { Move, Scale, ScaleAxis, RotateTo, RotateBy, Shake, Value, Angle };

  // The caller's getter and setter, kept as given: no wrapper, so no allocation beyond theirs.
  struct FloatAccess {
    std::function<float()> get;
    std::function<void(float)> set;
  };
  struct Vec2Access {
    std::function<glm::vec2()> get;
    std::function<void(const glm::vec2&)> set;
  };
  struct Vec3Access {
    std::function<glm::vec3()> get;
    std::function<void(const glm::vec3&)> set;
  };
  struct Vec4Access {
    std::function<glm::vec4()> get;
    std::function<void(const glm::vec4&)> set;
  };
  using Access = std::variant<std::monostate, FloatAccess, Vec2Access, Vec3Access, Vec4Access>;
  enum class Step : uint8_t { Running, Finished, TargetGone };

  Tween() = default;

  /// Back to the state of a free slot: callbacks released, settings at their defaults.
  void clear();
  Step advance(float dt, std::mt19937& rng);
  void startup(std::mt19937& rng);
  /// Writes the value at linear progress `p` of the play in progress (yoyo applied here).
  void applyPlay(float p);
  /// Writes the final value: the end of the last play, or of the current one when endless.
  void applyEnd();
  /// Moves the start of an incremental tween on by `plays` whole plays.
  void advancePlays(int64_t plays);
  void writeVector(const glm::vec4& v);
  glm::vec4 readAccess() const;
  void writeAccess(const glm::vec4& v);
  void writeShake(const glm::vec3& offset, bool snap);
  glm::vec4 lerpValue(float eased) const;

  // Identity and target.
  TweenId id_;
  ObjectHandle target_;
  Kind kind_ = Kind::Move;
  Transform* transform_ = nullptr;              ///< for the transform kinds; valid while target_ lives
  Access access_;                    ///< for Value / Angle
  std::function<void()> onComplete_;

  // Settings.
  float duration_ = 0.0f;
  float delay_ = 0.0f;
  Ease ease_ = Ease::OutQuad;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  bool unscaled_ = false;
  bool snapping_ = false;

  // Progress.
  bool alive_ = false;
  bool started_ = false;
  float delayLeft_ = 0.0f;
  float elapsed_ = 0.0f;  ///< seconds into the play in progress
  int completedLoops_ = 0;
  /// Of the time it was last advanced by, the seconds left over after it finished.
  float overshoot_ = 0.0f;
  /// Created by a completion inside a step: the share of that step's time still to run (0: none,
  /// it first moves at the next step), and how many completions led to it in that step.
  float carry_ = 0.0f;
  int chain_ = 0;

  // Values. Vector kinds use from_/to_ (unused components zero); rotations use the quaternions.
  glm::vec4 from_{0.0f};
  glm::vec4 to_{0.0f};
  glm::quat fromRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat toRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 axis_{0.0f, 0.0f, 1.0f};  ///< RotateBy: unit axis in local space
  float degrees_ = 0.0f;              ///< RotateBy
  int component_ = 0;                 ///< ScaleAxis

  // Shake.
  ShakePath shake_;
  float strength_ = 0.0f;
  int vibrato_ = 10;
  float randomness_ = 90.0f;
  bool fadeOut_ = true;
  glm::vec3 base_{0.0f};         ///< the rest position the offsets are added to
  glm::vec3 lastWritten_{0.0f};  ///< what this shake last wrote, to notice other writers
};

}  // namespace engine
