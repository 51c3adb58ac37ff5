#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectLayout.h"

namespace engine {

class World;

/// How a canvas turns screen pixels into canvas units.
enum class CanvasScaleMode {
  /// Blends the width ratio and the height ratio to the reference in log space, by
  /// matchWidthOrHeight (0: width only, 1: height only, 0.5: their geometric mean).
  MatchWidthOrHeight,
  /// The smaller of the two ratios: the whole reference area stays on screen.
  Expand,
};

/// The root of an interface tree drawn in screen space above the world. Canvases are drawn in
/// ascending sortOrder (ties in hierarchy order), so a higher one is on top and is hit first.
///
/// The canvas's rectangle is the whole screen, measured in canvas units: screen pixels divided
/// by the scale factor. With the default (match 0.5 of 1248 x 2688) a screen of the reference
/// aspect maps the reference size exactly onto it, and other aspects keep the geometric mean of
/// the two ratios, so neither a narrow nor a wide window squeezes the layout in one direction
/// only. A Canvas below another Canvas is laid out and drawn as part of the outer one.
class Canvas final : public Component {
 public:
  static constexpr glm::vec2 kReferenceResolution{1248.0f, 2688.0f};

  int sortOrder() const { return sortOrder_; }
  void setSortOrder(int order) { sortOrder_ = order; }
  glm::vec2 referenceResolution() const { return referenceResolution_; }
  void setReferenceResolution(glm::vec2 r) { referenceResolution_ = r; }
  CanvasScaleMode scaleMode() const { return scaleMode_; }
  void setScaleMode(CanvasScaleMode mode) { scaleMode_ = mode; }
  float matchWidthOrHeight() const { return match_; }
  void setMatchWidthOrHeight(float match) { match_ = match; }

  /// Screen pixels per canvas unit on a screen of `screen` pixels.
  float scaleFactor(glm::vec2 screen) const;
  /// The same for the screen of this canvas's world.
  float scaleFactor() const;
  /// The canvas rectangle on the world's screen (origin at the screen centre, y up).
  RectLayout rootLayout() const;

  /// Screen pixels per canvas unit for the given settings (see CanvasScaleMode).
  static float scaleFor(glm::vec2 screen, glm::vec2 reference, CanvasScaleMode mode, float match);
  /// The layout of a whole screen of `screen` pixels at `scale` pixels per canvas unit.
  static RectLayout screenLayout(glm::vec2 screen, float scale);
  /// What objects under no canvas are laid out against: the world's screen with the default
  /// canvas settings.
  static RectLayout defaultLayout(const World& world);
  /// Size in pixels of the world's screen: its Screen service, else the reference size.
  static glm::vec2 screenSize(const World& world);

 private:
  friend struct UiFieldAccess;

  int sortOrder_ = 0;
  glm::vec2 referenceResolution_ = kReferenceResolution;
  CanvasScaleMode scaleMode_ = CanvasScaleMode::MatchWidthOrHeight;
  float match_ = 0.5f;
};

}  // namespace engine
