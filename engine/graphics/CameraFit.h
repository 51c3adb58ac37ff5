#pragma once

#include <glm/vec2.hpp>

namespace engine {

/// What a camera looking straight at the plane z = 0 must keep in view, and where on the screen.
struct PlaneFitRequest {
  /// World rectangle on the plane that must be seen whole.
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  /// Shares of the screen's height kept clear of the rectangle at the top and at the bottom (for
  /// the interface); the rectangle is centred in the band between them.
  float topInset = 0.0f;
  float bottomInset = 0.0f;
  /// Screen width / height.
  float aspect = 1248.0f / 2688.0f;
};

/// Where the camera goes and how much of the plane it shows.
struct PlaneFit {
  /// World x and y the camera sits over (it looks straight down -z).
  glm::vec2 center{0.0f};
  /// World units seen across the whole screen, up and across.
  float visibleHeight = 0.0f;
  float visibleWidth = 0.0f;
};

/// The smallest view that holds the rectangle inside the band between the insets: as wide as the
/// rectangle or as tall as the band needs, whichever asks more. Insets are clamped so that the
/// band keeps at least a tenth of the screen; an empty or inverted rectangle is taken as a point.
PlaneFit fitPlane(const PlaneFitRequest& request);

/// Screen share (0 at the top edge, 1 at the bottom) of a world height `y` under `fit`.
float screenShareOf(const PlaneFit& fit, float y);

}  // namespace engine
