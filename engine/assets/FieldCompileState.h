#pragma once

// Internal to the assets module: what a FieldReader works on while a template is compiled.

#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/FieldReader.h"

namespace engine {

/// Answers the references of the template being compiled.
class ReferenceResolver {
 public:
  virtual ~ReferenceResolver() = default;
  /// Node index of the object at `path` ("" = the template's root), or -1 with `error` set.
  virtual int findObject(const std::string& path, std::string& error) const = 0;
  /// Index, among `node`'s components, of the one a field of type `want` refers to: the first
  /// named `typeName` when given, else the first whose type `accepts`; -1 with `error` set.
  virtual int findComponent(int node, const std::string* typeName, const std::type_info& want,
                            bool (*accepts)(const Component&), std::string& error) const = 0;
};

struct FieldCompileState {
  const nlohmann::json* entry = nullptr;  ///< the component entry: {"type": ..., fields...}
  const ReferenceResolver* refs = nullptr;
  std::vector<std::string> visited;       ///< field names the reader asked for
  std::vector<FieldSlot> slots;           ///< one per reader call, in call order
  std::string field;                      ///< the field being read, for errors
  std::vector<size_t> indices;            ///< array elements being read, for errors
  std::string error;                      ///< the first failure, "field 'x[2]': ..."
  size_t values = 0;                      ///< numbers, strings, references and elements read

  bool failed() const { return !error.empty(); }
  void fail(const std::string& what);
};

}  // namespace engine
