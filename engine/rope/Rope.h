#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/rope/RopeSimulation.h"

namespace engine {

class ComponentRegistry;

class RopeAttachment;
class RopeSolver;

/// A rope: a chain of particles built from its settings when it wakes, with its elements in order
/// (element 0 first, joining particles 0 and 1). The RopeAttachment components on its object tie
/// it to targets, in their order; the nearest RopeSolver above it simulates it.
class Rope : public Component {
 public:
  friend void registerRopeComponents(ComponentRegistry& registry);
  /// What the rope is built from. Points are in the rope object's local space.
  struct Settings {
    int particleCount = 30;
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f, -2.9f, 0.0f};
    /// kg per particle.
    float particleMass = 0.01f;
    /// m.
    float radius = 0.04f;
    /// m/N per element; 0 is inextensible.
    float compliance = 0.0f;
  };

  Rope();
  ~Rope() override;

  const Settings& settings() const { return settings_; }
  /// Takes effect at the next build() (the first one runs when the rope wakes).
  void setSettings(const Settings& settings) { settings_ = settings; }
  /// Sets `end` to `length` metres from `start` along `direction`.
  void setLengthAndDirection(float length, const glm::vec3& direction);

  /// (Re)builds the particles and elements from the settings, in world space from the object's
  /// placement now; tears and ties are lost. False, with an error line naming the object and the
  /// setting, when the settings cannot make a rope (the rope then has no particles).
  bool build();
  bool built() const { return simulation_ != nullptr; }

  size_t particleCount() const;
  size_t elementCount() const;
  /// World space.
  glm::vec3 particlePosition(size_t index) const;

  /// Lays the rope out at rest between where its attachments' targets are now: each attachment's
  /// particles at its target (a dynamic one at its body's centre), the particles between two held
  /// ones on the straight line from the first toward the next, never farther apart than their
  /// rest length (so a rope shorter than the way stops short of the next target, and the next
  /// attachment holds it there), the free ends hanging straight down; every velocity zero.
  /// Attachments that kept their target keep where they hold on it. Every attachment binds again
  /// at the next step where its particles now lie, so a rope whose attachments were just
  /// retargeted starts calm on its new targets. Tears stay. For a reset of the scene (a new
  /// attempt at a level). False, with an error line, when the rope was not built.
  bool resetToRest();

  /// Tears one element; it takes effect at rebuildConstraints(). See RopeSimulation::tear.
  bool tear(int elementIndex);
  /// Recreates the constraints from the elements that are not torn (one explicit call).
  void rebuildConstraints();

  /// The RopeAttachment components on this object, in their order.
  std::vector<RopeAttachment*> attachments() const;
  /// The solver simulating the rope in the last step, or null.
  RopeSolver* solver() const;

  RopeSimulation* simulation() { return simulation_.get(); }
  const RopeSimulation* simulation() const { return simulation_.get(); }

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class RopeSystem;

  /// Before each fixed step: joins the nearest enabled solver above and updates the ties.
  void prepareStep();
  RopeSolver* nearestSolver() const;

  Settings settings_;
  std::unique_ptr<RopeSimulation> simulation_;
  RopeSolver* solver_ = nullptr;  ///< valid while simulation_ is in its world
  bool warnedNoSolver_ = false;
  std::vector<RopeAttachment*> scratch_;  ///< attachments gathered each step, kept to avoid allocating
  /// The nearest solver and the attachments as the step found them at the world's hierarchy
  /// version stepVersion_ (0: not yet); both change only with the hierarchy.
  RopeSolver* stepSolver_ = nullptr;
  std::vector<RopeAttachment*> stepAttachments_;
  std::uint64_t stepVersion_ = 0;
  std::vector<std::pair<int, glm::vec3>> places_;  ///< resetToRest's scratch
};

}  // namespace engine
