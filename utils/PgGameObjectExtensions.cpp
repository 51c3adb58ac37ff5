/*
 * Finds children by exact name and creates named ones. Both lookups pass their result through
 * _AssertObject, which only logs, so callers must still handle null. The type name helper supplies
 * the default object name for the templated AddGameObject.
 */
#include "utils/PgGameObjectExtensions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"

namespace {
// Each child's subtree is searched before its next sibling, so a match deep under the first child
// wins over a direct second child. The starting object's own name is not tested.
engine::GameObject* findRec(engine::GameObject& that, const std::string& n) {
  for (engine::GameObject* c : that.children()) {
    if (c->name() == n) return c;
    if (engine::GameObject* found = findRec(*c, n)) return found;
  }
  return nullptr;
}
}  // namespace

engine::GameObject* PgGameObjectExtensions::GetChildGameObjectByName(engine::GameObject& that, const std::string& n,
                                                                     bool assert) {
  engine::GameObject* result = nullptr;
  for (engine::GameObject* c : that.children()) {
    if (c->name() == n) {
      result = c;
      break;
    }
  }
  _AssertObject(that, result, n, assert);
  return result;
}

engine::GameObject* PgGameObjectExtensions::GetChildGameObjectByNameRec(engine::GameObject& that,
                                                                        const std::string& n, bool assert) {
  engine::GameObject* result = findRec(that, n);
  _AssertObject(that, result, n, assert);
  return result;
}

engine::GameObject& PgGameObjectExtensions::AddGameObject(engine::GameObject& that, const std::string& n) {
  // A new object starts at the world origin; parenting keeps that world placement.
  engine::GameObject& o = that.world().createObject(n);
  o.setParent(&that, true);
  return o;
}

void PgGameObjectExtensions::_AssertObject(engine::GameObject& that, engine::GameObject* t, const std::string& n,
                                           bool assert) {
  if (assert && !t) engine::Log::error(that.name() + " do not have object " + n);
}

std::string PgGameObjectExtensions::ShortTypeName(const char* mangled) {
  int status = 0;
  // __cxa_demangle allocates the result with malloc, so it must be released with std::free.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // When demangling fails, the mangled text itself is used.
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  const size_t colon = name.rfind("::");
  // For "engine::Thing" the last "::" is at 6, so the name starts at 8; a type outside any
  // namespace is returned whole.
  return colon == std::string::npos ? name : name.substr(colon + 2);
}
