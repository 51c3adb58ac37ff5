#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

class ComponentRegistry;

class Rope;
class RopeBodyLink;
class RopeSimulation;
class RopeTie;

enum class RopeAttachmentType : uint8_t {
  /// The particles follow the target's placement; the target feels nothing.
  Static,
  /// The particles ride on the target's rigid body, which the rope holds and which pulls the rope.
  Dynamic,
};

/// Ties a group of particles of the rope on the same object to a target object. The target can
/// change at run time: the particles keep where they are relative to the new target, from the
/// next fixed step on.
class RopeAttachment : public Component {
 public:
  friend void registerRopeComponents(ComponentRegistry& registry);
  GameObject* target() const { return target_.get(); }
  /// Null lets the particles go.
  void setTarget(GameObject* target);

  RopeAttachmentType type() const { return type_; }
  void setType(RopeAttachmentType type);

  /// Particle indices; a negative one counts from the end (-1 is the last particle).
  const std::vector<int>& particles() const { return particles_; }
  void setParticles(std::vector<int> particles);

  /// The body a dynamic attachment held in the last step (null for a static one, or when the
  /// target has no body and is followed as a static target instead).
  RopeBodyLink* body() const { return body_; }

 protected:
  void onDisable() override;

 private:
  friend class Rope;

  /// Before each fixed step, on the rope's simulation.
  void sync(RopeSimulation& simulation);
  void release();
  /// The rope is rebuilding its simulation: the tie goes with the old one.
  void forgetTie();
  /// Where its particles lie for the rope to hang at rest from its target now, appended as
  /// (particle, world point); nothing when it holds nothing.
  void restPlaces(const RopeSimulation& simulation, std::vector<std::pair<int, glm::vec3>>& out);
  /// Bind again at the next step, where the particles then are.
  void rebindNextStep() { rebind_ = true; }

  Ref<GameObject> target_;
  RopeAttachmentType type_ = RopeAttachmentType::Static;
  std::vector<int> particles_{0};
  std::vector<int> group_;  ///< the particles resolved for a new tie (kept for its room)

  RopeTie* tie_ = nullptr;
  const RopeSimulation* tieOwner_ = nullptr;  ///< the simulation tie_ belongs to
  const RopeSimulation* failedOn_ = nullptr;  ///< its particles were refused there: said once
  Ref<GameObject> bound_;                     ///< the target the tie was last bound for
  RopeBodyLink* body_ = nullptr;
  bool rebind_ = true;
  bool warnedNoBody_ = false;
};

}  // namespace engine
