#pragma once

// Internal to the assets module: turns a parsed prefab file into a Prefab.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/FieldCompileState.h"
#include "engine/assets/Prefab.h"

namespace engine {

class ComponentRegistry;

/// Compiles one prefab document. Everything that could fail is checked here, so instantiating the
/// result cannot fail halfway. Nested templates come from `nested` (already compiled, cached).
class PrefabCompiler final : public ReferenceResolver {
 public:
  /// Loads the template at a resource path for a "prefab" key; null with `error` set.
  using NestedLoader = std::function<std::shared_ptr<const Prefab>(const std::string& path, std::string& error)>;

  PrefabCompiler(const ComponentRegistry& registry, NestedLoader nested);

  /// Null with `error` set to one line (object path, component, field; no file name).
  /// `defaultName` names a root that has no "name" (the file's stem).
  std::shared_ptr<Prefab> compile(const nlohmann::json& doc, const std::string& label, const std::string& defaultName,
                                  std::string& error);

  int findObject(const std::string& path, std::string& error) const override;
  int findComponent(int node, const std::string* typeName, const std::type_info& want,
                    bool (*accepts)(const Component&), std::string& error) const override;

 private:
  struct Entry {
    int node;
    const nlohmann::json* json;
    int component = -1;
    bool merge = false;
  };

  bool buildNode(const nlohmann::json& j, int parent, const std::string& parentPath, const std::string& defaultName);
  bool readNodeKeys(const nlohmann::json& j, int index);
  bool placeComponents();
  bool compileFields(const Entry& entry);
  bool fail(int node, const std::string& what);
  /// False (with the error) when `count` more objects would pass content_limits::kMaxObjects.
  bool roomForObjects(int node, size_t count);
  std::string wantedName(const std::type_info& want) const;

  const ComponentRegistry& registry_;
  NestedLoader nested_;
  std::vector<PrefabNode> nodes_;
  std::vector<std::string> paths_;          ///< per node: path from the root, for errors
  std::vector<std::vector<int>> children_;
  std::vector<int> copiedComponents_;       ///< per node: components that came with a nested copy
  std::vector<std::vector<bool>> merged_;   ///< per node: copied components already overridden
  std::vector<Entry> entries_;
  bool scene_ = false;
  std::string error_;
  size_t components_ = 0;  ///< components so far, nested copies included
  size_t values_ = 0;      ///< field values so far, nested copies included
};

}  // namespace engine
