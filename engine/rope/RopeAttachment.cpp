/*
 * Keeps one tie between a group of rope particles and a target object, as a static pose or through
 * a rigid body. Setters only record the change and mark it with rebind_; sync(), run by the rope
 * before a step, compares the wanted target and body with those last bound and then binds anew or
 * just moves the pose. The tie belongs to the simulation, so tie_ is valid only for the simulation
 * in tieOwner_.
 */
#include "engine/rope/RopeAttachment.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/rope/RopeBodyLink.h"
#include "engine/rope/RopeBodyResolver.h"
#include "engine/rope/RopeSimulation.h"
#include "engine/rope/RopeTie.h"

namespace engine {
namespace {

// A registered resolver has the last word, even when it answers null. Without one, the nearest
// body link on the target or its ancestors is taken, passing over components already queued for
// destruction.
RopeBodyLink* findBody(World& world, GameObject& target) {
  if (RopeBodyResolver* resolver = world.service<RopeBodyResolver>()) return resolver->bodyFor(target);
  for (GameObject* o = &target; o != nullptr; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (c->destroyQueued()) continue;
      if (auto* link = dynamic_cast<RopeBodyLink*>(c.get())) return link;
    }
  }
  return nullptr;
}

}  // namespace

void RopeAttachment::setTarget(GameObject* target) {
  target_ = target;
  rebind_ = true;
}

void RopeAttachment::setType(RopeAttachmentType type) {
  type_ = type;
  rebind_ = true;
}

void RopeAttachment::setParticles(std::vector<int> particles) {
  particles_ = std::move(particles);
  // A tie's group is fixed: the next step makes a new one (the old one stays, holding nothing).
  release();
  forgetTie();
}

void RopeAttachment::onDisable() { release(); }

void RopeAttachment::forgetTie() {
  tie_ = nullptr;
  tieOwner_ = nullptr;
  failedOn_ = nullptr;
  bound_.reset();
  body_ = nullptr;
  rebind_ = true;
}

// Lets the particles go but keeps tie_ and its owner, so the same tie is bound again when the
// attachment is enabled or gets a target.
void RopeAttachment::release() {
  if (tie_ != nullptr) tie_->clearTarget();
  bound_.reset();
  body_ = nullptr;
  rebind_ = true;
}

void RopeAttachment::restPlaces(const RopeSimulation& simulation, std::vector<std::pair<int, glm::vec3>>& out) {
  GameObject* target = target_.get();
  if (!isActiveAndEnabled() || target == nullptr) return;
  const int count = static_cast<int>(simulation.particleCount());
  // Still bound to this target: the particles keep where they hold on it.
  const bool keeps = tie_ != nullptr && tieOwner_ == &simulation && tie_->bound() && !rebind_ && bound_.get() == target &&
                     (tie_->kind() == RopeTieKind::Static || tie_->body() == body_);
  RopePose pose{target->transform().position(), target->transform().rotation()};
  RopeBodyLink* link = type_ == RopeAttachmentType::Dynamic ? findBody(world(), *target) : nullptr;
  if (link != nullptr) pose = {link->position(), link->rotation()};
  for (size_t slot = 0; slot < particles_.size(); ++slot) {
    // With 30 particles, -1 becomes 29, while -31 becomes -1 and is skipped.
    const int index = particles_[slot] < 0 ? count + particles_[slot] : particles_[slot];
    if (index < 0 || index >= count) continue;
    // Slots match because the tie's group was filled in the order of particles_. Without a usable
    // offset the particle goes to the origin of the pose.
    const bool offset = keeps && slot < tie_->localOffsets().size() && (link == nullptr || link == body_);
    out.emplace_back(index, offset ? pose.transformPoint(tie_->localOffsets()[slot]) : pose.position);
  }
}

void RopeAttachment::sync(RopeSimulation& simulation) {
  GameObject* target = target_.get();
  if (!isActiveAndEnabled() || target == nullptr) {
    release();
    return;
  }
  // A new or rebuilt simulation needs its own tie. A simulation that refused the group is
  // remembered, so the request and its error are not repeated every step.
  if (tieOwner_ != &simulation) {
    tie_ = nullptr;
    tieOwner_ = nullptr;
    if (failedOn_ == &simulation) return;
    group_.clear();
    const int count = static_cast<int>(simulation.particleCount());
    for (int index : particles_) group_.push_back(index < 0 ? count + index : index);
    tie_ = simulation.addTie(group_);  // says what is wrong when it refuses; it is not asked again
    if (tie_ == nullptr) {
      failedOn_ = &simulation;
      return;
    }
    tieOwner_ = &simulation;
    rebind_ = true;
  }

  const bool retarget = rebind_ || bound_.get() != target;
  if (type_ == RopeAttachmentType::Dynamic) {
    RopeBodyLink* link = findBody(world(), *target);
    if (link != nullptr) {
      // The body can change while the target stays the same, so it is compared as well.
      if (retarget || link != body_) tie_->setDynamicTarget(link);
      body_ = link;
      bound_ = target;
      rebind_ = false;
      return;
    }
    if (!warnedNoBody_) {
      warnedNoBody_ = true;
      Log::warning("rope attachment on '" + gameObject().name() + "': target '" + target->name() +
                   "' has no rigid body; the rope follows it as a static target");
    }
  }
  const RopePose pose{target->transform().position(), target->transform().rotation()};
  // A body held until now means the tie was dynamic, so it needs a fresh static binding even for
  // the same target. Otherwise the existing binding only follows the target's new pose.
  if (retarget || body_ != nullptr) {
    tie_->setStaticTarget(pose);
  } else {
    tie_->setTargetPose(pose);
  }
  body_ = nullptr;
  bound_ = target;
  rebind_ = false;
}

}  // namespace engine
