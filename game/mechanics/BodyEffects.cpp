/*
 * Turns moments of the character's physics into short effects. A BodyImpact finds the BodyEffects
 * above it when it wakes and passes contacts to OnBodyImpact, which decides whether dust is due. A
 * cut rope goes through OnRopeCut, which places the snap and then kicks the camera whether or not
 * there was a snap to show. The contact shadow depends on no event: lateUpdate works it out afresh
 * each time. Effects whose references are empty are skipped.
 */
#include "game/mechanics/BodyEffects.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/DecalRenderer.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"
#include "engine/tween/TweenSystem.h"
#include "game/mechanics/Player.h"

namespace {

// Rays that meet the body itself or a trigger volume go on past it, this many times at most.
constexpr int kShadowRayHops = 4;

}  // namespace

void BodyEffects::awake() {
  PGBehaviour::awake();
  _body = engine::Ref<engine::MeshRenderer>(gameObject().getComponentInChildren<engine::MeshRenderer>());
}

void BodyEffects::OnRopeCut(const engine::Rope& rope, int element) {
  const size_t n = rope.particleCount();
  if (snapVFX && n > 1) {
    // `element` is taken as the stretch between two neighbouring particles, so the last usable
    // index is n - 2. With 10 particles, 12 becomes 8 and the snap sits midway between particles 8
    // and 9; -1 becomes 0. The test n > 1 keeps the upper bound from going negative.
    const size_t a = static_cast<size_t>(std::clamp(element, 0, static_cast<int>(n) - 2));
    snapVFX->transform().setPosition((rope.particlePosition(a) + rope.particlePosition(a + 1)) * 0.5f);
    snapVFX->play();
    if (snapFlash) snapFlash->play();
  }
  KickCamera();
}

void BodyEffects::KickCamera() {
  Cam* rig = cam();
  engine::SceneCamera* camera = rig ? rig->pgCamera.get() : nullptr;
  auto* tweens = world().system<engine::TweenSystem>();
  // A camera already being tweened is left alone: a second kick would save the narrowed view as
  // the framing to come back to.
  if (!camera || !tweens || !(cutKick > 0.0f) || tweens->isTweening(*camera)) return;
  // The view narrows and comes back to exactly where the framing left it. The callables hold
  // only a reference to this component (small enough to live inside std::function), the
  // framing is kept here: a cut allocates nothing.
  _kickCamera = engine::Ref<engine::SceneCamera>(camera);
  _kickWidth = camera->fitWidth;
  _kickHeight = camera->fitHeight;
  engine::Ref<BodyEffects> self(this);
  // With the defaults the scale goes from 1 to 0.97 in 0.15 s, and the second loop brings it back
  // in another 0.15 s. The completion call then sets exactly 1, so no rounding is left in the
  // framing.
  tweens->tweenFloat(*camera, [self] { return self ? self->KickScale() : 1.0f; },
                     [self](float k) {
                       if (self) self->ApplyKick(k);
                     },
                     1.0f - cutKick, cutKickTime * 0.5f)
      .setEase(engine::Ease::OutQuad)
      .setLoops(2, engine::LoopType::Yoyo)
      .onComplete([self] {
        if (self) self->ApplyKick(1.0f);
      });
}

float BodyEffects::KickScale() const {
  // Read back from the height alone, as ApplyKick scales both sizes by the same factor; without a
  // camera or a saved height it is 1, which avoids dividing by zero.
  return _kickCamera && _kickHeight > 0.0f ? _kickCamera->fitHeight / _kickHeight : 1.0f;
}

void BodyEffects::ApplyKick(float k) {
  if (!_kickCamera) return;
  _kickCamera->fitWidth = _kickWidth * k;
  _kickCamera->fitHeight = _kickHeight * k;
}

void BodyEffects::OnBodyImpact(const glm::vec3& point, const glm::vec3& normal, float speed) {
  Player* p = player();
  // While the player still has a current rope, knocks raise no dust; only a released, living body
  // does.
  if (!dustVFX || !p || p->isDead || p->currentRope || speed < dustSpeed) return;
  const double now = world().time().time;
  if (now - _lastDust < dustInterval) return;
  // Stamped only when a puff is really due, so softer knocks don't delay the next one.
  _lastDust = now;
  // A normal of almost no length can't be normalized without risking NaN, so straight up stands in
  // for it.
  const glm::vec3 up = glm::length(normal) > 1e-4f ? glm::normalize(normal) : glm::vec3(0, 1, 0);
  // A little off the surface, so that the puff is not half inside it.
  dustVFX->transform().setPosition(point + up * 0.12f);
  dustVFX->direction = up;
  // A harder landing raises more dust.
  const int base = dustVFX->burstCount;
  // With a base of 20 and dustSpeed 3, a landing at 3 gives 10 particles, at 6 gives 20, and from
  // 9 upwards 30.
  dustVFX->burstCount = std::clamp(static_cast<int>(std::lround(base * std::min(speed / (2.0f * dustSpeed), 1.5f))), 4,
                                   std::max(base, 4) * 2);
  dustVFX->play();
  // Put back so that the next landing scales from the configured count and not from this result.
  dustVFX->burstCount = base;
}

void BodyEffects::lateUpdate() {
  engine::DecalRenderer* shadow = contactShadow.get();
  if (!shadow) return;
  // Hidden first, so that every early return below leaves no stale shadow.
  shadow->visible = false;
  if (!shadowFrom || (_body && !_body->isActiveAndEnabled())) return;
  // Nothing draws a headless run: its rays would find a shadow nobody sees.
  const engine::GraphicsSystem* graphics = world().system<engine::GraphicsSystem>();
  if (!graphics || !graphics->rendering()) return;
  glm::vec3 from = shadowFrom->transform().position();
  const glm::vec3 start = from;
  engine::RaycastHit hit;
  for (int hop = 0; hop < kShadowRayHops; ++hop) {
    // The hops share one budget measured from the start: having gone down 1.5 of 5 units, the next
    // ray may reach 3.5.
    const float reach = shadowReach - (start.y - from.y);
    if (reach <= 0.0f || !engine::Physics::raycast(world(), from, glm::vec3(0, -1, 0), reach, hit)) return;
    if (hit.collider && !hit.collider->isTrigger && !hit.gameObject->compareTag("Player")) break;
    // Starts the next ray just below the surface that was passed, so it doesn't meet the same
    // point again.
    from = hit.point - glm::vec3(0.0f, 0.02f, 0.0f);
    // The last hop also met something to ignore, so `hit` is no ground to draw on.
    if (hop == kShadowRayHops - 1) return;
  }
  if (hit.normal.y < 0.5f) return;  // a wall or a slope too steep to catch a shadow
  const float drop = std::max(start.y - hit.point.y, 0.0f);
  // 1 at contact, 0 at full reach. With the defaults a drop of 2.5 gives 0.5: size 1.5 * 0.8 = 1.2
  // and opacity 0.42 * 0.25 = 0.105.
  const float near = 1.0f - std::min(drop / shadowReach, 1.0f);
  shadow->visible = true;
  shadow->decal.kind = engine::Decal::Kind::ContactShadow;
  shadow->decal.position = hit.point + glm::vec3(0.0f, 0.01f, 0.0f);
  shadow->decal.size = shadowSize * (0.6f + 0.4f * near);
  shadow->decal.color = glm::vec4(0.05f, 0.05f, 0.12f, shadowDarkness * near * near);
  shadow->decal.depthShare = 0.7f;
}

void BodyImpact::awake() {
  PGBehaviour::awake();
  // The search starts at the bone itself and takes the nearest BodyEffects; if there is none,
  // collisions are ignored.
  for (engine::GameObject* o = &gameObject(); o; o = o->parent()) {
    if (auto* effects = o->getComponent<BodyEffects>()) {
      _effects = engine::Ref<BodyEffects>(effects);
      return;
    }
  }
}

void BodyImpact::onCollisionEnter(const engine::Collision& collision) {
  if (!_effects || !collision.gameObject() || collision.gameObject()->compareTag("Player")) return;
  if (collision.contacts().empty()) return;
  const engine::ContactPoint& c = collision.contacts().front();
  // Only the part along the normal counts, whichever way it points: (4, -3, 0) on a level floor
  // gives 3, so sliding adds nothing.
  const float speed = std::abs(glm::dot(collision.relativeVelocity(), c.normal));
  _effects->OnBodyImpact(c.point, c.normal, speed);
}
