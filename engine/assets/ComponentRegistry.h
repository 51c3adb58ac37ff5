#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class FieldReader;

/// One registered component type: makes instances for template copies and reads their fields.
class ComponentType {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using Reader = std::function<void(Component&, FieldReader&)>;

  ComponentType(std::string name, std::type_index type, Factory factory, Reader reader);
  ~ComponentType();
  ComponentType(const ComponentType&) = delete;
  ComponentType& operator=(const ComponentType&) = delete;

  const std::string& name() const { return name_; }
  std::type_index type() const { return type_; }
  bool hasReader() const { return static_cast<bool>(reader_); }

  /// A new, unattached instance whose typeName() is this type's name.
  std::unique_ptr<Component> create() const;
  /// Runs the registered field reader on `component` (nothing without a reader).
  void readFields(Component& component, FieldReader& reader) const;
  /// An instance kept for checks made when templates load (which fields exist, what a reference
  /// may point at). Never attached to an object; made on first use.
  Component& prototype() const;

 private:
  std::string name_;
  std::type_index type_;
  Factory factory_;
  Reader reader_;
  mutable std::unique_ptr<Component> prototype_;
};

/// Maps the component type names used in prefab files to factories and field readers:
///
///   registry.add<Saw>("Saw", [](Saw& c, FieldReader& f) { f("speed", c.speed); f("blade", c.blade); });
///
/// Owned by the application (tests make their own). Templates compiled against a registry keep
/// pointers to its types, so it must outlive every prefab loaded with it.
class ComponentRegistry {
 public:
  ComponentRegistry();
  ~ComponentRegistry();
  ComponentRegistry(const ComponentRegistry&) = delete;
  ComponentRegistry& operator=(const ComponentRegistry&) = delete;

  /// Registers T under `name`. Returns false (with an error line) when the name is empty or taken.
  template <class T>
  bool add(std::string name, std::function<void(T&, FieldReader&)> fields = {}) {
    static_assert(std::is_base_of_v<Component, T>, "registered types must derive from engine::Component");
    static_assert(std::is_default_constructible_v<T>, "registered components need a default constructor");
    ComponentType::Reader reader;
    if (fields) {
      reader = [fn = std::move(fields)](Component& c, FieldReader& r) { fn(static_cast<T&>(c), r); };
    }
    return insert(std::make_unique<ComponentType>(
        std::move(name), std::type_index(typeid(T)), [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
        std::move(reader)));
  }

  /// The type registered under `name`, or nullptr.
  const ComponentType* find(std::string_view name) const;
  /// The name under which the C++ type was first registered, or "" when it was not.
  std::string_view nameOf(std::type_index type) const;
  size_t size() const { return types_.size(); }

 private:
  bool insert(std::unique_ptr<ComponentType> type);

  std::vector<std::unique_ptr<ComponentType>> types_;
  std::map<std::string, const ComponentType*, std::less<>> byName_;
};

}  // namespace engine
