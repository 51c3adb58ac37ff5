#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/FieldReader.h"

namespace engine {

class ComponentType;
class GameObject;
class World;

/// A component of a template node, with its fields already checked and converted.
struct PrefabComponent {
  const ComponentType* type = nullptr;
  bool enabled = true;
  bool hasValues = false;  ///< some slot applies a value (else the reader is not run on copies)
  std::vector<FieldSlot> slots;
  size_t values = 0;       ///< numbers, strings, references and array elements its fields hold
};

/// An object of a template. Nodes are stored in hierarchy pre-order; node 0 is the root.
struct PrefabNode {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  int parent = -1;
  std::vector<PrefabComponent> components;
};

/// A compiled object template (see PrefabFormat.md). Made by the resource folder from a prefab
/// file; immutable afterwards and shared, so one template serves any number of copies.
class Prefab {
 public:
  /// `label` names the template in logs (its file, e.g. "Prefabs/Saw.json"). `scene`: the file
  /// used the {"roots": [...]} form, so the root is only a container of the scene's roots.
  Prefab(std::string label, std::vector<PrefabNode> nodes, bool scene);

  /// Builds a copy under `parent` (nullptr: a root of the scene) and returns its root. The tree is
  /// built detached with every field and reference set, then attached: creation steps run in
  /// hierarchy pre-order inside this call. The copy's local placement is the template's, read
  /// relative to `parent`. Returns nullptr only if a creation step destroyed the copy's root.
  GameObject* instantiate(World& world, GameObject* parent = nullptr) const;
  /// Builds the root's children as roots of the scene, in order; references between them are
  /// resolved before the first creation step. Returns the roots that are still alive.
  std::vector<GameObject*> instantiateRoots(World& world) const;

  const std::string& label() const { return label_; }
  const std::string& rootName() const { return nodes_.front().name; }
  bool isScene() const { return scene_; }
  size_t nodeCount() const { return nodes_.size(); }
  /// Components of all nodes.
  size_t componentCount() const { return componentCount_; }
  /// Field values of all components (see content_limits::kMaxValues).
  size_t valueCount() const { return valueCount_; }
  const std::vector<PrefabNode>& nodes() const { return nodes_; }

 private:
  /// Creates every object (for scene roots: all but the container) with its components,
  /// detached, then applies every field; attaching is left to the caller.
  void build(World& world, InstanceContext& copy, bool sceneRoots) const;

  std::string label_;
  std::vector<PrefabNode> nodes_;
  bool scene_ = false;
  size_t componentCount_ = 0;
  size_t valueCount_ = 0;
};

}  // namespace engine
