/*
 * Plays one rumble pattern at a time: play() sends the first pulse at once, and update() sends the
 * others as they fall due.
 */
#include "engine/sdk/haptics/Haptics.h"

#include "engine/sdk/haptics/SdlControllerRumble.h"

namespace engine {

Haptics::Haptics() : Haptics(std::make_unique<SdlControllerRumble>()) {}

Haptics::Haptics(std::unique_ptr<RumbleOutput> output) : output_(std::move(output)) {}

Haptics::~Haptics() = default;

bool Haptics::play(HapticKind kind, double now) {
  if (!output_ || !output_->available()) return false;
  pattern_ = &hapticPattern(kind);
  next_ = 0;
  ++played_;
  pulse(now);
  return true;
}

// Each pulse is timed from the moment the previous one was due, so a late frame does not stretch
// the rhythm.
void Haptics::update(double now) {
  while (pattern_ && now >= nextAt_) pulse(nextAt_);
}

void Haptics::pulse(double at) {
  const HapticPulse& p = pattern_->pulses[static_cast<size_t>(next_)];
  output_->rumble(p.low, p.high, p.ms);
  // Success started at 10.0 has its second pulse due at 10.1: 40 ms on, 60 ms still.
  nextAt_ = at + (p.ms + p.pauseMs) / 1000.0;
  if (++next_ >= pattern_->count) pattern_ = nullptr;
}

}  // namespace engine
