/*
 * Makes type names readable for logs by demangling them and cutting the namespace or class
 * qualifiers in front.
 */
#include "engine/assets/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string shortTypeName(const char* mangled) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter; when it fails, the
  // mangled name is used as it is.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  const std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Keep what follows the last "::" outside template arguments: "a::b::C<x::y>" -> "C<x::y>".
  int depth = 0;
  size_t cut = 0;
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    const char ch = name[i];
    if (ch == '<') ++depth;
    if (ch == '>') --depth;
    if (depth == 0 && ch == ':' && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

std::string shortTypeName(const std::type_info& type) { return shortTypeName(type.name()); }

}  // namespace engine
