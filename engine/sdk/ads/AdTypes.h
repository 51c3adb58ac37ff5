#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The three ad formats of the mediation SDK.
enum class AdFormat { Banner, Interstitial, Rewarded };
/// "banner", "interstitial" or "rewarded".
const char* adFormatName(AdFormat format);

/// Whether a consent dialog must be shown to this user, as the SDK decides at start (from the
/// user's region). The values are those the SDK reports: 0, 1, 2.
enum class ConsentDialogState { Unknown = 0, Applies = 1, DoesNotApply = 2 };

/// What the SDK reports once it has started.
struct AdSdkConfiguration {
  ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
  /// Two-letter country code of the user ("" until the SDK has started).
  std::string countryCode;
  bool isInitialized = false;
};

/// One loaded or shown ad: who served it and what the impression paid.
struct AdInfo {
  std::string adUnitIdentifier;
  std::string format;  ///< adFormatName of the unit's format
  std::string networkName;
  std::string networkPlacement;
  std::string placement;  ///< the placement passed to show (or set on a banner)
  std::string creativeIdentifier;
  double revenue = 0.0;  ///< in US dollars, for one impression
};

/// Why a load or a show did not happen. The codes follow what mediation SDKs report.
enum class AdErrorCode {
  NoFill = 204,
  NetworkError = -1000,
  NotInitialized = -5601,
  InvalidAdUnit = -5603,
  FullscreenAdNotReady = -24,
  FullscreenAdAlreadyShowing = -23,
  DisplayFailed = -4205,
};

struct AdError {
  AdErrorCode code = AdErrorCode::NoFill;
  std::string message;
};

/// The reward of a rewarded video.
struct AdReward {
  std::string label = "coins";
  int amount = 1;
};

enum class BannerPosition { TopCenter, BottomCenter };

/// Where one ad unit stands, as the debugger lists it.
enum class AdUnitState { Idle, Loading, Ready, Showing, Failed };
const char* adUnitStateName(AdUnitState state);

}  // namespace engine
