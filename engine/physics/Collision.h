#pragma once

#include <span>

#include <glm/vec3.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

/// Where two colliders touch, as seen by the side receiving the report.
struct ContactPoint {
  glm::vec3 point{0.0f};
  /// Points from the other collider towards this one (the way this side is pushed).
  glm::vec3 normal{0.0f};
  /// Negative while the two overlap.
  float separation = 0.0f;
};

/// A contact report as one side receives it: everything in it describes the other side. Valid
/// only during the call that receives it.
class Collision {
 public:
  Collision(GameObject* gameObject, Collider* collider, Rigidbody* rigidbody, std::span<const ContactPoint> contacts,
            glm::vec3 relativeVelocity)
      : gameObject_(gameObject), collider_(collider), rigidbody_(rigidbody), contacts_(contacts),
        relativeVelocity_(relativeVelocity) {}

  /// The other rigid body's object when it has one, else the other collider's object. Null only
  /// on an exit whose other collider was destroyed (which is what ended the contact).
  GameObject* gameObject() const { return gameObject_; }
  /// The other collider; null as for gameObject().
  Collider* collider() const { return collider_; }
  /// The other rigid body; null when the other collider is static (or gone).
  Rigidbody* rigidbody() const { return rigidbody_; }
  /// The deepest point of the contact; empty on exits.
  std::span<const ContactPoint> contacts() const { return contacts_; }
  /// Velocity of the other side relative to this one at the contact (m/s), as it was before the
  /// step: the speed of the impact, not what the solver left. Zero on exits.
  glm::vec3 relativeVelocity() const { return relativeVelocity_; }

 private:
  GameObject* gameObject_;
  Collider* collider_;
  Rigidbody* rigidbody_;
  std::span<const ContactPoint> contacts_;
  glm::vec3 relativeVelocity_;
};

}  // namespace engine
