#pragma once

#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/MeshId.h"

namespace engine {

/// Draws a primitive mesh with its object's transform. `meshScale` and `meshOffset` place the
/// unit mesh inside the object (a box collider's size, a capsule's height).
class MeshRenderer final : public Component {
 public:
  Primitive primitive = Primitive::Cube;
  glm::vec3 meshScale{1.0f};
  glm::vec3 meshOffset{0.0f};
  glm::vec3 meshRotation{0.0f};  ///< Euler degrees
  int sawTeeth = 16;
  /// With the Capsule primitive, a capsule of this radius and full height instead of the unit one
  /// (0: the unit capsule, sized by meshScale), so that a long thin limb keeps round ends.
  float capsuleRadius = 0.0f;
  float capsuleHeight = 0.0f;
  /// Segments around a Sphere or a sized Capsule (0: the built-in 32); small parts draw as well
  /// with fewer, and cost less.
  int segments = 0;
  /// Whether the mesh casts a shadow on the backdrop (parts inside another need not).
  bool castsShadow = true;
  /// Renderers with `merge` on one object are drawn as one mesh (one draw, one outline) by the
  /// first of them: each part placed by its own offset, rotation and scale and coloured by its
  /// own colour, its outline on or off by its own. They draw with the colours they had when first
  /// drawn; a later change of one part's material does not show.
  bool merge = false;
  /// The colour of a renderer built from data; applied to its first shared material at awake.
  glm::vec4 color{1.0f};
  float emissive = 0.0f;
  bool unlit = false;
  /// Ink line around the silhouette, in world units (see Material::outline).
  float outline = 0.0f;
  glm::vec4 outlineColor{0.12f, 0.10f, 0.17f, 1.0f};
  /// Drawn only while that renderer is enabled too: the parts of a body hide with its main mesh.
  Ref<MeshRenderer> visibleWith;

  /// The materials as set up, possibly shared with other renderers.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return shared_; }
  /// New shared materials: materials() copies them again before they are changed.
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    shared_ = std::move(m);
    ownCopies_ = false;
  }
  /// This renderer's own copies of its materials (made on first call): changing them leaves
  /// every other renderer that shared the originals as it was.
  std::vector<std::shared_ptr<Material>>& materials();

  MeshId mesh() const { return mesh_; }

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class GraphicsSystem;
  std::vector<std::shared_ptr<Material>> shared_;
  bool ownCopies_ = false;
  MeshId mesh_;
  // A saw blade's turn since the last drawn frame, for its blur.
  glm::quat lastRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  float spinRate_ = 0.0f;  ///< radians per second, smoothed
  bool rotationSeen_ = false;
  // Set when the renderer's mesh is first worked out: the first merged renderer of its object
  // draws them all with `mergedMaterial_`; the others draw nothing themselves.
  bool mergeOwner_ = false;
  bool mergedAway_ = false;
  Material mergedMaterial_;
};

}  // namespace engine
