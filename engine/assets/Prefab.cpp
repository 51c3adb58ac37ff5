#include "engine/assets/Prefab.h"

#include <cassert>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Prefab::Prefab(std::string label, std::vector<PrefabNode> nodes, bool scene)
    : label_(std::move(label)), nodes_(std::move(nodes)), scene_(scene) {
  assert(!nodes_.empty() && "a template has at least its root");
  for (const PrefabNode& node : nodes_) {
    componentCount_ += node.components.size();
    for (const PrefabComponent& c : node.components) valueCount_ += c.values;
  }
}

void Prefab::build(World& world, InstanceContext& copy, bool sceneRoots) const {
  const size_t n = nodes_.size();
  size_t componentCount = 0;
  for (const PrefabNode& node : nodes_) componentCount += node.components.size();
  copy.objects.assign(n, nullptr);
  copy.firstComponent.resize(n);
  copy.components.clear();
  copy.components.reserve(componentCount);

  for (size_t i = sceneRoots ? 1 : 0; i < n; ++i) {
    const PrefabNode& node = nodes_[i];
    // Pre-order: a node's parent was created before it, so siblings keep their order.
    const bool detachedRoot = node.parent < 0 || (sceneRoots && node.parent == 0);
    GameObject& obj = detachedRoot ? world.createDetached(node.name)
                                   : world.createObject(node.name, copy.objects[static_cast<size_t>(node.parent)]);
    copy.objects[i] = &obj;
    if (node.tag != obj.tag()) obj.setTag(node.tag);
    Transform& t = obj.transform();
    t.setLocalPositionAndRotation(node.position, node.rotation);
    t.setLocalScale(node.scale);
    // Not yet attached: deactivating runs no hook, it only keeps the subtree asleep at attach.
    if (!node.active) obj.setActive(false);
    copy.firstComponent[i] = static_cast<uint32_t>(copy.components.size());
    for (const PrefabComponent& pc : node.components) {
      std::unique_ptr<Component> c = pc.type->create();
      if (!pc.enabled) c->setEnabled(false);
      copy.components.push_back(&obj.addComponent(std::move(c)));
    }
  }

  // Every object exists now, so references anywhere in the copy resolve.
  for (size_t i = sceneRoots ? 1 : 0; i < n; ++i) {
    const PrefabNode& node = nodes_[i];
    for (size_t k = 0; k < node.components.size(); ++k) {
      const PrefabComponent& pc = node.components[k];
      if (!pc.hasValues) continue;
      FieldReader reader(pc.slots, copy);
      pc.type->readFields(*copy.components[copy.firstComponent[i] + k], reader);
    }
  }
}

GameObject* Prefab::instantiate(World& world, GameObject* parent) const {
  // Creation steps run inside: their warnings and errors name this template's file.
  const LogContext context("a copy of " + label_);
  InstanceContext copy;
  build(world, copy, false);
  GameObject* root = copy.objects.front();
  const ObjectHandle handle = root->handle();
  world.attach(*root, parent);
  return Object::isAlive(handle) ? root : nullptr;
}

std::vector<GameObject*> Prefab::instantiateRoots(World& world) const {
  const LogContext context("a copy of " + label_);
  InstanceContext copy;
  build(world, copy, true);
  std::vector<std::pair<GameObject*, ObjectHandle>> roots;
  for (size_t i = 1; i < nodes_.size(); ++i) {
    if (nodes_[i].parent == 0) roots.emplace_back(copy.objects[i], copy.objects[i]->handle());
  }
  // A creation step of an earlier root may destroy a later one before it is attached.
  std::vector<GameObject*> out;
  for (auto& [obj, handle] : roots) {
    if (Object::isAlive(handle)) world.attach(*obj, nullptr);
  }
  for (auto& [obj, handle] : roots) {
    if (Object::isAlive(handle)) out.push_back(obj);
  }
  return out;
}

}  // namespace engine
