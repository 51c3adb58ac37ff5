#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/rope/RopeDesc.h"
#include "engine/rope/RopeElement.h"
#include "engine/rope/RopeParticle.h"
#include "engine/rope/RopeTie.h"

namespace engine {

class RopeWorld;

/// One rope: particles, an ordered list of elements (element 0 first), the constraints built from
/// them, and ties in a fixed order. A RopeWorld steps it.
class RopeSimulation {
 public:
  /// Null, with one error line naming the rope and the problem, when `desc` cannot be simulated.
  static std::unique_ptr<RopeSimulation> create(const RopeDesc& desc);
  /// Leaves its world, if any.
  ~RopeSimulation();
  RopeSimulation(const RopeSimulation&) = delete;
  RopeSimulation& operator=(const RopeSimulation&) = delete;

  const std::string& name() const { return name_; }
  RopeWorld* world() const { return world_; }

  size_t particleCount() const { return particles_.size(); }
  std::span<const RopeParticle> particles() const { return particles_; }
  /// For placing the rope or giving it a velocity between steps.
  RopeParticle& particle(size_t index);

  size_t elementCount() const { return elements_.size(); }
  std::span<const RopeElement> elements() const { return elements_; }
  /// Sum of the rest lengths of the elements that are not torn.
  float restLength() const;

  /// Marks the element torn. It keeps constraining until rebuildConstraints(), which the caller
  /// makes right after (one explicit call, as after a change of ties). False, with an error
  /// line for an index out of range, or quietly when it is already torn.
  bool tear(int elementIndex);
  /// Recreates the active constraints from the elements that are not torn, in element order.
  void rebuildConstraints();
  /// Distance constraints currently active.
  size_t constraintCount() const { return constraints_.size(); }

  /// Puts the rope at rest: each particle named in `places` (index, world point; a later entry for
  /// the same particle wins) where it is given; the particles between two named ones on the line
  /// from the first toward the second at their rest spacing, or closer where the second is nearer
  /// than the rope between them is long (a farther second particle is not reached: it stops where
  /// the rope ends); those before the first and after the last hanging from them along `down`.
  /// Every velocity is zero. With nothing named the particles stay and only stop. Tears stay.
  void layOutAtRest(std::span<const std::pair<int, glm::vec3>> places, const glm::vec3& down);

  /// Adds a tie over these particles, after the existing ones (it lives as long as the rope).
  /// Null, with an error line, when the group is empty or names a particle that does not exist.
  /// Where groups overlap, the later tie holds the shared particles.
  RopeTie* addTie(std::span<const int> particleIndices);
  /// Makes room for `count` ties of up to `particlesEach` particles, so adding them later
  /// allocates nothing.
  void reserveTies(size_t count, size_t particlesEach);
  size_t tieCount() const { return ties_.size(); }
  RopeTie& tie(size_t index);
  const RopeTie& tie(size_t index) const;

 private:
  friend class RopeWorld;

  struct Constraint {
    int element;
    int a;
    int b;
    float restLength;
    float compliance;
  };

  /// A particle's longest allowed distance from a fixed particle: the rope's rest length between.
  struct Tether {
    int particle;
    int anchor;
    float length;
    float lengthSquared;
  };

  /// What a step knows of one constraint before its substeps: its ends, what moves them, and the
  /// limits it is checked against, taken once instead of in every pass.
  struct RowPlan {
    int a = 0;
    int b = 1;
    int nodeA = -1;
    int nodeB = -1;
    float restLength = 0.0f;
    /// Below this squared length the constraint is slack and sits out.
    float slackestSquared = 0.0f;
    /// Above this squared length it is stretched beyond kTolerance.
    float longestSquared = 0.0f;
    /// compliance / h².
    float alpha = 0.0f;
    /// Both ends are free particles (the rows that need no body's inertia).
    bool freeEnds = false;
    /// Shares its first particle with the constraint before it.
    bool joinsPrevious = false;
  };

  explicit RopeSimulation(const RopeDesc& desc);

  /// `h` is the substep's length.
  void beginStep(RopeWorld& world, float dt, float h);
  void substep(RopeWorld& world, float h, float t, float dt);
  void endStep();

  /// One row of the chain's linear system: constraint k against its neighbours k-1 and k+1.
  struct ChainRow {
    /// The direction corrections move the ends along, scaled so that a unit move along it changes
    /// the length by one (from the second particle toward the first).
    glm::vec3 push{0.0f};
    float error = 0.0f;       ///< length minus rest length
    float diagonal = 1.0f;
    float lower = 0.0f;       ///< coupling with the row before (0: the chain breaks there)
    float rhs = 0.0f;
    float inversePivot = 1.0f;  ///< elimination scratch
    float upperPrime = 0.0f;  ///< elimination scratch
    float solution = 0.0f;
    bool active = false;
  };

  void bindTies(RopeWorld& world, float dt);
  static void followTarget(RopeTie& tie, float fastest, float dt);
  void buildTethers();
  void planRows(float h);
  void findCandidateColliders(RopeWorld& world, float dt);
  void placeAttached(RopeWorld& world, float t);
  void placeOnBody(RopeWorld& world, int proxy);
  /// How much a unit impulse along `a` at `point` moves the node along `b` (its inverse mass when
  /// a = b).
  float nodeCoupling(const RopeWorld& world, int node, const glm::vec3& point, const glm::vec3& a,
                     const glm::vec3& b) const;
  void moveNode(RopeWorld& world, int node, const glm::vec3& point, const glm::vec3& impulse);
  /// False (and nothing moved) for a pass after the first when every constraint holds.
  bool solveChain(RopeWorld& world, bool firstPass);
  bool stretchedBeyondTolerance() const;
  void relaxStretched(RopeWorld& world);
  void eliminate();
  /// Moves the particles and bodies by the rows' solutions.
  void applyChain(RopeWorld& world);
  void backSubstitute();
  void projectTethers(RopeWorld& world);
  void settleBodies(RopeWorld& world, float dt);
  void limitPull(RopeWorld& world, float h, float dt);
  void collide(RopeWorld& world, float h);

  std::string name_;
  std::vector<RopeParticle> particles_;
  std::vector<RopeElement> elements_;
  std::vector<Constraint> constraints_;
  std::vector<std::unique_ptr<RopeTie>> ties_;
  std::vector<std::unique_ptr<RopeTie>> spareTies_;  ///< made by reserveTies, taken by addTie
  RopeWorld* world_ = nullptr;

  bool warnedBadPose_ = false;

  // Step scratch, sized at creation so that a step allocates nothing.
  std::vector<float> lambda_;
  /// Per constraint, in the order of constraints_.
  std::vector<ChainRow> rows_;
  /// Per element: 1 when it is an active constraint with no compliance; tethers run over those only.
  std::vector<char> inextensibleLink_;
  /// Per particle: the tie holding it (-1: none).
  std::vector<int> holder_;
  /// Per particle: what moves it in the solve. i for a free particle, -1 for a fixed one,
  /// particleCount() + proxy index for one riding on a dynamic body.
  std::vector<int> node_;
  /// Toward the nearest fixed particle before each particle in the chain, and after it.
  std::vector<Tether> tethers_;
  /// Indices into tethers_ of those whose particle rides on a body, in their order.
  std::vector<int> bodyTethers_;
  /// Per constraint, for the step under way.
  std::vector<RowPlan> plan_;
  /// Indices of the constraints that can move and have no compliance: the ones a pass checks for
  /// stretch and the relaxation projects.
  std::vector<int> stiffRows_;
  /// Indices into the world's prepared colliders near this rope for the step.
  std::vector<int> candidates_;
  /// Counts rebuildConstraints(); with node_ and the substep's length it is what the tethers and
  /// plan_ were made from (plannedNodes_, plannedGeneration_, plannedH_).
  std::uint64_t constraintsGeneration_ = 1;
  std::vector<int> plannedNodes_;
  std::uint64_t plannedGeneration_ = 0;
  float plannedH_ = 0.0f;
};

}  // namespace engine
