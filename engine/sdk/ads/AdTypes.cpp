/*
 * Turns ad formats and ad unit states into fixed English texts; the returned pointers are string
 * literals, so callers must not free them.
 */
#include "engine/sdk/ads/AdTypes.h"

namespace engine {

const char* adFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
  }
  // Reached only by a value that matches no enumerator.
  return "?";
}

const char* adUnitStateName(AdUnitState state) {
  switch (state) {
    case AdUnitState::Idle: return "not loaded";
    case AdUnitState::Loading: return "loading";
    case AdUnitState::Ready: return "ready";
    case AdUnitState::Showing: return "on screen";
    case AdUnitState::Failed: return "failed";
  }
  return "?";
}

}  // namespace engine
