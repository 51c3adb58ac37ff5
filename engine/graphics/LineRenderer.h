#pragma once

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Path;
class Rope;

/// A thick line through points. With `path` or `rope` set, the points are taken from that path
/// (its current points) or rope (its particles) every frame, so edits show at once. A torn rope is
/// drawn piece by piece, each piece on its own line, never one line across a tear.
class LineRenderer final : public Component {
 public:
  std::vector<glm::vec3> points;
  bool useWorldSpace = false;  ///< else the points are in the object's local space
  float width = 0.1f;
  glm::vec4 color{1.0f};
  /// A darker edge on each side of the line, this wide (world units; 0: none): the line is drawn
  /// a second time, wider and just behind itself.
  float outlineWidth = 0.0f;
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  Ref<Path> path;
  Ref<Rope> rope;

  /// The world points to draw this frame, piece after piece, into `points`; `pieceEnds` gets where
  /// each piece ends in `points` (one past its last point). Both keep their capacity. Points and a
  /// path are one piece; a rope splits at each torn element (element e joins particles e and e + 1),
  /// and a particle left alone between two tears is no piece.
  void worldPieces(std::vector<glm::vec3>& points, std::vector<size_t>& pieceEnds) const;

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
