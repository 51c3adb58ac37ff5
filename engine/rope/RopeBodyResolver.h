#pragma once

namespace engine {

class GameObject;
class RopeBodyLink;

/// Finds the rigid body a dynamic rope attachment ties to on its target object. The physics bridge
/// may provide one to the world (world.provide<RopeBodyResolver>(...)); without it, the first
/// component of the target or of its parents that is itself a RopeBodyLink is used.
class RopeBodyResolver {
 public:
  virtual ~RopeBodyResolver() = default;
  /// Null when the target has no body to tie to.
  virtual RopeBodyLink* bodyFor(GameObject& target) = 0;
};

}  // namespace engine
