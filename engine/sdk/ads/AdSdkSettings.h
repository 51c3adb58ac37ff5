#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/sdk/ads/AdTypes.h"

namespace engine {

/// What a load of one format returns when no scripted outcome is left.
struct AdFormatBehaviour {
  /// Real seconds from a load request to its answer, drawn uniformly in [min, max].
  float loadLatencyMin = 0.3f;
  float loadLatencyMax = 1.2f;
  /// Share of loads answered with an ad (the others: no fill), once network errors are drawn.
  float fillRate = 1.0f;
  /// Share of loads that fail with a network error.
  float loadErrorRate = 0.0f;
  /// Share of shows that fail to display.
  float displayFailureRate = 0.0f;
  /// Revenue of one impression in US dollars, drawn uniformly in [min, max].
  double revenueMin = 0.001;
  double revenueMax = 0.02;
  /// Outcomes of the first loads, in order, before the rates take over: "fill", "no_fill",
  /// "network_error".
  std::vector<std::string> loadOutcomes;
  /// Outcomes of the first shows, in order: "show" or "fail".
  std::vector<std::string> displayOutcomes;
};

/// How the local mediation SDK behaves: start-up, the user's region, ad units, and per format
/// the latency, fill, failures and revenue. Every random draw comes from one generator seeded
/// with `seed`, so a run with the same settings and the same calls gives the same ads.
struct AdSdkSettings {
  /// File name looked for in the data folder, then under the resources' Config folder.
  static constexpr const char* FILE_NAME = "AdSdk.json";

  uint32_t seed = 1;
  /// Real seconds from initialize() to the started event.
  float startLatency = 0.2f;
  ConsentDialogState consentDialogState = ConsentDialogState::DoesNotApply;
  std::string countryCode = "US";
  /// Ad unit identifier → format. Empty: every unit is accepted for any format.
  std::map<std::string, AdFormat> adUnits;
  /// Networks that serve the ads, drawn per load.
  std::vector<std::string> networks = {"Lumen Ads", "Orbit Exchange", "Kestrel Media"};
  /// Real seconds before an interstitial's close button appears.
  float interstitialCloseDelay = 3.0f;
  /// Real seconds a rewarded video must be watched to earn its reward.
  float rewardedDuration = 5.0f;
  /// Real seconds between two banner ads while the banner is shown.
  float bannerRefresh = 30.0f;
  AdFormatBehaviour banner;
  AdFormatBehaviour interstitial;
  AdFormatBehaviour rewarded;

  const AdFormatBehaviour& behaviour(AdFormat format) const;
  AdFormatBehaviour& behaviour(AdFormat format);

  /// The settings described by `json`. Unknown keys and values of the wrong kind or out of range
  /// log one line each, naming `source` and the key, and keep the default.
  static AdSdkSettings fromJson(const nlohmann::json& json, std::string_view source);
  /// The settings of a file; nullopt (with one line naming the file) when it is missing or is not
  /// a JSON object.
  static std::optional<AdSdkSettings> load(const std::filesystem::path& file);
  /// The first of `files` that exists, read as load() does; the defaults when none exists or the
  /// first existing one is broken.
  static AdSdkSettings loadFirst(const std::vector<std::filesystem::path>& files);
};

}  // namespace engine
