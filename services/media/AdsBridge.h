#pragma once

#include "services/ads/AdsManager.h"

/// The settings panel's way into the ad controller's privacy choices and the ad network's
/// debugger screen. A build whose controller offers neither (or has no controller) gets false
/// back, and the panel says so instead of doing nothing.
namespace AdsBridge {

/// Opens the privacy choices (the ad controller's DisplayGDPR); false when they cannot open.
template <class Ads>
bool OpenPrivacy(Ads* ads) {
  if constexpr (requires { ads->DisplayGDPR(); }) {
    if (!ads) return false;
    ads->DisplayGDPR();
    return true;
  } else {
    return false;
  }
}

/// Opens the ad network's debugger screen (ShowMediationDebugger); false when it cannot open.
template <class Ads>
bool OpenDebugger(Ads* ads) {
  if constexpr (requires { ads->ShowMediationDebugger(); }) {
    if (!ads) return false;
    ads->ShowMediationDebugger();
    return true;
  } else {
    return false;
  }
}

}  // namespace AdsBridge
