#pragma once

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/SpareNodes.h"
#include "engine/core/System.h"
#include "engine/sdk/ads/AdSdkSettings.h"
#include "engine/sdk/ads/AdTypes.h"

namespace engine {

class AdDebuggerView;
class AdOverlay;
class Button;
class World;

/// The events of one ad format. Every event carries the ad unit identifier.
struct AdFormatEvents {
  Event<const std::string&, const AdInfo&> loaded;
  Event<const std::string&, const AdError&> loadFailed;
  Event<const std::string&, const AdInfo&> displayed;
  Event<const std::string&, const AdError&, const AdInfo&> displayFailed;
  Event<const std::string&, const AdInfo&> clicked;
  Event<const std::string&, const AdInfo&> hidden;
  Event<const std::string&, const AdInfo&> revenuePaid;
};

/// What the SDK knows about one ad unit (the debugger lists these).
struct AdUnitReport {
  std::string id;
  AdFormat format = AdFormat::Interstitial;
  AdUnitState state = AdUnitState::Idle;
  AdError lastError;
  int loads = 0;
  int fills = 0;
  int failures = 0;  ///< loads that ended without an ad
  int impressions = 0;
  int clicks = 0;
  double revenue = 0.0;
  bool bannerShown = false;
};

/// A local ad-mediation SDK that behaves like a real one, on the main thread of one world.
///
/// It starts after a short delay and reports the user's region, loads ads per ad unit with a
/// latency, a fill rate and failures drawn from its settings (seeded, so runs repeat), and shows
/// them above everything else through the world's interface: a banner strip at the bottom, an
/// interstitial whose close button appears after a few seconds, and a rewarded video that grants
/// its reward only when watched to the end. A full-screen ad takes every touch while it is up.
///
/// Its clocks are real time (the world's unscaled time), so the ads run while the game's time
/// scale is 0. Events are queued and delivered in the frame step (phase 4 of the frame), in the
/// order they happened: a call never raises an event from inside itself.
class AdSdk final : public System {
 public:
  explicit AdSdk(World& world, AdSdkSettings settings = {});
  ~AdSdk() override;
  AdSdk(const AdSdk&) = delete;
  AdSdk& operator=(const AdSdk&) = delete;

  /// The SDK of a world, or nullptr when the world has none.
  static AdSdk* of(const World& world);

  int order() const override { return 450; }
  void frameStep(World& world) override;

  /// Replaces the behaviour; takes effect for the loads and shows that follow (the generator is
  /// seeded again).
  void setSettings(AdSdkSettings settings);
  const AdSdkSettings& settings() const { return settings_; }

  // --- Start-up ---
  Event<const AdSdkConfiguration&>& onSdkInitialized() { return onSdkInitialized_; }
  /// The account key: 86 letters, digits, '_' or '-'. Never logged or shown.
  void setSdkKey(const std::string& key) { sdkKey_ = key; }
  void setUserId(const std::string& id) { userId_ = id; }
  const std::string& userId() const { return userId_; }
  void setVerboseLogging(bool on) { verbose_ = on; }
  bool verboseLogging() const { return verbose_; }
  /// Starts the SDK; the started event follows after the start latency. Without a valid key it
  /// logs one error and never starts (no ad is ever loaded).
  void initialize();
  bool isInitialized() const { return configuration_.isInitialized; }
  const AdSdkConfiguration& sdkConfiguration() const { return configuration_; }
  /// Whether `key` has the form of an account key.
  static bool isValidSdkKey(const std::string& key);

  /// Builds what the SDK puts on screen ahead of the first ad, so that showing one makes no
  /// objects; a game calls it while it loads (the first ad does it otherwise).
  void prepare();

  // --- Privacy ---
  /// Consent to personalised ads. Until it is set, ads are personalised; without it they are
  /// not, and pay less.
  void setHasUserConsent(bool consent);
  bool hasUserConsent() const { return hasUserConsent_; }
  bool isUserConsentSet() const { return consentSet_; }
  void setIsAgeRestrictedUser(bool restricted) { ageRestricted_ = restricted; }
  bool isAgeRestrictedUser() const { return ageRestricted_; }

  // --- Banner ---
  /// Creates the banner of an ad unit (hidden) and starts loading it.
  void createBanner(const std::string& adUnit, BannerPosition position);
  void setBannerPlacement(const std::string& adUnit, std::string_view placement);
  void showBanner(const std::string& adUnit);
  void hideBanner(const std::string& adUnit);
  bool isBannerShown(const std::string& adUnit) const;

  // --- Interstitial and rewarded ---
  void loadInterstitial(const std::string& adUnit) { load(adUnit, AdFormat::Interstitial); }
  bool isInterstitialReady(const std::string& adUnit) const { return isReady(adUnit, AdFormat::Interstitial); }
  void showInterstitial(const std::string& adUnit, const std::string& placement = "", const std::string& customData = "") {
    show(adUnit, AdFormat::Interstitial, placement, customData);
  }
  void loadRewardedAd(const std::string& adUnit) { load(adUnit, AdFormat::Rewarded); }
  bool isRewardedAdReady(const std::string& adUnit) const { return isReady(adUnit, AdFormat::Rewarded); }
  void showRewardedAd(const std::string& adUnit, const std::string& placement = "", const std::string& customData = "") {
    show(adUnit, AdFormat::Rewarded, placement, customData);
  }

  AdFormatEvents& bannerEvents() { return events_[0]; }
  AdFormatEvents& interstitialEvents() { return events_[1]; }
  AdFormatEvents& rewardedEvents() { return events_[2]; }
  AdFormatEvents& events(AdFormat format) { return events_[static_cast<size_t>(format)]; }
  Event<const std::string&, const AdReward&, const AdInfo&>& onRewardedAdReceivedReward() { return onReward_; }

  // --- What is on screen ---
  /// An interstitial or a rewarded video is on screen.
  bool isFullscreenAdShowing() const { return showing_.unit != nullptr; }
  /// The format on screen, when isFullscreenAdShowing().
  AdFormat showingFormat() const;
  /// Real seconds the full-screen ad has been on screen.
  double showingSeconds() const;
  /// The rewarded video on screen has been watched to the end.
  bool showingRewardGranted() const { return showing_.rewardGranted; }
  /// The close button of the full-screen ad or of the debugger, when one is on screen and can
  /// be tapped; nullptr otherwise. (The debugger's is returned while it is open.)
  Button* visibleCloseButton() const;
  /// The button of the full-screen ad's creative (a tap counts a click), or nullptr.
  Button* adActionButton() const;
  /// The banner strip's button (a tap counts a click), or nullptr when no banner is on screen.
  Button* bannerButton() const;
  /// Closes the full-screen ad as its close button does (also before the button appears: the
  /// system back gesture).
  void closeFullscreenAd();
  /// A tap on the ad on screen (its creative), as its button does.
  void clickFullscreenAd();
  /// A tap on the banner.
  void clickBanner(const std::string& adUnit);

  // --- Debugger ---
  /// A screen listing every ad unit and its state, above everything (it has a close button).
  void openDebugger();
  void closeDebugger();
  bool isDebuggerOpen() const { return debuggerOpen_; }
  /// Every ad unit the game has used, in identifier order.
  std::vector<AdUnitReport> units() const;
  /// Grows whenever something the debugger lists changes.
  uint64_t revision() const { return revision_; }
  /// The unit rows the debugger shows now.
  std::vector<std::string> debuggerRows() const;

 private:
  struct Unit {
    AdUnitReport report;
    AdInfo ad;       ///< the loaded ad (state Ready), or the one on screen
    AdInfo pending;  ///< the ad the load in progress will bring
    double answerAt = 0.0;
    AdErrorCode pendingOutcome = AdErrorCode::NoFill;
    bool pendingFill = false;
    // Banners only.
    BannerPosition position = BannerPosition::BottomCenter;
    std::string placement;
    bool created = false;
    bool hasAd = false;      ///< a banner ad is there to show
    bool impressed = false;  ///< the banner ad has been counted as seen
    double refreshAt = 0.0;
  };
  /// An event waiting for the frame step, with a copy of what it carries as it was when queued.
  enum class Queued { SdkInitialized, Loaded, LoadFailed, Displayed, DisplayFailed, Clicked, Hidden, RevenuePaid, Reward };
  struct QueuedEvent {
    Queued kind = Queued::Loaded;
    AdFormat format = AdFormat::Banner;
    std::string adUnit;
    AdInfo ad;
    AdError error;
  };
  /// Events in slots that are refilled, so their texts keep their room from frame to frame.
  struct EventQueue {
    std::vector<QueuedEvent> slots;
    size_t size = 0;
  };
  struct Showing {
    Unit* unit = nullptr;
    double startedAt = 0.0;
    bool rewardGranted = false;
  };

  double now() const;
  /// Uniform in [0, 1), and in [lo, hi), from the seeded generator.
  double uniform();
  double uniform(double lo, double hi);
  void grantRewardIfWatched();
  void refreshDebugger();
  void load(const std::string& adUnit, AdFormat format);
  bool isReady(const std::string& adUnit, AdFormat format) const;
  void show(const std::string& adUnit, AdFormat format, const std::string& placement, const std::string& customData);
  /// The unit, created on first use; nullptr (with the error to report) when the settings do not
  /// know it for this format.
  Unit* unitFor(const std::string& adUnit, AdFormat format, AdError& error);
  Unit* findUnit(const std::string& adUnit);
  const Unit* findUnit(const std::string& adUnit) const;
  void startLoad(Unit& unit);
  void answerLoad(Unit& unit);
  void bannerImpression(Unit& unit);
  /// The next ad the unit's load brings, drawn into `out`.
  void drawAd(const Unit& unit, AdInfo& out);
  bool drawDisplayFailure(AdFormat format);
  QueuedEvent& queue(Queued kind, AdFormat format, const std::string& adUnit);
  void queue(Queued kind, AdFormat format, const std::string& adUnit, const AdInfo& ad);
  void queue(Queued kind, AdFormat format, const std::string& adUnit, const AdError& error);
  void dispatch(const QueuedEvent& event);
  void deliver();
  /// A verbose line: "[AdSdk] " and the parts, put together only when verbose logging is on.
  template <class... Parts>
  void log(const Parts&... parts) const {
    if (!verbose_) return;
    logLine_.assign("[AdSdk] ");
    (logLine_.append(std::string_view(parts)), ...);
    Log::info(logLine_);
  }
  void changed() { ++revision_; }
  Unit* shownBanner();

  World& world_;
  AdSdkSettings settings_;
  std::mt19937 random_;
  std::vector<size_t> loadScript_;     ///< per format: scripted load outcomes used so far
  std::vector<size_t> displayScript_;  ///< per format: scripted display outcomes used so far
  std::map<std::string, Unit> units_;
  /// Units made ahead, texts with room, for the ad units a game has not loaded yet.
  SpareNodes<std::map<std::string, Unit>> spareUnits_;
  AdFormatEvents events_[3];
  Event<const AdSdkConfiguration&> onSdkInitialized_;
  Event<const std::string&, const AdReward&, const AdInfo&> onReward_;
  EventQueue queue_;
  EventQueue delivering_;
  AdSdkConfiguration configuration_;
  std::string sdkKey_;
  std::string userId_;
  double startAt_ = -1.0;  ///< when the started event is due; < 0: not started
  bool verbose_ = false;
  bool hasUserConsent_ = true;
  bool consentSet_ = false;
  bool ageRestricted_ = false;
  bool debuggerOpen_ = false;
  Showing showing_;
  uint64_t revision_ = 0;
  uint64_t debuggerRevision_ = 0;
  /// The verbose line being written; keeps its room from line to line.
  mutable std::string logLine_;
  std::unique_ptr<AdOverlay> overlay_;
  std::unique_ptr<AdDebuggerView> debugger_;
};

}  // namespace engine
