#pragma once

#include <memory>

#include "engine/sdk/haptics/HapticPatterns.h"
#include "engine/sdk/haptics/RumbleOutput.h"

namespace engine {

/// The haptics library: plays preset patterns on a rumble output, one pattern at a time (a new
/// one replaces the one playing, as a phone's engine does). Multi-pulse patterns advance in
/// update(), which must run every frame on a real-time clock. Allocates nothing after creation.
class Haptics {
 public:
  /// The default output is SdlControllerRumble.
  Haptics();
  explicit Haptics(std::unique_ptr<RumbleOutput> output);
  ~Haptics();
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  /// Starts `kind` at real time `now` (seconds). False when no device can play it (nothing happens).
  bool play(HapticKind kind, double now);
  /// Plays the pulses that are due by `now`.
  void update(double now);
  /// A pattern has pulses still to play.
  bool busy() const { return pattern_ != nullptr; }
  /// Patterns started since creation.
  int played() const { return played_; }

 private:
  void pulse(double now);

  std::unique_ptr<RumbleOutput> output_;
  const HapticPattern* pattern_ = nullptr;
  int next_ = 0;
  double nextAt_ = 0.0;
  int played_ = 0;
};

}  // namespace engine
