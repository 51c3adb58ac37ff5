#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct Collision;
class Collider;
class Behaviour;

/// Something attached to a game object. The world calls the lifecycle hooks:
/// awake once, when the object is first active in the hierarchy (in hierarchy pre-order,
/// components in their order); onEnable / onDisable as the component becomes active and enabled
/// or stops being so; onDestroy when it is destroyed (after onDisable).
class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  /// Enables or disables the component; notifies onEnable/onDisable when that changes whether it
  /// is active and enabled.
  void setEnabled(bool enabled);
  /// Enabled, on an object that is active in the hierarchy, and awake.
  bool isActiveAndEnabled() const;
  bool awoken() const { return awoken_; }
  /// True once destroy() has been called on it or its object.
  bool destroyQueued() const;

  /// This component as a behaviour, or nullptr: a type tag, so per-frame code needs no cast.
  Behaviour* asBehaviour();

  /// Short type name for logs and the component registry (set by the factory; default "Component").
  const std::string& typeName() const { return typeName_; }
  void setTypeName(std::string n) { typeName_ = std::move(n); }

 protected:
  Component() = default;

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  /// The application is about to quit; sent to every live component before the world is torn down.
  virtual void onApplicationQuit() {}
  virtual void onApplicationPause(bool paused) {}

 private:
  friend class GameObject;
  friend class World;
  friend class Behaviour;

  GameObject* owner_ = nullptr;
  std::string typeName_ = "Component";
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableNotified_ = false;  ///< onEnable ran and onDisable has not run since
  bool destroyQueued_ = false;
  bool isBehaviour_ = false;
};

/// A component with per-frame steps, routines and physics reports.
class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool started() const { return started_; }

  /// Starts a routine owned by this behaviour; it runs up to its first wait inside this call.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  /// Runs `action` once after `delay` seconds (game time, or real time when `unscaled`), at the
  /// earliest on the next frame; never if this behaviour's object is destroyed or deactivated first.
  RoutineId invokeAfter(float delay, std::function<void()> action, bool unscaled = false);

 protected:
  Behaviour() { isBehaviour_ = true; }

  virtual void start() {}
  // Left as they are, these tell the world that this kind of behaviour has no such step, and the
  // world stops calling it (an override must not call them).
  virtual void update() { unusedSteps_ |= kNoUpdate; }
  virtual void fixedUpdate() { unusedSteps_ |= kNoFixedUpdate; }
  virtual void lateUpdate() { unusedSteps_ |= kNoLateUpdate; }

  // Physics reports (delivered after the physics step, on the main thread).
  virtual void onCollisionEnter(const Collision& collision) {}
  virtual void onCollisionStay(const Collision& collision) {}
  virtual void onCollisionExit(const Collision& collision) {}
  virtual void onTriggerEnter(Collider& other) {}
  virtual void onTriggerExit(Collider& other) {}

 private:
  friend class World;
  friend class PhysicsReportDispatch;  // the physics bridge delivers the reports above

  static Routine invokeRoutine(float delay, std::function<void()> action, bool unscaled);

  uint64_t createdFrame_ = 0;
  size_t listIndex_ = 0;     ///< index in the world's behaviour list while inBehaviourList_
  size_t pendingIndex_ = 0;  ///< index in the world's pending-start list while pendingStart_
  static constexpr std::uint8_t kNoUpdate = 1;
  static constexpr std::uint8_t kNoFixedUpdate = 2;
  static constexpr std::uint8_t kNoLateUpdate = 4;
  std::uint8_t unusedSteps_ = 0;  ///< the steps found not overridden (kNo...)
  bool started_ = false;
  bool inBehaviourList_ = false;
  bool pendingStart_ = false;
};

}  // namespace engine

namespace engine {

/// Delivers physics reports to a behaviour's protected hooks (used by the physics bridge).
class PhysicsReportDispatch {
 public:
  static void collisionEnter(Behaviour& b, const Collision& c) { b.onCollisionEnter(c); }
  static void collisionStay(Behaviour& b, const Collision& c) { b.onCollisionStay(c); }
  static void collisionExit(Behaviour& b, const Collision& c) { b.onCollisionExit(c); }
  static void triggerEnter(Behaviour& b, Collider& other) { b.onTriggerEnter(other); }
  static void triggerExit(Behaviour& b, Collider& other) { b.onTriggerExit(other); }
};

}  // namespace engine
