#pragma once

namespace engine {

/// The motors that patterns are played on.
class RumbleOutput {
 public:
  virtual ~RumbleOutput() = default;
  /// Whether a device can rumble right now (asked before every pattern; may look for one).
  virtual bool available() = 0;
  /// Both motors at these strengths (0..1) for `ms` milliseconds, replacing what was playing.
  virtual void rumble(float low, float high, int ms) = 0;
};

}  // namespace engine
