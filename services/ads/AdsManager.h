#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/sdk/ads/AdTypes.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/hub/BaseManager.h"

namespace engine {
class AdSdk;
class Image;
}
class PGDataManager;

/// The ad controller: interstitials between games, rewarded videos on request and a banner at
/// the bottom, through the ad-mediation SDK of the world (engine::AdSdk). It starts the SDK with
/// the player's consent, keeps one ad of each format loaded, decides when an interstitial may
/// show (never on the first request of the process, then at most once per interval of real
/// time, never over the rating box), freezes the game (time scale 0) and pauses the music while
/// a full-screen ad is up, and reports every display, click and paid impression to analytics and
/// to the service store. A child of the hub (`PGManager::adsManager()`).
///
/// Every continuation handed to ShowInterstitial or ShowRewarded runs exactly once: inside the
/// call when no ad is shown, otherwise when the ad closes or fails to display.
class AdsManager : public BaseManager {
 public:
  /// The maker's privacy-policy page (the configuration's DataPrivacyUrl).
  static std::string DATA_PRIVACY_URL();

  /// Cover shown over the game while a delayed interstitial is pending and on screen.
  engine::Ref<engine::Image> iInterstitial;
  /// Turned every frame by -270 degrees per second of game time (a loading indicator).
  engine::Ref<engine::Image> iLoader;
  /// Backdrop of the banner area, visible exactly while the banner is shown.
  engine::Ref<engine::Image> iBanner;
  /// When 0 or more, replaces the configured interval between interstitials (seconds).
  float delayInterstitialOverride = -1.0f;

  /// A rewarded video is on screen.
  bool rewardedVisible() const { return _rewardedVisible; }
  void setRewardedVisible(bool v) { _rewardedVisible = v; }
  /// An interstitial is on screen.
  bool interstitialVisible() const { return _interstitialVisible; }
  void setInterstitialVisible(bool v) { _interstitialVisible = v; }
  /// Real seconds left before the next interstitial may show. The setter ignores its value.
  float delayInterstitial() const { return _delayInterstitial; }
  void setDelayInterstitial(float) {}

  /// Asks for an interstitial. `action` runs at once (result false) when none may show now;
  /// otherwise when the interstitial closes (true). `delai` >= 0 shows the cover, and > 0 waits
  /// that many seconds of game time before the ad; `force` lifts only the interval.
  bool ShowInterstitial(std::function<void()> action, float delai = -1.0f, bool force = false);
  /// Asks for a rewarded video. `action` gets true only when the video was watched to its reward;
  /// it runs at once with false when no video is ready (result false).
  bool ShowRewarded(std::function<void(bool)> action);
  /// Every interstitial condition holds and an interstitial is loaded.
  bool IsInterstitial(bool force = false) const;
  /// The rewarded format is set up and a video is loaded.
  bool IsRewardBasedVideo() const;
  bool IsInterstitialOrRewardedVisible() const { return _rewardedVisible || _interstitialVisible; }
  /// Hides or shows the banner.
  void HideBanner(bool hide);
  /// The privacy choices: the consent screen where the SDK says the consent dialog applies,
  /// otherwise the privacy-policy page in the browser.
  void DisplayGDPR();
  /// "" on this platform.
  std::string GetAppTrackingStatus() const { return ""; }
  /// Saves the global time scale and sets it to 0 / restores the saved one.
  void TimeScaleOff();
  void TimeScaleOn();
  /// The analytics record of one paid impression.
  AdData OnAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdInfo& adInfo) const;
  /// Sets every member of `data` to the record of one paid impression.
  void FillAdRevenue(AdData& data, const std::string& adUnitId, const engine::AdInfo& adInfo) const;
  void InitializeBannerAds();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  /// Builds the ads' screens ahead of the first ad when ads are configured (called while a level
  /// loads).
  void PrepareAds();
  /// Opens the ad SDK's debugger screen over everything (the settings panel's debug button).
  void ShowMediationDebugger();

  /// The banner is hidden (the last HideBanner asked so).
  bool IsBannerHidden() const { return _bannerHide; }
  /// The SDK reported that the consent dialog applies to this player.
  bool HasDataPrivacy() const { return _hasDataPrivacy; }
  bool IsInterstitialEnabled() const { return _isEnableInterstitial; }
  bool IsRewardedEnabled() const { return _isEnableRewarded; }
  bool IsBannerEnabled() const { return _isEnableBanner; }
  /// Seconds of game time the next load retry of a format waits after `failures` failed loads
  /// in a row: 2, 4, 8, ... up to a minute.
  static float RetryDelay(int failures);

 protected:
  void awake() override;
  void update() override;
  void lateUpdate() override;

 private:
  static constexpr float kLoaderDegreesPerSecond = -270.0f;
  static constexpr float kMaxRetryDelay = 60.0f;
  static constexpr const char* BANNER_PLACEMENT = "MY_BANNER_PLACEMENT";

  engine::AdSdk* sdk() const;
  AnalyticsManager* analytics() const;
  void OnSdkInitializedEvent(const engine::AdSdkConfiguration& configuration);
  void InitConsent();
  void InitAds();
  void LoaderRotate();
  void LoadInterstitial();
  void LoadRewardedAd();
  void _ShowInterstitial();
  void CreateMaxBanner();
  float GetInterstitialDelay() const;
  const std::string& GetInterstitialKey() const;
  const std::string& GetRewardedKey() const;
  const std::string& GetBannerKey() const;
  /// The stored revenues below the reporting threshold, read once.
  void ReadTooSmallRevenues(PGDataManager* store);
  void OnAdRevenuePaidEventAshfall(const std::string& adUnitId, const engine::AdInfo& adInfo);
  void PauseMusic();
  void UnPauseMusic();
  void ShowImage(const engine::Ref<engine::Image>& image, bool visible);
  /// One warning when the SDK does not know a configured ad unit; the format is then off.
  bool TurnOffUnknownUnit(engine::AdFormat format, const std::string& adUnitId, const engine::AdError& error);
  void RunInterstitialAction();
  void RunRewardedAction(bool rewarded);

  // Banner events.
  void OnBannerClicked(const std::string& adUnitId, const engine::AdInfo& adInfo);
  void OnBannerLoaded(const std::string& adUnitId, const engine::AdInfo& adInfo);
  void OnBannerLoadFailed(const std::string& adUnitId, const engine::AdError& error);
  void OnBannerRevenuePaid(const std::string& adUnitId, const engine::AdInfo& adInfo);
  // Interstitial events.
  void OnInterstitialLoaded(const std::string& adUnitId, const engine::AdInfo& adInfo);
  void OnInterstitialLoadFailed(const std::string& adUnitId, const engine::AdError& error);
  void OnInterstitialDisplayFailed(const std::string& adUnitId, const engine::AdError& error, const engine::AdInfo& adInfo);
  void OnInterstitialHidden(const std::string& adUnitId, const engine::AdInfo& adInfo);
  void OnInterstitialDisplayed(const std::string& adUnitId, const engine::AdInfo& adInfo);
  void OnInterstitialClicked(const std::string& adUnitId, const engine::AdInfo& adInfo);
  void OnInterstitialRevenuePaid(const std::string& adUnitId, const engine::AdInfo& adInfo);
  // Rewarded events.
  void OnRewardedLoaded(const std::string& adUnitId, const engine::AdInfo& adInfo);
  void OnRewardedReceivedReward(const std::string& adUnitId, const engine::AdReward& reward, const engine::AdInfo& adInfo);
  void OnRewardedHidden(const std::string& adUnitId, const engine::AdInfo& adInfo);
  void OnRewardedLoadFailed(const std::string& adUnitId, const engine::AdError& error);
  void OnRewardedDisplayFailed(const std::string& adUnitId, const engine::AdError& error, const engine::AdInfo& adInfo);
  void OnRewardedDisplayed(const std::string& adUnitId, const engine::AdInfo& adInfo);
  void OnRewardedClicked(const std::string& adUnitId, const engine::AdInfo& adInfo);
  void OnRewardedRevenuePaid(const std::string& adUnitId, const engine::AdInfo& adInfo);

  bool _rewardedVisible = false;
  bool _interstitialVisible = false;
  /// Continuation of the pending rewarded request.
  std::function<void(bool)> aRewarded;
  /// Continuation of the pending interstitial request (requests made while one is pending are
  /// chained onto it).
  std::function<void()> aInterstitial;
  bool _finishRewarded = false;
  float _delayInterstitial = 0.0f;
  bool _isEnableRewarded = false;
  bool _isEnableInterstitial = false;
  bool _isEnableBanner = false;
  bool _bannerHide = true;
  bool _hasDataPrivacy = false;
  bool _canDisplayInterstitial = false;
  engine::AdSdkConfiguration _sdkConfiguration;
  float _onDisplayTimeScale = 1.0f;
  std::map<std::string, double> _tooSmallRevenuesAF;
  bool _tooSmallRevenuesRead = false;

  /// An accepted interstitial request has not ended yet (cover, delay or ad on screen).
  bool _interstitialPending = false;
  /// An accepted rewarded request has not ended yet.
  bool _rewardedPending = false;
  int _interstitialLoadFailures = 0;
  int _rewardedLoadFailures = 0;
  engine::RoutineId _interstitialRetry = 0;
  engine::RoutineId _rewardedRetry = 0;
  bool _adsStarted = false;
  bool _warnedNoBanner = false;
};
