#pragma once

#include <string>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

/// Named child lookup and creation of named children.
struct PgGameObjectExtensions {
  /// The first direct child named exactly `n`, or null; logs one error when `assert` and none.
  static engine::GameObject* GetChildGameObjectByName(engine::GameObject& that, const std::string& n,
                                                      bool assert = true);
  /// Like GetChildGameObjectByName over the whole subtree, depth-first pre-order.
  static engine::GameObject* GetChildGameObjectByNameRec(engine::GameObject& that, const std::string& n,
                                                         bool assert = true);
  /// A new empty child named `n`, made at the world origin and parented keeping that placement.
  static engine::GameObject& AddGameObject(engine::GameObject& that, const std::string& n);
  /// A new child named `n` (or after T when empty) carrying a new T.
  template <class T>
  static T& AddGameObject(engine::GameObject& that, const std::string& n = "") {
    engine::GameObject& o = AddGameObject(that, n.empty() ? TypeName<T>() : n);
    return o.addComponent<T>();
  }

  template <class T>
  static std::string TypeName() {
    return ShortTypeName(typeid(T).name());
  }
  /// The unqualified class name from a mangled type name ("N6engine5ThingE" -> "Thing").
  static std::string ShortTypeName(const char* mangled);

 private:
  static void _AssertObject(engine::GameObject& that, engine::GameObject* t, const std::string& n, bool assert);
};
