#pragma once

#include "engine/core/Transform.h"

/// Placement resets and one-component changes of a transform's local position.
struct PGTransformExtensions {
  /// Local position zero, local rotation identity, local scale one; returns `that`.
  static engine::Transform& ResetLocalTransform(engine::Transform& that);
  /// World position zero and world rotation identity, whatever the parents' placement; local
  /// scale one (the world scale still carries the parents' scale). Returns `that`.
  static engine::Transform& ResetWorldTransform(engine::Transform& that);

  /// Replace one component of the local position, keeping the other two.
  static void SetLocalX(engine::Transform& t, float value);
  static void SetLocalY(engine::Transform& t, float value);
  static void SetLocalZ(engine::Transform& t, float value);
};
