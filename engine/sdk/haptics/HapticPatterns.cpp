#include "engine/sdk/haptics/HapticPatterns.h"

namespace engine {
namespace {

constexpr HapticPattern one(float low, float high, uint16_t ms) { return {{{{low, high, ms, 0}}}, 1}; }

// Impacts are single taps graded by strength and motor: light and rigid use the fast motor only,
// soft the slow one, heavy both at full. Notifications are short rhythms: success rises, warning
// repeats, failure hammers three times.
constexpr std::array<HapticPattern, kHapticKindCount> kPatterns = {{
    one(0.00f, 0.35f, 25),                                                    // LightImpact
    one(0.35f, 0.60f, 40),                                                    // MediumImpact
    one(0.90f, 1.00f, 70),                                                    // HeavyImpact
    one(0.00f, 0.90f, 18),                                                    // RigidImpact
    one(0.50f, 0.00f, 60),                                                    // SoftImpact
    one(0.00f, 0.20f, 12),                                                    // Selection
    {{{{0.00f, 0.45f, 40, 60}, {0.20f, 0.90f, 60, 0}}}, 2},                   // Success
    {{{{0.60f, 0.60f, 60, 90}, {0.60f, 0.60f, 60, 0}}}, 2},                   // Warning
    {{{{0.80f, 0.80f, 60, 50}, {0.80f, 0.80f, 60, 50}, {1.00f, 1.00f, 90, 0}}}, 3},  // Failure
}};

constexpr std::array<std::string_view, kHapticKindCount> kNames = {
    "LightImpact", "MediumImpact", "HeavyImpact", "RigidImpact", "SoftImpact",
    "Selection",   "Success",      "Warning",     "Failure"};

}  // namespace

std::string_view hapticKindName(HapticKind kind) { return kNames[static_cast<size_t>(kind)]; }

const HapticPattern& hapticPattern(HapticKind kind) { return kPatterns[static_cast<size_t>(kind)]; }

double HapticPattern::seconds() const {
  int ms = 0;
  for (int i = 0; i < count; ++i) ms += pulses[static_cast<size_t>(i)].ms + (i + 1 < count ? pulses[static_cast<size_t>(i)].pauseMs : 0);
  return ms / 1000.0;
}

}  // namespace engine
