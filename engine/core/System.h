#pragma once

namespace engine {

class World;

/// A world-wide module stepped by the frame (physics, rope solver, tweens, input, rendering).
/// Hooks run in ascending `order()` within each phase; see World::runFrame.
class System {
 public:
  virtual ~System() = default;
  virtual int order() const { return 0; }
  /// Phase 1: platform events and input.
  virtual void beginFrame(World& world) {}
  /// Phase 2, once per fixed step after the behaviours' fixedUpdate.
  virtual void fixedStep(World& world, float dt) {}
  /// Phase 4, after the routines.
  virtual void frameStep(World& world) {}
  /// Phase 5, after lateUpdate.
  virtual void lateFrame(World& world) {}
  /// Phase 6, after the destruction queue.
  virtual void render(World& world) {}
};

}  // namespace engine
