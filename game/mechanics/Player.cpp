#include "game/mechanics/Player.h"

#include <algorithm>

#include "engine/core/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/tween/TweenSystem.h"
#include "game/levels/Map.h"
#include "game/mechanics/BodyEffects.h"
#include "game/mechanics/MovablePin.h"
#include "game/session/Game.h"
#include "utils/PgGameObjectExtensions.h"
#include "services/media/GameFeedback.h"

void Player::awake() {
  PGBehaviour::awake();
  setPlayer(this);
  currentRope = engine::Ref<engine::Rope>(gameObject().getComponentInChildren<engine::Rope>());
  _renderer = engine::Ref<engine::MeshRenderer>(gameObject().getComponentInChildren<engine::MeshRenderer>());
  _collider = engine::Ref<engine::Collider>(gameObject().getComponent<engine::Collider>());
  _ragdoll = engine::Ref<EntityRagdoll>(gameObject().getComponent<EntityRagdoll>());
  if (hips) _initialHipsPos = hips->transform().position();
  _restPose = RestPose::Capture(gameObject());
  _repairRopes.reserve(1);
  _attachments.reserve(8);
  if (deathVFX && _renderer && !_renderer->sharedMaterials().empty()) {
    deathVFX->setStartColor(_renderer->sharedMaterials().front()->color);
  }
}

void Player::fixedUpdate() {
  // The rope is cut by any trap that crosses the line from the pin to the spine, except within
  // the last unit before the spine (the body itself touching a trap is Die's business). Once it
  // is cut there is nothing left to cut.
  if (!currentRope || !pin || !_ragdoll || !_ragdoll->spineRigidbody) return;
  const glm::vec3 p = pin->transform().position();
  const glm::vec3 s = _ragdoll->spineRigidbody->transform().position();
  const float d = glm::length(s - p);
  engine::RaycastHit hit;
  if (engine::Physics::raycast(world(), p, s - p, d - 1.0f, hit) && hit.collider &&
      hit.collider->gameObject().compareTag("Trap")) {
    GameFeedback::Play(GameCue::RopeSnap, &hit.collider->gameObject());
    CutRope(true);
  }
}

void Player::CutRope(bool withVFX) {
  if (!currentRope) return;
  if (withVFX && pin && pin->cutVFX) pin->cutVFX->play();
  if (BodyEffects* fx = withVFX ? gameObject().getComponent<BodyEffects>() : nullptr) {
    fx->OnRopeCut(*currentRope, currentRope->elementCount() / 2);
  }
  CutRopeAt(currentRope->elementCount() / 2);
  currentRope.reset();
}

void Player::CutRopeAt(int index) {
  if (!currentRope || currentRope->elementCount() == 0) return;
  const int n = currentRope->elementCount();
  const int element = index == -1 ? n - 1 : std::clamp(index, 0, n - 1);
  currentRope->tear(element);
  currentRope->rebuildConstraints();
}

void Player::Die() {
  if (isDead) return;
  isDead = true;
  GameFeedback::Play(GameCue::Death, hips ? hips.get() : &gameObject());
  if (cam()) cam()->CamShake();
  if (_renderer) _renderer->setEnabled(false);
  if (deathVFX) deathVFX->play();
  if (currentRope) CutRopeAt(0);
  InvokeCallback(0.5f, [] {
    if (game()) game()->Lose();
  });
}

void Player::ResetPlayer() {
  isDead = false;
  // A body or rope that went non-finite since the last reset is rebuilt from the template first
  // (with one line): the reset below works from where the bones are.
  RepairPose();
  Map* map = game() ? game()->map() : nullptr;
  if (!map) return;  // a broken template gave no map: nothing to hang from
  pin = map->pin;
  currentRope = map->rope;
  // The rope of the previous map lives until the end of the frame, and a torn one still holds
  // the spine by its lower piece: it must not pull the character back to where it was.
  if (_tiedRope && _tiedRope.get() != currentRope.get()) {
    const auto& old = AttachmentsOf(*_tiedRope);
    if (old.size() > 1 && _ragdoll && _ragdoll->spineRigidbody &&
        old[1]->target() == &_ragdoll->spineRigidbody->gameObject()) {
      old[1]->setTarget(nullptr);
    }
  }
  _tiedRope.reset();
  if (_renderer) _renderer->setEnabled(true);
  if (hips) {
    hips->transform().setLocalPosition(_initialHipsPos);
    hips->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
  }
  // Whatever came before (a win, a fall, a death, a drag), the bones start from their pose of
  // creation and stand still: kept rotations and speeds would fling the body on its new rope.
  if (_ragdoll) _ragdoll->ResetPose();
  if (pin) transform().setPosition(pin->transform().position() - glm::vec3(0, 3, 0));
  // The rope binds to the spine's body where physics has it: bring the bodies to the placement
  // just written before the rope's next step reads them.
  if (auto* physics = world().system<engine::PhysicsSystem>()) physics->syncTransforms();
  if (currentRope && _ragdoll && _ragdoll->spineRigidbody) {
    const auto& attachments = AttachmentsOf(*currentRope);
    if (attachments.size() > 1) attachments[1]->setTarget(&_ragdoll->spineRigidbody->gameObject());
    currentRope->resetToRest();
    currentRope->rebuildConstraints();
    _tiedRope = currentRope;
  }
  // Last: nothing that is not finite may outlive a reset.
  RepairPose();
  // Nor may the physics of earlier attempts, or the rhythm of their steps against the frames:
  // the next step starts from these bodies alone, a whole step from now.
  if (auto* physics = world().system<engine::PhysicsSystem>()) physics->physics().resetSimulationState();
  world().restartFixedSteps();
}

void Player::RepairPose() {
  _repairRopes.assign(1, currentRope.get());
  _restPose.Repair("Player", _repairRopes);
}

const std::vector<engine::RopeAttachment*>& Player::AttachmentsOf(engine::Rope& rope) {
  _attachments.clear();
  rope.gameObject().getComponents(_attachments);
  return _attachments;
}

void EntityRagdoll::awake() {
  PGBehaviour::awake();
  _mainCollider = engine::Ref<engine::Collider>(gameObject().getComponent<engine::Collider>());
  _mainRigidbody = engine::Ref<engine::Rigidbody>(gameObject().getComponent<engine::Rigidbody>());
  _animator = engine::Ref<engine::Animator>(gameObject().getComponentInChildren<engine::Animator>());
  _skin = engine::Ref<engine::GameObject>(PgGameObjectExtensions::GetChildGameObjectByName(gameObject(), "_Skin", true));
  if (_skin) {
    for (engine::Rigidbody* rb : _skin->getComponentsInChildren<engine::Rigidbody>()) {
      _ragdollRigidbodies.emplace_back(rb);
      _initialRotation.push_back(rb->transform().localRotation());
      _initialLocalPosition.push_back(rb->transform().localPosition());
    }
    for (engine::Collider* c : _skin->getComponentsInChildren<engine::Collider>()) _ragdollColliders.emplace_back(c);
  }
  EnableRagdoll(enableRagdollOnStart);
}

void EntityRagdoll::EnableRagdoll(bool isEnabled) {
  if (_mainRigidbody) _mainRigidbody->setIsKinematic(isEnabled);
  if (_mainCollider) _mainCollider->setEnabled(!isEnabled);
  if (_animator) _animator->setEnabled(!isEnabled);
  for (auto& rb : _ragdollRigidbodies) {
    if (rb) rb->setIsKinematic(!isEnabled);
  }
  for (auto& c : _ragdollColliders) {
    if (c) c->setEnabled(isEnabled);
  }
}

void EntityRagdoll::AddForceToRagdoll(const glm::vec3& force) {
  if (spineRigidbody) spineRigidbody->addForce(force, engine::ForceMode::Impulse);
}

void EntityRagdoll::ResetRagdoll() {
  for (size_t i = 0; i < _initialRotation.size() && i < _ragdollRigidbodies.size(); ++i) {
    if (_ragdollRigidbodies[i]) _ragdollRigidbodies[i]->transform().setLocalRotation(_initialRotation[i]);
  }
  EnableRagdoll(true);
}

void EntityRagdoll::ResetPose() {
  for (size_t i = 0; i < _ragdollRigidbodies.size(); ++i) {
    engine::Rigidbody* rb = _ragdollRigidbodies[i].get();
    if (!rb) continue;
    rb->transform().setLocalPositionAndRotation(_initialLocalPosition[i], _initialRotation[i]);
    rb->setVelocity(glm::vec3(0.0f));
    rb->setAngularVelocity(glm::vec3(0.0f));
  }
}

void Cam::awake() {
  PGBehaviour::awake();
  setCam(this);
}

void Cam::CamShake() {
  if (auto* tweens = world().system<engine::TweenSystem>()) {
    tweens->shakePosition(transform(), 0.25f, 0.15f, 20, 90.0f, false, true);
  }
}
