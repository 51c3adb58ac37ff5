/*
 * Maintains the parent and child links of the scene tree and the cached activeInHierarchy_ flag
 * that depends on them. setActive and setParent change the node first, then refreshActive walks
 * its subtree and collects the objects whose flag flipped, and the World activates or deactivates
 * that list. An attached object without a parent is listed in the World's roots_, any other child
 * in its parent's children_.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::persistent() const {
  const GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->persistent_;
}

// Gives -1 for a parentless object that is not attached, since roots_ does not hold it.
int GameObject::siblingIndex() const {
  const std::vector<GameObject*>& list = parent_ ? parent_->children_ : world_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool GameObject::isChildOf(const GameObject& ancestor) const {
  for (const GameObject* p = parent_; p; p = p->parent_) {
    if (p == &ancestor) return true;
  }
  return false;
}

bool GameObject::parentActive() const { return parent_ ? parent_->activeInHierarchy_ : true; }

// Parents must be updated before children, because parentActive reads the parent's cached flag.
// Switching on a parent with one child whose activeSelf_ is false collects the parent alone.
void GameObject::refreshActive(std::vector<GameObject*>& changed) {
  const bool now = attached_ && activeSelf_ && parentActive();
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    changed.push_back(this);
  }
  for (GameObject* c : children_) c->refreshActive(changed);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->hierarchyChanged();
  ScratchStack<GameObject*>::Lease changed(world_->objectLists_);
  refreshActive(*changed);
  if (changed->empty()) return;
  if (active) {
    world_->activateAll(*changed);
  } else {
    world_->deactivateObjects(*changed);
  }
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // A cycle would make the upward walks over parent_ endless.
  if (newParent && (newParent == this || newParent->isChildOf(*this))) {
    Log::error("setParent: '" + newParent->name_ + "' is '" + name_ + "' or one of its children");
    return;
  }
  if (newParent && newParent->attached_ != attached_) {
    Log::error("setParent: '" + name_ + "' and '" + newParent->name_ + "' are not in the same tree");
    return;
  }
  world_->hierarchyChanged();
  // Read before the links change, while the old parent still defines the world placement.
  const glm::vec3 worldPos = transform_.position();
  const glm::quat worldRot = transform_.rotation();
  const glm::vec3 worldScale = transform_.lossyScale();

  if (parent_) {
    std::erase(parent_->children_, this);
  } else if (attached_) {
    world_->removeRoot(*this);
  }
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else if (attached_) {
    world_->roots_.push_back(this);
  }

  if (worldPositionStays) {
    Transform* p = transform_.parent();
    if (p) {
      const glm::vec3 ps = p->lossyScale();
      // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis gives 0 instead
      // of a division by zero.
      transform_.localScale_ = glm::vec3(ps.x != 0 ? worldScale.x / ps.x : 0.0f, ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                                         ps.z != 0 ? worldScale.z / ps.z : 0.0f);
      transform_.localPosition_ = p->inverseTransformPoint(worldPos);
      transform_.localRotation_ = glm::normalize(glm::inverse(p->rotation()) * worldRot);
    } else {
      transform_.localScale_ = worldScale;
      transform_.localPosition_ = worldPos;
      transform_.localRotation_ = worldRot;
    }
  }
  transform_.markDirty();

  ScratchStack<GameObject*>::Lease changed(world_->objectLists_);
  refreshActive(*changed);
  if (changed->empty()) return;
  // This object's flag speaks for the whole list: descendants flip only if it did, and in the same
  // direction.
  if (activeInHierarchy_) {
    world_->activateAll(*changed);
  } else {
    world_->deactivateObjects(*changed);
  }
}

Component& GameObject::attachComponent(std::unique_ptr<Component> c) {
  Component& ref = *c;
  // Owner and list entry are set before the World is told of the component.
  c->owner_ = this;
  world_->hierarchyChanged();
  components_.push_back(std::move(c));
  world_->componentAttached(ref);
  return ref;
}

}  // namespace engine
