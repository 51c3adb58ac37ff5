#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

/// The preset patterns a phone's haptics library offers.
enum class HapticKind : uint8_t {
  LightImpact, MediumImpact, HeavyImpact, RigidImpact, SoftImpact, Selection, Success, Warning, Failure
};
inline constexpr int kHapticKindCount = 9;

/// "LightImpact", "Success", ...
std::string_view hapticKindName(HapticKind kind);

/// One step of a pattern: the two rumble motors at these strengths (0..1) for `ms`, then still
/// for `pauseMs`. The low motor is the heavy, slow one; the high motor the light, fast one.
struct HapticPulse {
  float low = 0.f;
  float high = 0.f;
  uint16_t ms = 0;
  uint16_t pauseMs = 0;
};

/// A preset as rumble: up to three pulses, played one after the other.
struct HapticPattern {
  static constexpr int kMaxPulses = 3;
  std::array<HapticPulse, kMaxPulses> pulses{};
  int count = 0;

  /// Seconds from the first pulse's start to the end of the last one.
  double seconds() const;
};

/// The pattern of a preset kind.
const HapticPattern& hapticPattern(HapticKind kind);

}  // namespace engine
