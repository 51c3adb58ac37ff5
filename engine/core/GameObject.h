#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

/// A named node of the scene tree with a tag, an active flag, a transform and components.
/// Created and destroyed through its World; never deleted directly.
class GameObject final : public Object {
 public:
  ~GameObject() override;

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  /// Active itself, all its parents active, and attached to the world's tree.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activation runs the first awake of components that have not woken yet and onEnable;
  /// deactivation runs onDisable and stops the routines of its behaviours (whole subtree).
  void setActive(bool active);

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  /// Room for `n` children, so that objects moved under this one later allocate nothing.
  void reserveChildren(size_t n) { children_.reserve(n); }
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  int siblingIndex() const;
  /// Moves this object under `newParent` (nullptr: a root of the scene). With
  /// `worldPositionStays` the world placement is kept, otherwise the local one.
  void setParent(GameObject* newParent, bool worldPositionStays = true);
  bool isChildOf(const GameObject& ancestor) const;

  /// True once destroy() was called for it or for one of its parents.
  bool destroyQueued() const { return destroyQueued_; }
  /// Kept when the scene is replaced.
  bool persistent() const;

  template <class T, class... A>
  T& addComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    attachComponent(std::move(c));
    return ref;
  }
  /// Adds an already constructed component (factories of the component registry).
  Component& addComponent(std::unique_ptr<Component> c) { return attachComponent(std::move(c)); }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* getComponent() const {
    for (const auto& c : components_) {
      if (c->destroyQueued_) continue;
      if (auto* t = as<T>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  void getComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
      if (c->destroyQueued_) continue;
      if (auto* t = as<T>(c.get())) out.push_back(t);
    }
  }
  /// Depth-first pre-order search starting with this object; inactive objects are skipped unless
  /// `includeInactive` (this object itself is searched when it is the start, like its children).
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (GameObject* c : children_) {
      if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    getComponents(out);
    for (GameObject* c : children_) c->collectInChildren(out, includeInactive);
  }
  /// This object first, then its parents up to the root.
  template <class T>
  T* getComponentInParent(bool includeInactive = false) const {
    for (const GameObject* o = this; o; o = o->parent_) {
      if (!includeInactive && !o->activeInHierarchy_) continue;
      if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
  }

 private:
  /// `c` as a T, or null. A final class has no subclasses, so comparing the dynamic type answers
  /// the same as dynamic_cast without walking the class graph (component lookups run every frame).
  template <class T>
  static T* as(Component* c) {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
      return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }

  friend class World;
  friend class Component;
  GameObject(World& world, std::string name);

  Component& attachComponent(std::unique_ptr<Component> c);
  void refreshActive(std::vector<GameObject*>& changed);
  bool parentActive() const;

  World* world_;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool attached_ = false;  ///< part of the world's tree (false while a copy is being built)
  bool persistent_ = false;
  bool destroyQueued_ = false;
  size_t ownerIndex_ = 0;  ///< index in the world's object table
};

}  // namespace engine
