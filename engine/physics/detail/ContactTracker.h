#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/ContactEvent.h"

namespace engine::physics_detail {

/// One touching shape pair as seen after a step.
struct TrackedPair {
  ShapeId a;  // a < b
  ShapeId b;
  bool trigger = false;
  BodyId bodyA;
  BodyId bodyB;
  std::uint64_t shapeUserDataA = 0;
  std::uint64_t shapeUserDataB = 0;
  std::uint64_t bodyUserDataA = 0;
  std::uint64_t bodyUserDataB = 0;
  std::uint32_t epochA = 0;
  std::uint32_t epochB = 0;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float separation = 0.0f;
  glm::vec3 relativeVelocity{0.0f};
};

/// Turns the pairs touching after each step into enter/stay/exit reports by comparing them with
/// the pairs of the step before. Its vectors keep their capacity, so once the scene's pair count
/// has been reached a step allocates nothing.
class ContactTracker {
 public:
  /// Room for a level's worth of pairs up front, so that the first busy steps do not allocate.
  ContactTracker() {
    previous_.reserve(kInitialPairs);
    current_.reserve(kInitialPairs);
    events_.reserve(2 * kInitialPairs);
  }

  /// Start of a step's collection.
  void begin() { current_.clear(); }
  /// Adds a touching pair; the same pair may be added several times (the deepest point wins).
  void add(const TrackedPair& pair) { current_.push_back(pair); }
  /// Compares with the previous step and produces the ordered reports.
  void finish();

  const std::vector<ContactEvent>& events() const { return events_; }
  /// Pairs touching after the last step, sorted by (a, b, trigger).
  const std::vector<TrackedPair>& touching() const { return previous_; }

 private:
  static constexpr std::size_t kInitialPairs = 128;

  void emit(ContactEventType type, const TrackedPair& p, bool withPoint);

  std::vector<TrackedPair> previous_;
  std::vector<TrackedPair> current_;
  std::vector<ContactEvent> events_;
};

}  // namespace engine::physics_detail
