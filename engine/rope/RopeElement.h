#pragma once

namespace engine {

/// One structural element of a rope: a distance constraint between two neighbouring particles
/// (element e joins particles e and e+1).
struct RopeElement {
  int first = 0;
  int second = 1;
  /// Metres.
  float restLength = 0.1f;
  /// Inverse stiffness in m/N; 0 is inextensible.
  float compliance = 0.0f;
  /// A torn element joins nothing once the constraints are rebuilt.
  bool torn = false;
};

}  // namespace engine
