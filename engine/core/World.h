#pragma once

#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/ScratchStack.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"

namespace engine {

/// The scene and its frame loop. One thread; every hook runs inside runFrame or inside a call
/// that the caller makes between frames (creation, destruction, quit, pause).
///
/// A frame, in order:
///   1. systems' beginFrame (platform events, input);
///   2. fixed steps while the accumulator holds one: behaviours' fixedUpdate, then systems'
///      fixedStep (rope solver, physics step with its reports);
///   3. start of behaviours created on an earlier frame, then update;
///   4. routines, then systems' frameStep (tweens);
///   5. lateUpdate, then systems' lateFrame;
///   6. the destruction queue, then systems' render.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// Creates an object under `parent` (nullptr: a root of the scene), at the parent's origin.
  GameObject& createObject(std::string name = "GameObject", GameObject* parent = nullptr);
  /// Creates an object outside the tree: its components do not wake until attach(). Used to build
  /// copies of templates so that every field is set before the first awake.
  GameObject& createDetached(std::string name);
  /// Puts a detached object into the tree (its placement read relative to `parent`) and runs
  /// awake/onEnable over its subtree in pre-order.
  void attach(GameObject& object, GameObject* parent);

  /// Destroys at the end of the frame (children with it): onDisable, then onDestroy.
  void destroy(GameObject& object);
  void destroy(Component& component);
  /// Destroys now. Not from inside a hook of the object being destroyed.
  void destroyImmediate(GameObject& object);
  void dontDestroyOnLoad(GameObject& object);
  /// Destroys every root that is not persistent (the scene), immediately.
  void clearScene();

  /// Roots of the active scene (objects not marked persistent), in order.
  std::vector<GameObject*> rootObjects() const;
  /// Every root, persistent ones included.
  const std::vector<GameObject*>& allRoots() const { return roots_; }
  size_t objectCount() const { return objects_.size(); }

  /// Runs one frame of `realDt` seconds of real time (see the class comment).
  void runFrame(double realDt);
  /// Sends the quit notification to every live component, then destroys every object.
  void shutdown();
  bool isQuitting() const { return quitting_; }
  /// Sends onApplicationPause(paused) to every live component of an active object.
  void setApplicationPaused(bool paused);

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  /// Drops the part of a fixed step that earlier frames left over: the next fixed step comes one
  /// whole fixed step of game time from now. Where the game starts something over (an attempt)
  /// that must meet the same fixed steps at the same frames whatever ran before.
  void restartFixedSteps() { accumulator_ = 0.0; }
  RoutineScheduler& routines() { return routines_; }
  std::mt19937& random() { return random_; }

  template <class T, class... A>
  T& addSystem(A&&... args) {
    return adoptSystem(std::make_unique<T>(std::forward<A>(args)...));
  }
  /// Adds a system made elsewhere (say on a helper thread while the window opens); it takes its
  /// place by order() as if it had been added with addSystem.
  template <class T>
  T& adoptSystem(std::unique_ptr<T> s) {
    T& ref = *s;
    insertSystem(std::move(s));
    return ref;
  }
  /// The first system that is a T, or nullptr. Looked up once per type (per-frame callers find
  /// it in a short list by the address of its type, without a cast).
  template <class T>
  T* system() const {
    const std::type_info* key = &typeid(T);
    for (const auto& [k, s] : systemCache_) {
      if (k == key) return static_cast<T*>(s);
    }
    T* found = nullptr;
    for (const auto& s : systems_) {
      if (auto* t = dynamic_cast<T*>(s.get())) {
        found = t;
        break;
      }
    }
    systemCache_.emplace_back(key, found);
    return found;
  }

  /// Process-wide services that components reach through their world (the persistent store, the
  /// resource folder, the keyboard, ...). The world does not own them; tests provide their own.
  template <class T>
  void provide(T* service) {
    for (auto& [type, s] : services_) {
      if (*type == typeid(T)) {
        s = service;
        return;
      }
    }
    services_.emplace_back(&typeid(T), service);
  }
  template <class T>
  T* service() const {
    // By the address of the type first: cheap enough for every frame.
    for (const auto& [type, s] : services_) {
      if (type == &typeid(T)) return static_cast<T*>(s);
    }
    for (const auto& [type, s] : services_) {
      if (*type == typeid(T)) return static_cast<T*>(s);
    }
    return nullptr;
  }

  /// Changes whenever what an interface walk would find may have changed: an object created,
  /// attached, destroyed, moved in the tree or (de)activated, a component added, destroyed,
  /// enabled or disabled. Walkers keep what they found until it changes.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  void hierarchyChanged() { ++hierarchyVersion_; }
  /// Different for every world made in the process: with hierarchyVersion(), what a walk found
  /// can be remembered without mistaking a later world (at the same address) for this one.
  uint64_t serial() const { return serial_; }

  /// Every component of a given type on live objects, active in the hierarchy (or not).
  template <class T>
  std::vector<T*> findAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (GameObject* r : roots_) r->collectInChildren(out, includeInactive);
    return out;
  }

 private:
  friend class GameObject;
  friend class Component;

  void insertSystem(std::unique_ptr<System> s);
  void activateObject(GameObject& object);
  void activateAll(const std::vector<GameObject*>& objects);
  void deactivateObjects(const std::vector<GameObject*>& objects);
  void wake(Component& c);
  void notifyEnable(Component& c);
  void notifyDisable(Component& c);
  /// onDisable (if it was enabled) and, for a behaviour, its routines stopped.
  void quiet(Component& c);
  void componentAttached(Component& c);
  void collectComponents(std::vector<std::pair<Component*, ObjectHandle>>& out, bool activeOnly) const;
  void flushDestroyQueue();
  void destroyNow(GameObject& object);
  void destroyComponentNow(Component& c);
  void removeRoot(GameObject& object);
  void runStarts();
  void forgetBehaviour(Behaviour& b);
  void compactBehaviours();
  /// Calls one per-frame step (update, fixedUpdate or lateUpdate) on the started, enabled
  /// behaviours that have it, in wake order; `list` is the step's list in stepLists_.
  void runStep(size_t list, void (Behaviour::*step)());
  /// The flag a behaviour sets when it leaves the step of stepLists_[list] as it is.
  static std::uint8_t unusedStepBit(size_t list);
  void refreshStepLists();

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Behaviour*> behaviours_;  ///< woken behaviours in wake order; nullptr = removed
  std::vector<Behaviour*> pendingStart_;
  /// behaviours_ without those found to leave a step as it is, one list per step (update,
  /// fixedUpdate, lateUpdate), made again when behaviours come or go or one is found so.
  struct StepEntry {
    Behaviour* behaviour;
    ObjectHandle handle;
  };
  std::vector<StepEntry> stepLists_[3];
  bool stepListsDirty_ = true;
  std::vector<std::pair<GameObject*, ObjectHandle>> destroyQueue_;
  std::vector<std::pair<Component*, ObjectHandle>> componentDestroyQueue_;
  /// The queues' other halves: a flush works on these while hooks queue more.
  std::vector<std::pair<GameObject*, ObjectHandle>> flushingObjects_;
  std::vector<std::pair<Component*, ObjectHandle>> flushingComponents_;
  ScratchStack<GameObject*> objectLists_;
  ScratchStack<ObjectHandle> handleLists_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<std::pair<const std::type_info*, void*>> services_;
  mutable std::vector<std::pair<const std::type_info*, void*>> systemCache_;
  uint64_t hierarchyVersion_ = 1;
  uint64_t serial_;
  Time time_;
  RoutineScheduler routines_;
  std::mt19937 random_;
  double accumulator_ = 0.0;
  bool quitting_ = false;
  bool shutDown_ = false;
  bool behavioursDirty_ = false;
  int iterating_ = 0;
};

}  // namespace engine
