/*
 * Keeps the component types by name: each entry pairs a name with a factory and an optional field
 * reader. Entries are owned by a list, while the name map holds plain pointers into it for lookup.
 */
#include "engine/assets/ComponentRegistry.h"

#include "engine/core/Log.h"

namespace engine {

ComponentType::ComponentType(std::string name, std::type_index type, Factory factory, Reader reader)
    : name_(std::move(name)), type_(type), factory_(std::move(factory)), reader_(std::move(reader)) {}

ComponentType::~ComponentType() = default;

// The factory must not return null, as the result is used at once.
std::unique_ptr<Component> ComponentType::create() const {
  std::unique_ptr<Component> c = factory_();
  c->setTypeName(name_);
  return c;
}

void ComponentType::readFields(Component& component, FieldReader& reader) const {
  if (reader_) reader_(component, reader);
}

// Built on the first call and kept, so later callers share one instance.
Component& ComponentType::prototype() const {
  if (!prototype_) prototype_ = create();
  return *prototype_;
}

ComponentRegistry::ComponentRegistry() = default;
ComponentRegistry::~ComponentRegistry() = default;

bool ComponentRegistry::insert(std::unique_ptr<ComponentType> type) {
  if (type->name().empty()) {
    Log::error("component registry: a component type needs a name");
    return false;
  }
  if (byName_.count(type->name()) != 0) {
    Log::error("component registry: the type name '" + type->name() + "' is already registered");
    return false;
  }
  // The map entry comes before the move, which leaves `type` null.
  byName_.emplace(type->name(), type.get());
  types_.push_back(std::move(type));
  return true;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

// Scans in registration order; insert rejects duplicate names but not duplicate types, so the
// first match wins.
std::string_view ComponentRegistry::nameOf(std::type_index type) const {
  for (const auto& t : types_) {
    if (t->type() == type) return t->name();
  }
  return {};
}

}  // namespace engine
