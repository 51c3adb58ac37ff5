/*
 * Runs the whole life of the ads: awake() configures and starts the SDK, its initialized event
 * settles consent, and InitAds() then subscribes to each configured format and loads the first
 * full-screen ads. A Show call stores the caller's continuation, pauses the music and sets a
 * pending flag; the SDK's hidden or display-failed event undoes this, loads the next ad and runs
 * the continuation. The displayed and hidden events of both full-screen formats share one saved
 * time scale, which works because the pending flags let only one such request through at a time.
 */
#include "services/ads/AdsManager.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/sdk/ads/AdSdk.h"
#include "engine/ui/Image.h"
#include "services/ads/GdprManager.h"
#include "services/analytics/MmpManager.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"
#include "services/media/RateManager.h"
#include "services/media/SoundManager.h"


std::string AdsManager::DATA_PRIVACY_URL() { return pgConfig().DataPrivacyUrl; }

engine::AdSdk* AdsManager::sdk() const { return engine::AdSdk::of(world()); }

AnalyticsManager* AdsManager::analytics() const {
  PGManager* hub = pgManager();
  return hub ? hub->analyticsManager() : nullptr;
}

const std::string& AdsManager::GetInterstitialKey() const { return pgConfig().AndroidInterstitial; }
const std::string& AdsManager::GetRewardedKey() const { return pgConfig().AndroidRewarded; }
const std::string& AdsManager::GetBannerKey() const { return pgConfig().AndroidBanner; }

// An override of 0 counts and means no interval at all; a negative one, such as the default -1,
// falls back to the configuration.
float AdsManager::GetInterstitialDelay() const {
  return delayInterstitialOverride >= 0.0f ? delayInterstitialOverride : pgConfig().InterstitialInterval;
}

// One failure gives 2 s, five give 2 * 16 = 32 s, and six would give 64 s but are capped at 60.
// The clamp keeps the shift within an int for any count, and a count of 0 also gives 2 s.
float AdsManager::RetryDelay(int failures) {
  const int doublings = std::clamp(failures - 1, 0, 16);
  return std::min(2.0f * static_cast<float>(1 << doublings), kMaxRetryDelay);
}

void AdsManager::ShowImage(const engine::Ref<engine::Image>& image, bool visible) {
  if (engine::Image* i = image.get()) i->gameObject().setActive(visible);
}

void AdsManager::awake() {
  BaseManager::awake();
  ShowImage(iBanner, false);
  ShowImage(iInterstitial, false);
  const PGConfig& config = pgConfig();
  // With no ad unit at all the SDK is never started, so no format gets enabled and every Show call
  // takes its refusal path.
  if (GetInterstitialKey().empty() && GetRewardedKey().empty() && GetBannerKey().empty()) {
    config.LogWarning("[Ads] not init");
    return;
  }
  std::string missing;
  if (GetInterstitialKey().empty()) missing += "interstitial";
  if (GetRewardedKey().empty()) missing += missing.empty() ? "rewarded" : ", rewarded";
  if (GetBannerKey().empty()) missing += missing.empty() ? "banner" : ", banner";
  if (!missing.empty()) config.LogWarning("[Ads] no ad unit for: " + missing + "; those formats are off");

  PGManager* hub = pgManager();
  if (hub && hub->mmpManager()) hub->mmpManager()->Init();

  engine::AdSdk* ads = sdk();
  if (!ads) {
    engine::Log::warning("[Ads] no ad SDK in this world: the game runs without ads");
    return;
  }
  // Subscribed before initialize(), so the event is heard even if it is raised during that call.
  // The key, user id and logging are likewise set first.
  ads->onSdkInitialized().addListener(this, &AdsManager::OnSdkInitializedEvent);
  ads->setSdkKey(config.AdSdkKey);
  ads->setUserId(config.deviceKey());
  ads->setVerboseLogging(config.HasLog(PGLogCategories::ApplovinMax));
  ads->initialize();
}

void AdsManager::OnSdkInitializedEvent(const engine::AdSdkConfiguration& configuration) {
  _sdkConfiguration = configuration;
  _hasDataPrivacy = configuration.consentDialogState == engine::ConsentDialogState::Applies;
  PGManager* hub = pgManager();
  PGDataManager* store = hub ? hub->dataManager() : nullptr;
  GdprManager* gdpr = hub ? hub->gdprManager() : nullptr;
  // Where the consent dialog applies, a player who has never answered is asked before any ad
  // is requested; the ads start with the answer.
  if (_hasDataPrivacy && gdpr && store && !store->HasGdprAnswer()) {
    // No ad is set up until the consent screen calls back. Consent goes first in both paths, so
    // the first load request already carries the player's answer.
    gdpr->Show([this] {
      InitConsent();
      InitAds();
    });
    return;
  }
  InitConsent();
  InitAds();
}

// Reads the stored answer afresh on each call, which is why DisplayGDPR() runs it again after the
// player may have changed the choice.
void AdsManager::InitConsent() {
  engine::AdSdk* ads = sdk();
  if (!ads) return;
  PGManager* hub = pgManager();
  PGDataManager* store = hub ? hub->dataManager() : nullptr;
  ads->setHasUserConsent(store ? store->GetGdprAds() : true);
  ads->setIsAgeRestrictedUser(false);
}

void AdsManager::InitAds() {
  // Listeners, banner and first loads are set up once, even if the initialized event is raised
  // again.
  if (_adsStarted) return;
  _adsStarted = true;
  PGManager* hub = pgManager();
  PGDataManager* store = hub ? hub->dataManager() : nullptr;
  ReadTooSmallRevenues(store);
  InitializeBannerAds();
  InitializeInterstitialAds();
  InitializeRewardedAds();
}

void AdsManager::InitializeBannerAds() {
  engine::AdSdk* ads = sdk();
  if (GetBannerKey().empty() || !ads) return;
  // Has to be set before HideBanner() below, which returns early while the format is off.
  _isEnableBanner = true;
  CreateMaxBanner();
  engine::AdFormatEvents& e = ads->bannerEvents();
  e.clicked.addListener(this, &AdsManager::OnBannerClicked);
  e.loaded.addListener(this, &AdsManager::OnBannerLoaded);
  e.revenuePaid.addListener(this, &AdsManager::OnBannerRevenuePaid);
  e.loadFailed.addListener(this, &AdsManager::OnBannerLoadFailed);
  // The argument means "hide", so false shows the banner; otherwise it stays hidden until someone
  // calls HideBanner(false).
  if (pgConfig().BannerDisplayOnInit) HideBanner(false);
  e.revenuePaid.addListener(this, &AdsManager::OnAdRevenuePaidEventAshfall);
}

void AdsManager::CreateMaxBanner() {
  engine::AdSdk* ads = sdk();
  if (!ads) return;
  ads->createBanner(GetBannerKey(), engine::BannerPosition::BottomCenter);
  ads->setBannerPlacement(GetBannerKey(), BANNER_PLACEMENT);
}

void AdsManager::InitializeInterstitialAds() {
  engine::AdSdk* ads = sdk();
  if (GetInterstitialKey().empty() || !ads) return;
  _isEnableInterstitial = true;
  // The interval starts counting here, so an unforced interstitial has to wait one full interval
  // after the ads start, not just after an earlier ad.
  _delayInterstitial = GetInterstitialDelay();
  engine::AdFormatEvents& e = ads->interstitialEvents();
  e.loaded.addListener(this, &AdsManager::OnInterstitialLoaded);
  e.loadFailed.addListener(this, &AdsManager::OnInterstitialLoadFailed);
  e.displayFailed.addListener(this, &AdsManager::OnInterstitialDisplayFailed);
  e.hidden.addListener(this, &AdsManager::OnInterstitialHidden);
  e.displayed.addListener(this, &AdsManager::OnInterstitialDisplayed);
  e.clicked.addListener(this, &AdsManager::OnInterstitialClicked);
  e.revenuePaid.addListener(this, &AdsManager::OnInterstitialRevenuePaid);
  e.revenuePaid.addListener(this, &AdsManager::OnAdRevenuePaidEventAshfall);
  // Loading comes after the subscriptions so that its outcome, good or bad, reaches the handlers
  // above.
  LoadInterstitial();
}

void AdsManager::InitializeRewardedAds() {
  engine::AdSdk* ads = sdk();
  if (GetRewardedKey().empty() || !ads) return;
  _isEnableRewarded = true;
  engine::AdFormatEvents& e = ads->rewardedEvents();
  e.loaded.addListener(this, &AdsManager::OnRewardedLoaded);
  // The reward is an event of the SDK object itself, not one of the per-format events.
  ads->onRewardedAdReceivedReward().addListener(this, &AdsManager::OnRewardedReceivedReward);
  e.hidden.addListener(this, &AdsManager::OnRewardedHidden);
  e.loadFailed.addListener(this, &AdsManager::OnRewardedLoadFailed);
  e.displayFailed.addListener(this, &AdsManager::OnRewardedDisplayFailed);
  e.displayed.addListener(this, &AdsManager::OnRewardedDisplayed);
  e.clicked.addListener(this, &AdsManager::OnRewardedClicked);
  e.revenuePaid.addListener(this, &AdsManager::OnRewardedRevenuePaid);
  e.revenuePaid.addListener(this, &AdsManager::OnAdRevenuePaidEventAshfall);
  LoadRewardedAd();
}

void AdsManager::LoadInterstitial() {
  engine::AdSdk* ads = sdk();
  // Once TurnOffUnknownUnit() has cleared the flag, later reloads and retries end here without
  // reaching the SDK.
  if (!_isEnableInterstitial || !ads) return;
  ads->loadInterstitial(GetInterstitialKey());
}

void AdsManager::LoadRewardedAd() {
  engine::AdSdk* ads = sdk();
  if (!_isEnableRewarded || !ads) return;
  ads->loadRewardedAd(GetRewardedKey());
}

void AdsManager::_ShowInterstitial() {
  if (engine::AdSdk* ads = sdk()) {
    ads->showInterstitial(GetInterstitialKey());
  } else {
    // Without the SDK nothing would ever end the request.
    ShowImage(iInterstitial, false);
    UnPauseMusic();
    RunInterstitialAction();
  }
}

void AdsManager::update() {
  LoaderRotate();
  // Unscaled time keeps the interval running while the game is paused or slowed. The value may end
  // slightly below zero, which IsInterstitial() accepts.
  if (_delayInterstitial > 0.0f) _delayInterstitial -= world().time().unscaledDeltaTime;
}

// A scale set by other code while an ad is up is overwritten here and is not kept: the hidden
// event restores the one saved when the ad appeared.
void AdsManager::lateUpdate() {
  // The game stays frozen for as long as the ad is up, whatever set the scale meanwhile.
  if (IsInterstitialOrRewardedVisible()) world().time().timeScale = 0.0f;
}

void AdsManager::LoaderRotate() {
  engine::Image* loader = iLoader.get();
  if (!loader) return;
  engine::Transform& t = loader->transform();
  // Scaled time, so the loader stands still while the game is frozen. A frame of 0.1 s turns it by
  // -27 degrees about its own z axis.
  const float degrees = world().time().deltaTime * kLoaderDegreesPerSecond;
  if (degrees == 0.0f) return;
  t.setLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)));
}

bool AdsManager::IsInterstitial(bool force) const {
  // False until ShowInterstitial() has refused a request once; `force` does not lift this.
  if (!_canDisplayInterstitial) return false;
  if (!_isEnableInterstitial) return false;
  if (!(_delayInterstitial <= 0.0f || force)) return false;
  PGManager* hub = pgManager();
  // The rating box blocks forced requests too.
  if (hub && hub->rateManager() && hub->rateManager()->IsShow()) return false;
  engine::AdSdk* ads = sdk();
  return ads && ads->isInterstitialReady(GetInterstitialKey());
}

bool AdsManager::IsRewardBasedVideo() const {
  engine::AdSdk* ads = sdk();
  return _isEnableRewarded && ads && ads->isRewardedAdReady(GetRewardedKey());
}

// The first request is always refused, because _canDisplayInterstitial starts false and is set
// only on the refusal path. For example, a first call runs its action at once and returns false; a
// second is accepted if the interval is over, an ad is ready and the rating box is closed.
bool AdsManager::ShowInterstitial(std::function<void()> action, float delai, bool force) {
  if (_interstitialPending) {
    // A request while another waits for its ad: both continuations run, in order, when that ad
    // ends, so neither is lost.
    aInterstitial = [first = std::move(aInterstitial), second = std::move(action)] {
      // Either one may be empty, since a null action is accepted, and calling an empty
      // std::function throws.
      if (first) first();
      if (second) second();
    };
    // Accepted on the strength of the ad already pending; this call's own `delai` and `force` have
    // no effect.
    return true;
  }
  if (_rewardedPending || !IsInterstitial(force)) {
    _canDisplayInterstitial = true;
    if (action) action();
    return false;
  }
  // With -1 there is no cover and the ad starts at once, with 0 the cover appears and the ad still
  // starts at once, and with 2 the cover stays up for two seconds first.
  ShowImage(iInterstitial, delai >= 0.0f);
  PauseMusic();
  aInterstitial = std::move(action);
  // The action and this flag must be in place before the show call, which can finish the request
  // on the spot when there is no SDK. Set afterwards, the flag would stay true and every later
  // request would be chained to an ad that never ends.
  _interstitialPending = true;
  if (delai <= 0.0f) {
    _ShowInterstitial();
  } else {
    invokeAfter(delai, [this] { _ShowInterstitial(); });
  }
  return true;
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
  // One full-screen ad at a time: a request while one is pending leaves that one's continuation
  // alone and gets no reward.
  if (_rewardedPending || _interstitialPending || !IsRewardBasedVideo()) {
    if (action) action(false);
    return false;
  }
  aRewarded = std::move(action);
  PauseMusic();
  // Forgets the result of the previous video, so closing this one early does not count as watched.
  _finishRewarded = false;
  _rewardedPending = true;
  // sdk() is not checked here because IsRewardBasedVideo() has just found it non-null.
  sdk()->showRewardedAd(GetRewardedKey());
  return true;
}

// The member and the flag are cleared before the action runs, so an action that asks for another
// ad starts a fresh request instead of joining the one that is ending. The explicit null is needed
// because a moved-from std::function has an unspecified state.
void AdsManager::RunInterstitialAction() {
  std::function<void()> action = std::move(aInterstitial);
  aInterstitial = nullptr;
  _interstitialPending = false;
  if (action) action();
}

// Cleans up before calling, as RunInterstitialAction() does, so the action may itself ask for
// another ad.
void AdsManager::RunRewardedAction(bool rewarded) {
  std::function<void(bool)> action = std::move(aRewarded);
  aRewarded = nullptr;
  _rewardedPending = false;
  if (action) action(rewarded);
}

void AdsManager::HideBanner(bool hide) {
  if (!_isEnableBanner) {
    // Said once: a game without a banner may ask on every screen.
    if (!_warnedNoBanner) pgConfig().LogWarning("[Ads] not init");
    _warnedNoBanner = true;
    // _bannerHide is left untouched here, so a request made while the format is off is not
    // remembered for later.
    return;
  }
  _bannerHide = hide;
  if (engine::AdSdk* ads = sdk()) {
    if (hide) ads->hideBanner(GetBannerKey());
    else ads->showBanner(GetBannerKey());
  }
  ShowImage(iBanner, !hide);
}

void AdsManager::DisplayGDPR() {
  if (!_hasDataPrivacy) {
    engine::openUrl(DATA_PRIVACY_URL());
    return;
  }
  bool hide = false;
  // The local `hide` records that this call took down a visible banner. It is captured by value,
  // so a banner that was already hidden stays hidden after the consent screen.
  if (!_bannerHide) {
    HideBanner(true);
    hide = true;
  }
  auto done = [this, hide] {
    InitConsent();
    if (hide) {
      HideBanner(true);
      HideBanner(false);
    }
  };
  PGManager* hub = pgManager();
  if (GdprManager* gdpr = hub ? hub->gdprManager() : nullptr) {
    gdpr->Show(done);
  } else {
    // With no consent screen to wait for, the stored answer is sent again and the banner comes
    // straight back.
    done();
  }
}

// Whichever of PrepareAds() and InitAds() comes first does the read. A missing store yields an
// empty map, and the read is not tried again.
void AdsManager::ReadTooSmallRevenues(PGDataManager* store) {
  if (_tooSmallRevenuesRead) return;
  _tooSmallRevenuesRead = true;
  _tooSmallRevenuesAF = store ? store->GetAshfallRevenue() : std::map<std::string, double>{};
}

void AdsManager::PrepareAds() {
  // Read while a level loads rather than when the SDK starts, which happens during play; only
  // this manager writes the map, and only once the SDK has started.
  if (PGManager* hub = pgManager()) ReadTooSmallRevenues(hub->dataManager());
  if (GetInterstitialKey().empty() && GetRewardedKey().empty() && GetBannerKey().empty()) return;
  if (engine::AdSdk* ads = sdk()) ads->prepare();
}

void AdsManager::ShowMediationDebugger() {
  if (engine::AdSdk* ads = sdk()) {
    ads->openDebugger();
  } else {
    engine::Log::warning("[Ads] no ad SDK in this world: no debugger to show");
  }
}

// There is a single saved scale, shared with the displayed and hidden events, so these calls
// cannot be nested: a second save while frozen would store 0, and restoring would leave the game
// stopped.
void AdsManager::TimeScaleOff() {
  _onDisplayTimeScale = world().time().timeScale;
  world().time().timeScale = 0.0f;
}

void AdsManager::TimeScaleOn() { world().time().timeScale = _onDisplayTimeScale; }

void AdsManager::PauseMusic() {
  PGManager* hub = pgManager();
  if (SoundManager* sound = hub ? hub->soundManager() : nullptr) sound->PauseMusic();
}

void AdsManager::UnPauseMusic() {
  PGManager* hub = pgManager();
  if (SoundManager* sound = hub ? hub->soundManager() : nullptr) sound->UnPauseMusic();
}

AdData AdsManager::OnAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdInfo& adInfo) const {
  AdData data;
  FillAdRevenue(data, adUnitId, adInfo);
  return data;
}

void AdsManager::FillAdRevenue(AdData& data, const std::string& adUnitId, const engine::AdInfo& adInfo) const {
  data.revenue = static_cast<float>(adInfo.revenue);
  engine::AdSdk* ads = sdk();
  // Prefers the SDK's current configuration; the copy kept from the initialized event serves when
  // the SDK is gone.
  data.country_code = ads ? ads->sdkConfiguration().countryCode : _sdkConfiguration.countryCode;
  data.network_name = adInfo.networkName;
  data.network_placement = adInfo.networkPlacement;
  data.placement = adInfo.placement;
  // Falls back to the unit the event was raised for when the ad info carries none.
  data.ad_unit_id = adInfo.adUnitIdentifier.empty() ? adUnitId : adInfo.adUnitIdentifier;
  data.creative_id = adInfo.creativeIdentifier;
}

void AdsManager::OnAdRevenuePaidEventAshfall(const std::string&, const engine::AdInfo&) {}

// Returns true only for an unknown ad unit, which tells the load-failure handlers not to schedule
// a retry. Any other error leaves the format on.
bool AdsManager::TurnOffUnknownUnit(engine::AdFormat format, const std::string& adUnitId, const engine::AdError& error) {
  if (error.code != engine::AdErrorCode::InvalidAdUnit) return false;
  bool* enabled = format == engine::AdFormat::Banner         ? &_isEnableBanner
                  : format == engine::AdFormat::Interstitial ? &_isEnableInterstitial
                                                             : &_isEnableRewarded;
  // The flag is still set only the first time, so repeated failures of the same format warn once.
  if (*enabled) {
    engine::Log::warning("[Ads] the ad network does not know the " + std::string(engine::adFormatName(format)) +
                         " ad unit '" + adUnitId + "': " + engine::adFormatName(format) + " ads are off");
  }
  *enabled = false;
  // The banner's backdrop would otherwise remain with no banner on it.
  if (format == engine::AdFormat::Banner) ShowImage(iBanner, false);
  return true;
}

// --- Banner ---

void AdsManager::OnBannerClicked(const std::string&, const engine::AdInfo&) {
  if (AnalyticsManager* a = analytics()) a->BannerClick();
}

// No displayed event is subscribed for banners, so each load is what gets reported as a show.
void AdsManager::OnBannerLoaded(const std::string&, const engine::AdInfo&) {
  if (AnalyticsManager* a = analytics()) a->BannerShow();
}

// Unlike the full-screen formats, no retry is scheduled here for other errors.
void AdsManager::OnBannerLoadFailed(const std::string& adUnitId, const engine::AdError& error) {
  TurnOffUnknownUnit(engine::AdFormat::Banner, adUnitId, error);
}

void AdsManager::OnBannerRevenuePaid(const std::string& adUnitId, const engine::AdInfo& adInfo) {
  // The new record is added to the session's banner list and filled in place; without analytics
  // the impression is not recorded.
  if (AnalyticsManager* a = analytics()) FillAdRevenue(a->AddAdRecord(a->GetSession().ads_banner), adUnitId, adInfo);
}

// --- Interstitial ---

void AdsManager::OnInterstitialLoaded(const std::string&, const engine::AdInfo&) { _interstitialLoadFailures = 0; }

void AdsManager::OnInterstitialLoadFailed(const std::string& adUnitId, const engine::AdError& error) {
  if (TurnOffUnknownUnit(engine::AdFormat::Interstitial, adUnitId, error)) return;
  _interstitialLoadFailures += 1;
  // One timer at a time: a failure that arrives while a retry is waiting raises the count, and so
  // the next delay, but does not add a second load. An id of 0 means no retry is waiting.
  if (_interstitialRetry) return;
  _interstitialRetry = invokeAfter(RetryDelay(_interstitialLoadFailures), [this] {
    // Cleared before loading, so a failure of this very load can schedule the next retry.
    _interstitialRetry = 0;
    LoadInterstitial();
  });
}

// Ends the request without restarting the interval or touching the time scale, both of which
// belong to an ad that was really displayed.
void AdsManager::OnInterstitialDisplayFailed(const std::string&, const engine::AdError&, const engine::AdInfo&) {
  LoadInterstitial();
  UnPauseMusic();
  ShowImage(iInterstitial, false);
  RunInterstitialAction();
}

void AdsManager::OnInterstitialHidden(const std::string&, const engine::AdInfo&) {
  // The scale is restored and the visible flag cleared before the continuation runs. Otherwise it
  // would start in a frozen game, and lateUpdate() would keep forcing the scale to 0.
  world().time().timeScale = _onDisplayTimeScale;
  _interstitialVisible = false;
  LoadInterstitial();
  UnPauseMusic();
  ShowImage(iInterstitial, false);
  // The interval restarts before the continuation runs, so a request it makes waits too.
  _delayInterstitial = GetInterstitialDelay();
  RunInterstitialAction();
}

void AdsManager::OnInterstitialDisplayed(const std::string&, const engine::AdInfo&) {
  _interstitialVisible = true;
  // Must be saved before the next line zeroes it, or closing the ad would restore 0.
  _onDisplayTimeScale = world().time().timeScale;
  world().time().timeScale = 0.0f;
  if (AnalyticsManager* a = analytics()) a->InterstitialShow();
  PGManager* hub = pgManager();
  if (PGDataManager* store = hub ? hub->dataManager() : nullptr) store->IncrementInterstitialsNb();
}

void AdsManager::OnInterstitialClicked(const std::string&, const engine::AdInfo&) {
  if (AnalyticsManager* a = analytics()) a->InterstitialClick();
}

void AdsManager::OnInterstitialRevenuePaid(const std::string& adUnitId, const engine::AdInfo& adInfo) {
  if (AnalyticsManager* a = analytics()) {
    FillAdRevenue(a->AddAdRecord(a->GetSession().ads_interstitial), adUnitId, adInfo);
  }
}

// --- Rewarded ---

void AdsManager::OnRewardedLoaded(const std::string&, const engine::AdInfo&) { _rewardedLoadFailures = 0; }

void AdsManager::OnRewardedReceivedReward(const std::string&, const engine::AdReward&, const engine::AdInfo&) {
  // Only notes the reward; the caller hears of it from OnRewardedHidden(). The action therefore
  // gets true only if this event comes before the hidden one.
  _finishRewarded = true;
}

// Mirrors the interstitial's ending, except that the interval between interstitials is not
// restarted, so a rewarded video does not postpone the next one.
void AdsManager::OnRewardedHidden(const std::string&, const engine::AdInfo&) {
  world().time().timeScale = _onDisplayTimeScale;
  _rewardedVisible = false;
  LoadRewardedAd();
  UnPauseMusic();
  RunRewardedAction(_finishRewarded);
}

void AdsManager::OnRewardedLoadFailed(const std::string& adUnitId, const engine::AdError& error) {
  if (TurnOffUnknownUnit(engine::AdFormat::Rewarded, adUnitId, error)) return;
  // Counted apart from interstitial failures, so trouble with one format does not lengthen the
  // other's waits.
  _rewardedLoadFailures += 1;
  if (_rewardedRetry) return;
  _rewardedRetry = invokeAfter(RetryDelay(_rewardedLoadFailures), [this] {
    _rewardedRetry = 0;
    LoadRewardedAd();
  });
}

void AdsManager::OnRewardedDisplayFailed(const std::string&, const engine::AdError&, const engine::AdInfo&) {
  LoadRewardedAd();
  UnPauseMusic();
  // Passes false whatever _finishRewarded holds, since the video never got on screen.
  RunRewardedAction(false);
}

void AdsManager::OnRewardedDisplayed(const std::string&, const engine::AdInfo&) {
  _rewardedVisible = true;
  // Uses the same saved scale as the interstitial, taken before the freeze for OnRewardedHidden()
  // to put back.
  _onDisplayTimeScale = world().time().timeScale;
  world().time().timeScale = 0.0f;
  if (AnalyticsManager* a = analytics()) a->RewardedShow();
  PGManager* hub = pgManager();
  if (PGDataManager* store = hub ? hub->dataManager() : nullptr) store->IncrementRewardedsNb();
}

void AdsManager::OnRewardedClicked(const std::string&, const engine::AdInfo&) {
  if (AnalyticsManager* a = analytics()) a->RewardedClick();
}

void AdsManager::OnRewardedRevenuePaid(const std::string& adUnitId, const engine::AdInfo& adInfo) {
  if (AnalyticsManager* a = analytics()) {
    FillAdRevenue(a->AddAdRecord(a->GetSession().ads_rewarded), adUnitId, adInfo);
  }
}
