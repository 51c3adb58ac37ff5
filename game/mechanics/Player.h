#pragma once

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "game/levels/RestPose.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class Animator;
class SceneCamera;
class Collider;
class GameObject;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
class Rope;
class RopeAttachment;
}
class EntityRagdoll;
class MovablePin;

/// The ragdoll character hanging from the current level's rope. It can be cut loose, dropped by
/// the pin, or killed by a trap, and is reset onto every new map.
class Player : public PGBehaviour {
 public:
  engine::Ref<engine::GameObject> hips;
  engine::Ref<MovablePin> pin;
  engine::Ref<engine::Rope> currentRope;
  engine::Ref<engine::ParticleSystem> deathVFX;
  bool isDead = false;

  /// Cuts the rope in its middle (element n / 2) and forgets it; nothing when it is gone.
  void CutRope(bool withVFX = true);
  /// Tears the current rope at one element (-1: the last; others clamped into range).
  void CutRopeAt(int index);
  void Die();
  /// Hangs the character from the current map's rope under its pin, alive, in the same state
  /// whatever came before: every bone at its pose of creation relative to the hips and still, the
  /// rope laid out at rest, and the rope of an earlier map no longer tied to the spine.
  void ResetPlayer();
  /// The character's ragdoll, found when the player woke (null without one).
  EntityRagdoll* Ragdoll() const { return _ragdoll.get(); }

 protected:
  void awake() override;
  void fixedUpdate() override;

 private:
  glm::vec3 _initialHipsPos{0.0f};
  engine::Ref<engine::MeshRenderer> _renderer;
  engine::Ref<engine::Collider> _collider;
  engine::Ref<EntityRagdoll> _ragdoll;
  RestPose _restPose;  ///< the character as its template made it, to rebuild from after a reset
  /// The rope whose lower end was tied to the spine at the last reset (kept after a cut, since
  /// the torn lower piece still hangs from the spine).
  engine::Ref<engine::Rope> _tiedRope;
  /// Reset scratch, sized in awake: a reset happens on every attempt and allocates nothing.
  std::vector<engine::Rope*> _repairRopes;
  std::vector<engine::RopeAttachment*> _attachments;
  /// The rope's attachments, in their order, in _attachments.
  const std::vector<engine::RopeAttachment*>& AttachmentsOf(engine::Rope& rope);
  void RepairPose();
};

/// Switches the character's bones between animated and simulated and remembers their rest pose.
class EntityRagdoll : public PGBehaviour {
 public:
  engine::Ref<engine::Rigidbody> spineRigidbody;
  bool enableRagdollOnStart = true;

  void EnableRagdoll(bool isEnabled);
  /// One instantaneous impulse on the spine.
  void AddForceToRagdoll(const glm::vec3& force);
  void ResetRagdoll();
  /// Every bone back to its local pose of creation, with no linear or angular velocity.
  void ResetPose();
  /// The simulated bones, in hierarchy order.
  const std::vector<engine::Ref<engine::Rigidbody>>& Bones() const { return _ragdollRigidbodies; }

 protected:
  void awake() override;

 private:
  engine::Ref<engine::Rigidbody> _mainRigidbody;
  engine::Ref<engine::Collider> _mainCollider;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::GameObject> _skin;
  std::vector<engine::Ref<engine::Rigidbody>> _ragdollRigidbodies;
  std::vector<engine::Ref<engine::Collider>> _ragdollColliders;
  std::vector<glm::quat> _initialRotation;
  std::vector<glm::vec3> _initialLocalPosition;
};

/// The camera rig: registers itself as the shared camera and shakes when the player dies.
class Cam : public PGBehaviour {
 public:
  engine::Ref<engine::SceneCamera> pgCamera;
  engine::Ref<engine::SceneCamera> camUI;

  void CamShake();

 protected:
  void awake() override;
};
