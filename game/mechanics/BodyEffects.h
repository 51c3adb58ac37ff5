#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "game/session/PGBehaviour.h"

namespace engine {
class DecalRenderer;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
class Rope;
class SceneCamera;
struct Collision;
}

/// The feel of the body's moments, on the character's root: a snap of fibres where the rope
/// tears and a small kick of the camera, a puff of dust where the body lands hard, and a soft
/// shadow on whatever lies under it. Nothing runs between those moments but the shadow's one ray
/// (none in a run that draws nothing).
class BodyEffects : public PGBehaviour {
 public:
  engine::Ref<engine::ParticleSystem> snapVFX;
  /// A short flash at the tear (a child of snapVFX, so it goes where the fibres go).
  engine::Ref<engine::ParticleSystem> snapFlash;
  engine::Ref<engine::ParticleSystem> dustVFX;
  engine::Ref<engine::DecalRenderer> contactShadow;
  /// The body part whose position the shadow follows (the spine).
  engine::Ref<engine::Rigidbody> shadowFrom;
  /// Impact speed (m/s, along the contact's normal) from which a landing raises dust.
  float dustSpeed = 3.0f;
  /// Seconds between two puffs (a body lands with several parts at once).
  float dustInterval = 0.3f;
  /// The camera's view narrows by this share at the cut and comes back, over cutKickTime seconds.
  float cutKick = 0.03f;
  float cutKickTime = 0.3f;
  /// Farthest drop (world units) over which the shadow still shows.
  float shadowReach = 5.0f;
  float shadowSize = 1.5f;
  float shadowDarkness = 0.42f;

  /// The rope tore at `element` (called by the player when the rope is cut).
  void OnRopeCut(const engine::Rope& rope, int element);
  /// A body part hit something at `speed` (see BodyImpact).
  void OnBodyImpact(const glm::vec3& point, const glm::vec3& normal, float speed);

 protected:
  void awake() override;
  void lateUpdate() override;

 private:
  void KickCamera();
  /// The kick's share of the framing now, and the framing at that share.
  float KickScale() const;
  void ApplyKick(float k);
  engine::Ref<engine::MeshRenderer> _body;
  /// The camera being kicked and its framing when the kick began.
  engine::Ref<engine::SceneCamera> _kickCamera;
  float _kickWidth = 0.0f;
  float _kickHeight = 0.0f;
  double _lastDust = -1e9;
};

/// On each bone of the character: hands the bone's hard contacts to the root's BodyEffects.
class BodyImpact : public PGBehaviour {
 protected:
  void awake() override;
  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Ref<BodyEffects> _effects;
};
