#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/physics/PhysicsIds.h"

namespace engine {

/// Contacts (between solid shapes, at least one on a dynamic body) report enter, stay in every
/// step they last, and exit. Triggers (a trigger shape and any shape, at least one of the two
/// bodies not static) report enter and exit.
enum class ContactEventType : std::uint8_t { ContactEnter, ContactStay, ContactExit, TriggerEnter, TriggerExit };

/// One report of a step. Ids may already be stale when it is read (the shape was removed, which
/// is what ended the contact), so the user data of both sides is copied in.
struct ContactEvent {
  ContactEventType type = ContactEventType::ContactEnter;
  /// shapeA < shapeB: the pair is named the same way in every step.
  ShapeId shapeA;
  ShapeId shapeB;
  BodyId bodyA;
  BodyId bodyB;
  std::uint64_t shapeUserDataA = 0;
  std::uint64_t shapeUserDataB = 0;
  std::uint64_t bodyUserDataA = 0;
  std::uint64_t bodyUserDataB = 0;
  /// Deepest point of the pair (world space) and the normal from A towards B; zero on exits.
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  /// Signed distance at that point (negative: overlap).
  float separation = 0.0f;
  /// Velocity of B's material point relative to A's at `point`, as it was before the step (the
  /// speed of the impact, not what the solver left); zero on exits.
  glm::vec3 relativeVelocity{0.0f};
};

inline bool isEnter(ContactEventType t) {
  return t == ContactEventType::ContactEnter || t == ContactEventType::TriggerEnter;
}
inline bool isExit(ContactEventType t) {
  return t == ContactEventType::ContactExit || t == ContactEventType::TriggerExit;
}
inline bool isTrigger(ContactEventType t) {
  return t == ContactEventType::TriggerEnter || t == ContactEventType::TriggerExit;
}

}  // namespace engine
