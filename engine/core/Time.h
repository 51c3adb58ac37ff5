#pragma once

#include <cstdint>

namespace engine {

/// The world's clocks, advanced once per frame by World::runFrame. Game time is scaled by
/// `timeScale` and read at the start of the frame; real time is not scaled.
struct Time {
  double time = 0.0;                 ///< game time since start (scaled), seconds
  double unscaledTime = 0.0;         ///< real time since start as seen by frames (capped per frame)
  double realtimeSinceStartup = 0.0; ///< real time since start, uncapped
  double fixedTime = 0.0;            ///< game time of the current or last fixed step
  float deltaTime = 0.0f;            ///< game time of this frame; the fixed step inside fixed steps
  float unscaledDeltaTime = 0.0f;    ///< real time of this frame
  float fixedDeltaTime = 0.02f;      ///< length of one physics step in game time
  float maximumDeltaTime = 0.3333f;  ///< cap of one frame's game time, so catch-up stays bounded
  float timeScale = 1.0f;            ///< 0 freezes game time, routines in game time, tweens and physics
  uint64_t frameCount = 0;           ///< frames run so far; 0 before the first frame
  bool inFixedStep = false;
};

}  // namespace engine
