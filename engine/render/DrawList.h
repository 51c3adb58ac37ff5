#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshId.h"
#include "engine/render/TextStyle.h"
#include "engine/render/TextureId.h"

namespace engine {

/// A mesh drawn with a model matrix.
struct MeshItem {
  MeshId mesh;
  glm::mat4 model{1.0f};
  Material material;
};

/// A thick polyline in the world: points [first, first + count) of DrawList::linePoints().
struct LineItem {
  uint32_t first = 0;
  uint32_t count = 0;
  /// Full width in world units; the strip always faces the camera.
  float width = 0.05f;
  glm::vec4 color{1.0f};
  bool closed = false;
};

enum class ParticleShape : uint8_t { Round, Square };

/// A camera-facing billboard (confetti, dust, sparks).
struct Particle {
  glm::vec3 position{0.0f};
  /// Side of the billboard in world units.
  float size = 0.1f;
  glm::vec4 color{1.0f};
  /// Spin around the view axis, radians.
  float rotation = 0.0f;
  ParticleShape shape = ParticleShape::Round;
};

/// A small effect laid on the scene: a soft contact shadow flat on a surface, or a glint of light.
struct Decal {
  enum class Kind : uint8_t { ContactShadow, Glint };
  Kind kind = Kind::ContactShadow;
  /// Centre in the world: on the surface for a shadow (its top face), anywhere for a glint.
  glm::vec3 position{0.0f};
  /// Width in world units (a shadow's extent across; a glint's span).
  float size = 0.5f;
  /// A shadow's colour and darkness (alpha); a glint's colour and brightness, added to the scene.
  glm::vec4 color{0.0f, 0.0f, 0.0f, 0.4f};
  /// A shadow's extent into the scene (z) as a share of `size`.
  float depthShare = 0.6f;
  /// A glint's turn around the view axis, radians.
  float rotation = 0.0f;
};

/// A rectangle of the overlay in pixels, origin at the top-left, y down.
struct Rect2D {
  glm::vec2 center{0.0f};
  glm::vec2 size{0.0f};
  /// Radians, counter-clockwise as seen on screen, around the centre.
  float rotation = 0.0f;
  /// Rounds the corners (pixels; clamped to half the shorter side).
  float cornerRadius = 0.0f;
  /// Blurs the edge over this many pixels on each side (soft shadows, glows).
  float softness = 0.0f;
};

/// Where and how a text is drawn.
struct TextPlacement {
  /// The pixel that `pivot` of the text's box lands on.
  glm::vec2 position{0.0f};
  /// (0, 0) top-left of the text box, (0.5, 0.5) its centre, (1, 1) bottom-right.
  glm::vec2 pivot{0.5f, 0.5f};
  /// Scales the rasterized text (an animated punch does not rasterize again).
  float scale = 1.0f;
  float rotation = 0.0f;
  glm::vec4 color{1.0f};
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
};

/// One entry of the overlay, drawn in submission order.
struct OverlayItem {
  enum class Kind : uint8_t { Rect, Image, Text };
  Kind kind = Kind::Rect;
  Rect2D rect;
  glm::vec4 color{1.0f};
  // Image: texture and the part of it shown (u0, v0, u1, v1), v = 0 the image's top row.
  TextureId texture;
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
  // Text: characters [textOffset, textOffset + textLength) of DrawList::textChars().
  uint32_t textOffset = 0;
  uint32_t textLength = 0;
  TextStyle style;
  TextPlacement placement;
};

/// What one frame draws: built by the scene, read by a renderer, cleared for the next frame.
/// clear() keeps every buffer's capacity, so a warm frame allocates nothing.
class DrawList {
 public:
  /// Empties the list, keeping capacity.
  void clear();
  /// Reserves room up front (optional; the buffers also grow on their own and stay grown).
  void reserve(size_t meshes, size_t linePoints, size_t particles, size_t overlay, size_t textChars);

  /// A mesh of the renderer's MeshLibrary (an empty id draws nothing).
  void mesh(MeshId mesh, const glm::mat4& model, const Material& material);
  /// A polyline through `points` (fewer than two points draw nothing).
  void polyline(std::span<const glm::vec3> points, float width, glm::vec4 color, bool closed = false);
  /// A single straight segment (a polyline of two points).
  void line(glm::vec3 from, glm::vec3 to, float width, glm::vec4 color);
  /// A billboard; sizes of 0 or less draw nothing.
  void particle(const Particle& particle);
  /// A contact shadow or a glint; sizes of 0 or less draw nothing.
  void decal(const Decal& decal);
  /// A filled rectangle of the overlay (alpha blends).
  void rect(const Rect2D& rect, glm::vec4 color);
  /// A textured rectangle: a sprite, or a raw texture; `tint` multiplies its colours.
  void image(const Rect2D& rect, TextureId texture, glm::vec4 tint = glm::vec4(1.0f),
             glm::vec4 uv = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
  /// A text (UTF-8). Empty text draws nothing.
  void text(std::string_view text, const TextStyle& style, const TextPlacement& placement);

  // What a renderer reads back.
  const std::vector<MeshItem>& meshes() const { return meshes_; }
  const std::vector<LineItem>& lines() const { return lines_; }
  const std::vector<glm::vec3>& linePoints() const { return linePoints_; }
  const std::vector<Particle>& particles() const { return particles_; }
  const std::vector<Decal>& decals() const { return decals_; }
  const std::vector<OverlayItem>& overlay() const { return overlay_; }
  const std::string& textChars() const { return textChars_; }
  /// The characters of a text item (empty for other kinds).
  std::string_view textOf(const OverlayItem& item) const;

 private:
  std::vector<MeshItem> meshes_;
  std::vector<LineItem> lines_;
  std::vector<glm::vec3> linePoints_;
  std::vector<Particle> particles_;
  std::vector<Decal> decals_;
  std::vector<OverlayItem> overlay_;
  // Texts of the frame, back to back, so that a text item owns no allocation of its own.
  std::string textChars_;
};

}  // namespace engine
