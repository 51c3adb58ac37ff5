/*
 * Simulates an ad network: loads, fills, failures, clicks and revenue come from the settings'
 * scripts or from a seeded random generator, with no network traffic. Calls change a unit's state
 * at once and queue events, and frameStep() moves time-based work on and then delivers the queue,
 * so handlers run from there and not inside the call that caused the event. A unit goes from
 * loading to ready or failed; a full-screen ad then goes to showing and back to idle, while a
 * banner keeps its ad and refreshes. Units live in a map whose nodes stay put, which lets showing_
 * hold a pointer to one.
 */
#include "engine/sdk/ads/AdSdk.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/sdk/ads/AdDebuggerView.h"
#include "engine/sdk/ads/AdOverlay.h"

namespace engine {
namespace {

constexpr size_t kSdkKeyLength = 86;
constexpr int kMaxDeliveryRounds = 8;
/// Ads shown without consent to personalise them pay this share of a personalised one.
constexpr double kNonPersonalisedRevenue = 0.5;
// Slack for comparing times, so that rounding in a sum such as now() plus a delay does not push an
// event one frame later.
constexpr double kEpsilon = 1e-9;

// Indexes the two script cursors, which have three entries, so the values of AdFormat have to stay
// within 0 to 2.
size_t slot(AdFormat f) { return static_cast<size_t>(f); }

std::string upper(const char* s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

const char* errorName(AdErrorCode code) {
  switch (code) {
    case AdErrorCode::NoFill: return "no fill";
    case AdErrorCode::NetworkError: return "network error";
    case AdErrorCode::NotInitialized: return "SDK not started";
    case AdErrorCode::InvalidAdUnit: return "unknown ad unit";
    case AdErrorCode::FullscreenAdNotReady: return "no ad loaded";
    case AdErrorCode::FullscreenAdAlreadyShowing: return "another ad is on screen";
    case AdErrorCode::DisplayFailed: return "display failed";
  }
  // Reached only by a value outside the cases above. With no default in the switch, a compiler can
  // warn about a code that was added but not named.
  return "error";
}

/// "$0.0123": fits the array's room for any revenue an ad reports.
std::array<char, 32> money(double v) {
  std::array<char, 32> buf;
  std::snprintf(buf.data(), buf.size(), "$%.4f", v);
  return buf;
}

}  // namespace

// Connects the overlay's and the debugger's buttons to this object. The callbacks hold `this`, so
// the SDK must stay at one address for as long as they can run. The overlay has a single strip, so
// a banner click looks up the shown unit at the time of the press.
AdSdk::AdSdk(World& world, AdSdkSettings settings)
    : world_(world), settings_(std::move(settings)), random_(settings_.seed), loadScript_(3, 0), displayScript_(3, 0) {
  AdOverlay::Actions actions;
  actions.close = [this] { closeFullscreenAd(); };
  actions.clickAd = [this] { clickFullscreenAd(); };
  actions.clickBanner = [this] {
    if (Unit* b = shownBanner()) clickBanner(b->report.id);
  };
  overlay_ = std::make_unique<AdOverlay>(world, std::move(actions));
  debugger_ = std::make_unique<AdDebuggerView>(world, [this] { closeDebugger(); });
  logLine_.reserve(256);
  // Room for the events of a busy frame, texts included, made once.
  for (EventQueue* q : {&queue_, &delivering_}) {
    // The slots are kept between frames and `size` tells how many are in use, so the strings
    // inside them keep their room.
    q->slots.resize(16);
    for (QueuedEvent& e : q->slots) {
      for (std::string* text : {&e.adUnit, &e.ad.adUnitIdentifier, &e.ad.format, &e.ad.networkName,
                                &e.ad.networkPlacement, &e.ad.placement, &e.ad.creativeIdentifier, &e.error.message}) {
        text->reserve(64);
      }
    }
  }
}

// Defined here because deleting the overlay and the debugger view through their unique_ptrs needs
// their complete types.
AdSdk::~AdSdk() = default;

AdSdk* AdSdk::of(const World& world) { return world.system<AdSdk>(); }

// Reseeds the generator and rewinds both scripts, so the same settings and the same calls draw the
// same outcomes again. Units that exist already keep their state, counters and pending answers.
void AdSdk::setSettings(AdSdkSettings settings) {
  settings_ = std::move(settings);
  random_.seed(settings_.seed);
  std::fill(loadScript_.begin(), loadScript_.end(), 0);
  std::fill(displayScript_.begin(), displayScript_.end(), 0);
  changed();
}

double AdSdk::now() const { return world_.time().unscaledTime; }

// Dividing a 32-bit draw by 2^32 gives a number from 0 up to but not including 1: 1073741824
// becomes 0.25. Tested with `<`, a rate of 0 therefore never passes and a rate of 1 always does.
double AdSdk::uniform() { return static_cast<double>(random_()) / 4294967296.0; }

double AdSdk::uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }


bool AdSdk::isValidSdkKey(const std::string& key) {
  if (key.size() != kSdkKeyLength) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

// Only schedules the start; frameStep() completes it once the latency has passed. A call while
// starting or started does nothing. A malformed key leaves startAt_ alone, so a later call with a
// well-formed key can still start the SDK.
void AdSdk::initialize() {
  if (configuration_.isInitialized || startAt_ >= 0.0) return;
  if (!isValidSdkKey(sdkKey_)) {
    Log::error("[AdSdk] the SDK key is missing or malformed (86 letters, digits, '_' or '-' expected): the SDK does "
               "not start and no ad will load");
    return;
  }
  startAt_ = now() + settings_.startLatency;
  log("starting");
}

void AdSdk::prepare() {
  overlay_->prepare();
  // One unit for each of the account's ad units (a banner, an interstitial and a rewarded video
  // when it lists none) not loaded yet, so that the first load in play does not allocate.
  constexpr size_t kTextRoom = 64;
  const size_t known = settings_.adUnits.empty() ? 3 : settings_.adUnits.size();
  // The sizes are unsigned, so the test keeps the difference from wrapping when more units exist
  // than expected. With five units listed and two made, three spares are wanted.
  const size_t wanted = known > units_.size() ? known - units_.size() : 0;
  // The room is reserved inside map nodes, key included. unitFor() later takes such a node for a
  // new unit, and its strings arrive with their capacity.
  spareUnits_.fill(wanted, [](SpareNodes<std::map<std::string, Unit>>::Node& node) {
    Unit& u = node.mapped();
    for (std::string* text : {&node.key(), &u.report.id, &u.report.lastError.message, &u.placement}) {
      text->reserve(kTextRoom);
    }
    for (AdInfo* a : {&u.ad, &u.pending}) {
      for (std::string* text : {&a->adUnitIdentifier, &a->format, &a->networkName, &a->networkPlacement,
                                &a->placement, &a->creativeIdentifier}) {
        text->reserve(kTextRoom);
      }
    }
  });
}

void AdSdk::setHasUserConsent(bool consent) {
  hasUserConsent_ = consent;
  // Kept apart from the answer so that the debugger can tell a refusal from a question not
  // answered yet.
  consentSet_ = true;
  changed();
  log("user consent: ", consent ? "yes" : "no");
}

AdSdk::Unit* AdSdk::findUnit(const std::string& adUnit) {
  auto it = units_.find(adUnit);
  return it == units_.end() ? nullptr : &it->second;
}

const AdSdk::Unit* AdSdk::findUnit(const std::string& adUnit) const {
  auto it = units_.find(adUnit);
  return it == units_.end() ? nullptr : &it->second;
}

// Finds the unit or makes it on first use. With a list of ad units in the settings, the name must
// be listed under this very format. Without one, any name that is not empty will do, but the first
// format it is used with sticks: a unit first loaded as a banner is refused as an interstitial. On
// refusal it fills `error` and returns null, and no unit is made.
AdSdk::Unit* AdSdk::unitFor(const std::string& adUnit, AdFormat format, AdError& error) {
  bool known = !adUnit.empty();
  if (known && !settings_.adUnits.empty()) {
    auto it = settings_.adUnits.find(adUnit);
    known = it != settings_.adUnits.end() && it->second == format;
  }
  Unit* u = findUnit(adUnit);
  if (known && u && u->report.format != format) known = false;
  if (!known) {
    error = {AdErrorCode::InvalidAdUnit,
             "'" + adUnit + "' is not one of this account's " + adFormatName(format) + " ad units"};
    return nullptr;
  }
  if (!u) {
    u = &spareUnits_.insert(units_, adUnit)->second;
    u->report.id = adUnit;
    u->report.format = format;
    changed();
  }
  return u;
}

// Hands out the next slot, growing the list only when all are taken. A reused slot still holds the
// ad and error of an earlier event, so the caller must set whichever its kind delivers. The
// reference holds only until the next call, which may move the slots.
AdSdk::QueuedEvent& AdSdk::queue(Queued kind, AdFormat format, const std::string& adUnit) {
  if (queue_.size == queue_.slots.size()) queue_.slots.emplace_back();
  QueuedEvent& e = queue_.slots[queue_.size++];
  e.kind = kind;
  e.format = format;
  e.adUnit = adUnit;
  return e;
}

void AdSdk::queue(Queued kind, AdFormat format, const std::string& adUnit, const AdInfo& ad) {
  queue(kind, format, adUnit).ad = ad;
}

void AdSdk::queue(Queued kind, AdFormat format, const std::string& adUnit, const AdError& error) {
  queue(kind, format, adUnit).error = error;
}

void AdSdk::dispatch(const QueuedEvent& e) {
  AdFormatEvents& on = events(e.format);
  switch (e.kind) {
    case Queued::SdkInitialized: onSdkInitialized_.invoke(configuration_); break;
    case Queued::Loaded: on.loaded.invoke(e.adUnit, e.ad); break;
    case Queued::LoadFailed: on.loadFailed.invoke(e.adUnit, e.error); break;
    case Queued::Displayed: on.displayed.invoke(e.adUnit, e.ad); break;
    // This kind passes on both the error and the ad, so show() fills in both.
    case Queued::DisplayFailed: on.displayFailed.invoke(e.adUnit, e.error, e.ad); break;
    case Queued::Clicked: on.clicked.invoke(e.adUnit, e.ad); break;
    case Queued::Hidden: on.hidden.invoke(e.adUnit, e.ad); break;
    case Queued::RevenuePaid: on.revenuePaid.invoke(e.adUnit, e.ad); break;
    case Queued::Reward: onReward_.invoke(e.adUnit, AdReward{}, e.ad); break;
  }
}

// Runs at the end of the frame step. The limit on rounds stops a handler that keeps causing
// events, such as one that answers each failed load of an unknown unit with another load, from
// holding the frame for ever. What is left after the last round waits for the next frame.
void AdSdk::deliver() {
  // Handlers may call the SDK again; what they cause is delivered in the next round.
  for (int round = 0; round < kMaxDeliveryRounds && queue_.size > 0; ++round) {
    // Swapping lets handlers append to one queue while this loop reads the other, so growth cannot
    // move the event being dispatched. Both keep their slots for later use.
    std::swap(delivering_, queue_);
    for (size_t i = 0; i < delivering_.size; ++i) dispatch(delivering_.slots[i]);
    delivering_.size = 0;
  }
}

// Refusals are reported through a queued LoadFailed event, never by a return value. A unit that is
// loading, ready or showing is left alone without an event, so a second call cannot replace an ad
// that is waiting. Idle and failed units start a new load.
void AdSdk::load(const std::string& adUnit, AdFormat format) {
  AdError error;
  Unit* u = unitFor(adUnit, format, error);
  if (!u) {
    Log::warning("[AdSdk] load " + std::string(adFormatName(format)) + ": " + error.message);
    queue(Queued::LoadFailed, format, adUnit, error);
    return;
  }
  if (!isInitialized()) {
    error = {AdErrorCode::NotInitialized, "the SDK has not started"};
    u->report.lastError = error;
    queue(Queued::LoadFailed, format, adUnit, error);
    return;
  }
  const AdUnitState s = u->report.state;
  if (s == AdUnitState::Loading || s == AdUnitState::Ready || s == AdUnitState::Showing) {
    log("load ", adUnit, ": already ", adUnitStateName(s));
    return;
  }
  startLoad(*u);
}

// Decides the outcome right away but keeps it until answerAt, when frameStep() passes the unit to
// answerLoad(). Scripted outcomes are used up first, one for each load of that format whichever
// unit asks; after that the rates decide.
void AdSdk::startLoad(Unit& u) {
  const AdFormat format = u.report.format;
  const AdFormatBehaviour& b = settings_.behaviour(format);
  u.report.state = AdUnitState::Loading;
  u.report.loads += 1;
  const double latency = uniform(b.loadLatencyMin, b.loadLatencyMax);
  std::string outcome;
  size_t& used = loadScript_[slot(format)];
  if (used < b.loadOutcomes.size()) {
    outcome = b.loadOutcomes[used++];
  } else {
    // Both numbers are drawn before either is tested, so a load takes the same draws whether it
    // ends in an error or not, and the later random sequence does not shift. With an error rate of
    // 0.1 and a fill rate of 0.8, draws of 0.5 and 0.7 give a fill.
    const double error = uniform();
    const double fill = uniform();
    outcome = error < b.loadErrorRate ? "network_error" : fill < b.fillRate ? "fill" : "no_fill";
  }
  u.pendingFill = outcome == "fill";
  // A scripted word other than \"fill\" and \"network_error\" counts as no fill.
  u.pendingOutcome = outcome == "network_error" ? AdErrorCode::NetworkError : AdErrorCode::NoFill;
  // The new ad goes into `pending`, so a banner on screen keeps its current ad, and reports clicks
  // for it, until the answer arrives.
  if (u.pendingFill) drawAd(u, u.pending);
  u.answerAt = now() + latency;
  changed();
  log("load ", adFormatName(format), " ", u.report.id);
}

void AdSdk::drawAd(const Unit& u, AdInfo& a) {
  const AdFormatBehaviour& b = settings_.behaviour(u.report.format);
  a.adUnitIdentifier = u.report.id;
  a.format = adFormatName(u.report.format);
  // The list of networks must hold at least one name, as its size is the divisor here.
  a.networkName = settings_.networks[random_() % settings_.networks.size()];
  const uint32_t serial = random_() % 100000u;
  a.networkPlacement.clear();
  for (char c : a.networkName) {
    // Builds a lower-case identifier in which other characters become underscores: \"My Net\"
    // gives \"my_net\", and then the format's name is added.
    a.networkPlacement += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  }
  a.networkPlacement.append("_").append(a.format);
  char digits[16];
  // to_chars writes no terminating zero, so the digits are appended up to the end it returns. A
  // serial of 42 gives \"cr_42\".
  const auto written = std::to_chars(digits, digits + sizeof digits, serial);
  a.creativeIdentifier.assign("cr_").append(digits, written.ptr);
  a.placement = u.placement;
  a.revenue = uniform(b.revenueMin, b.revenueMax);
}

// Turns the outcome startLoad() settled on into a state, counters and an event. A banner that is
// already shown gets its impression here, after the Loaded event has been queued; a hidden one
// gets it in showBanner().
void AdSdk::answerLoad(Unit& u) {
  const AdFormat format = u.report.format;
  const std::string& id = u.report.id;
  if (u.pendingFill) {
    u.report.fills += 1;
    u.report.state = AdUnitState::Ready;
    // The code has no meaning beside an empty message. The debugger names it only for a unit in
    // the Failed state.
    u.report.lastError.code = AdErrorCode::NoFill;
    u.report.lastError.message.clear();
    // Copied rather than moved, because bannerImpression() still reads the full revenue from
    // `pending`.
    u.ad = u.pending;
    queue(Queued::Loaded, format, id, u.ad);
    log("loaded ", adFormatName(format), " ", id, " from ", u.ad.networkName);
    if (format == AdFormat::Banner) {
      u.hasAd = true;
      u.impressed = false;
      u.refreshAt = now() + settings_.bannerRefresh;
      if (u.report.bannerShown) bannerImpression(u);
    }
  } else {
    // hasAd and the current ad are left as they are, which is what keeps a shown banner on screen
    // through a failed refresh. The retry comes after the refresh interval or 10 s, whichever is
    // shorter: 10 s for an interval of 30, 5 s for one of 5.
    u.report.failures += 1;
    u.report.state = AdUnitState::Failed;
    AdError& error = u.report.lastError;
    error.code = u.pendingOutcome;
    error.message.assign(u.pendingOutcome == AdErrorCode::NetworkError ? "the ad network could not be reached"
                                                                       : "no ad to show for this request");
    queue(Queued::LoadFailed, format, id, error);
    log("load failed ", adFormatName(format), " ", id, ": ", errorName(error.code));
    // A banner keeps what it shows and tries again on its own, as banners do.
    if (format == AdFormat::Banner) u.refreshAt = now() + std::min(settings_.bannerRefresh, 10.0f);
  }
  changed();
}

void AdSdk::bannerImpression(Unit& u) {
  if (u.impressed || !u.hasAd) return;
  u.impressed = true;
  u.report.impressions += 1;
  u.ad.placement = u.placement;
  u.ad.revenue = u.pending.revenue * (hasUserConsent_ ? 1.0 : kNonPersonalisedRevenue);
  u.report.revenue += u.ad.revenue;
  overlay_->setBanner(&u.ad, u.position);
  queue(Queued::RevenuePaid, AdFormat::Banner, u.report.id, u.ad);
  changed();
}

bool AdSdk::isReady(const std::string& adUnit, AdFormat format) const {
  const Unit* u = findUnit(adUnit);
  return u && u->report.format == format && u->report.state == AdUnitState::Ready;
}

// Takes the next scripted result for the format, or a random draw once the script has run out.
// show() asks only after its other checks, so a refused call uses up no entry.
bool AdSdk::drawDisplayFailure(AdFormat format) {
  const AdFormatBehaviour& b = settings_.behaviour(format);
  size_t& used = displayScript_[slot(format)];
  if (used < b.displayOutcomes.size()) return b.displayOutcomes[used++] == "fail";
  return uniform() < b.displayFailureRate;
}

// The checks run from the most general to the most specific, and the first that fails names the
// error. A unit not seen before is created here if the account allows it, and then fails as not
// ready. After the checks the ad is marked, paid and put up in the same call, while its events
// wait for deliver().
void AdSdk::show(const std::string& adUnit, AdFormat format, const std::string& placement, const std::string&) {
  Unit* u = findUnit(adUnit);
  const Unit* const found = u;
  // `u` is captured by reference, so a unit created further down also gets the error. `found`
  // stays what the first lookup gave, and a unit that was unknown then reports an empty ad, which
  // also wipes what the reused slot held.
  auto fail = [&](AdErrorCode code, const std::string& why) {
    const AdError error{code, why};
    if (u) u->report.lastError = error;
    Log::warning("[AdSdk] show " + std::string(adFormatName(format)) + " " + adUnit + ": " + why);
    QueuedEvent& e = queue(Queued::DisplayFailed, format, adUnit);
    e.error = error;
    if (found) e.ad = found->ad;
    else e.ad = AdInfo{};
    e.ad.adUnitIdentifier = adUnit;
    e.ad.format = adFormatName(format);
    changed();
  };
  if (!isInitialized()) return fail(AdErrorCode::NotInitialized, "the SDK has not started");
  if (!u) {
    AdError unknown;
    if (!unitFor(adUnit, format, unknown)) return fail(AdErrorCode::InvalidAdUnit, unknown.message);
    u = findUnit(adUnit);
  }
  if (u->report.format != format) return fail(AdErrorCode::InvalidAdUnit, "'" + adUnit + "' is not a unit of this format");
  // A refusal here or for a missing ad leaves the unit's state alone, so a ready ad can still be
  // shown later.
  if (showing_.unit) return fail(AdErrorCode::FullscreenAdAlreadyShowing, "another ad is on screen");
  if (u->report.state != AdUnitState::Ready) return fail(AdErrorCode::FullscreenAdNotReady, "no ad is loaded");
  if (drawDisplayFailure(format)) {
    // A failed display uses the ad up, and the unit needs a new load before the next try.
    u->report.state = AdUnitState::Idle;
    return fail(AdErrorCode::DisplayFailed, "the ad could not be displayed");
  }
  u->report.state = AdUnitState::Showing;
  u->report.impressions += 1;
  u->ad.placement = placement;
  // The ad's own figure is scaled in place. That happens once for each loaded ad, as the unit has
  // just left Ready and only a new fill brings it back.
  u->ad.revenue *= hasUserConsent_ ? 1.0 : kNonPersonalisedRevenue;
  u->report.revenue += u->ad.revenue;
  showing_ = Showing{u, now(), false};
  overlay_->openFullscreen(u->ad, format, hasUserConsent_);
  const AdInfo& ad = u->ad;
  queue(Queued::Displayed, format, adUnit, ad);
  queue(Queued::RevenuePaid, format, adUnit, ad);
  log("show ", adFormatName(format), " ", adUnit, " (", ad.networkName, ", ", money(ad.revenue).data(), ")");
  changed();
}

// With no ad up this also says Interstitial, so the answer alone does not show that one is on
// screen.
AdFormat AdSdk::showingFormat() const {
  return showing_.unit ? showing_.unit->report.format : AdFormat::Interstitial;
}

double AdSdk::showingSeconds() const { return showing_.unit ? now() - showing_.startedAt : 0.0; }

// Called every frame while an ad is up and once more on closing. The flag makes the reward a
// single event however often the time is tested.
void AdSdk::grantRewardIfWatched() {
  Unit* u = showing_.unit;
  if (!u || u->report.format != AdFormat::Rewarded || showing_.rewardGranted) return;
  if (now() - showing_.startedAt + kEpsilon < settings_.rewardedDuration) return;
  showing_.rewardGranted = true;
  const std::string& id = u->report.id;
  queue(Queued::Reward, u->report.format, id, u->ad);
  log("reward granted for ", id);
  changed();
}

void AdSdk::closeFullscreenAd() {
  Unit* u = showing_.unit;
  if (!u) return;
  // A close may come after the full time has passed but before the next frame step has noticed.
  // Testing here first still grants that reward, and queues it ahead of Hidden; it has to happen
  // before showing_ is cleared.
  grantRewardIfWatched();
  const AdFormat format = u->report.format;
  const std::string& id = u->report.id;
  u->report.state = AdUnitState::Idle;
  showing_ = Showing{};
  overlay_->closeFullscreen();
  queue(Queued::Hidden, format, id, u->ad);
  log("hidden ", adFormatName(format), " ", id);
  changed();
}

void AdSdk::clickFullscreenAd() {
  Unit* u = showing_.unit;
  if (!u) return;
  u->report.clicks += 1;
  const AdFormat format = u->report.format;
  const std::string& id = u->report.id;
  queue(Queued::Clicked, format, id, u->ad);
  log("clicked ", adFormatName(format), " ", id);
  changed();
}

void AdSdk::createBanner(const std::string& adUnit, BannerPosition position) {
  AdError error;
  Unit* u = unitFor(adUnit, AdFormat::Banner, error);
  if (!u) {
    Log::warning("[AdSdk] create banner: " + error.message);
    queue(Queued::LoadFailed, AdFormat::Banner, adUnit, error);
    return;
  }
  if (!isInitialized()) {
    error = {AdErrorCode::NotInitialized, "the SDK has not started"};
    u->report.lastError = error;
    Log::warning("[AdSdk] create banner " + adUnit + " before the SDK started");
    queue(Queued::LoadFailed, AdFormat::Banner, adUnit, error);
    return;
  }
  // A repeated call for an existing banner changes the position and loads nothing. The new place
  // takes effect the next time the overlay is given this banner.
  u->position = position;
  if (u->created) return;
  u->created = true;
  startLoad(*u);
}

void AdSdk::setBannerPlacement(const std::string& adUnit, std::string_view placement) {
  if (Unit* u = findUnit(adUnit); u && u->report.format == AdFormat::Banner) {
    // Stored twice: on the unit for ads drawn later, and on the current ad so that its next events
    // carry the new placement.
    u->placement.assign(placement);
    u->ad.placement.assign(placement);
  }
}

void AdSdk::showBanner(const std::string& adUnit) {
  Unit* u = findUnit(adUnit);
  if (!u || !u->created) {
    Log::warning("[AdSdk] show banner: no banner was created for '" + adUnit + "'");
    return;
  }
  // One banner is on screen at a time.
  if (Unit* other = shownBanner(); other && other != u) hideBanner(other->report.id);
  // Set even when no ad has arrived yet; answerLoad() sees the flag and puts the banner up when
  // one does.
  u->report.bannerShown = true;
  if (u->hasAd) {
    // Needed for an ad that was shown before and then hidden, as bannerImpression() returns early
    // for it and would not bring the strip back.
    overlay_->setBanner(&u->ad, u->position);
    bannerImpression(*u);
  }
  changed();
}

void AdSdk::hideBanner(const std::string& adUnit) {
  Unit* u = findUnit(adUnit);
  if (!u || !u->created) return;
  // Stops the refresh of a ready banner, since frameStep() asks for this flag. The ad is kept, so
  // showing the banner again needs no load.
  u->report.bannerShown = false;
  overlay_->setBanner(nullptr, u->position);
  changed();
}

bool AdSdk::isBannerShown(const std::string& adUnit) const {
  const Unit* u = findUnit(adUnit);
  return u && u->report.bannerShown;
}

// Returns the first shown banner in the map's order. showBanner() hides the other one before it
// sets the flag, so there is at most one to find.
AdSdk::Unit* AdSdk::shownBanner() {
  for (auto& [id, u] : units_) {
    if (u.report.format == AdFormat::Banner && u.report.bannerShown) return &u;
  }
  return nullptr;
}

void AdSdk::clickBanner(const std::string& adUnit) {
  Unit* u = findUnit(adUnit);
  // Tests hasAd rather than the Ready state, because a banner stays on screen and can be tapped
  // while its next ad loads.
  if (!u || !u->report.bannerShown || !u->hasAd) return;
  u->report.clicks += 1;
  queue(Queued::Clicked, AdFormat::Banner, adUnit, u->ad);
  log("clicked banner ", adUnit);
  changed();
}

Button* AdSdk::visibleCloseButton() const {
  if (debuggerOpen_) return debugger_->closeButton();
  return overlay_->closeButton();
}

Button* AdSdk::adActionButton() const { return overlay_->actionButton(); }

Button* AdSdk::bannerButton() const { return overlay_->bannerButton(); }

void AdSdk::openDebugger() {
  debuggerOpen_ = true;
  // A value that differs from the current revision forces the refresh below, so the screen opens
  // with its content already filled in.
  debuggerRevision_ = revision_ - 1;
  refreshDebugger();
  debugger_->open();
}

void AdSdk::closeDebugger() {
  debuggerOpen_ = false;
  debugger_->close();
}

std::vector<AdUnitReport> AdSdk::units() const {
  std::vector<AdUnitReport> out;
  out.reserve(units_.size());
  for (const auto& [id, u] : units_) out.push_back(u.report);
  return out;
}

// Called every frame while the debugger is open, but rebuilds the texts only if the revision has
// moved since the last time. A change that should appear here therefore has to go through
// changed().
void AdSdk::refreshDebugger() {
  if (debuggerRevision_ == revision_) return;
  debuggerRevision_ = revision_;
  const char* consentDialog = configuration_.consentDialogState == ConsentDialogState::Applies ? "applies"
                              : configuration_.consentDialogState == ConsentDialogState::DoesNotApply
                                  ? "does not apply"
                                  : "undetermined";
  std::string header = std::string("SDK  ") + (isInitialized() ? "started" : startAt_ >= 0.0 ? "starting" : "not started");
  if (isInitialized()) header += "   country " + configuration_.countryCode + "   consent dialog " + consentDialog;
  header += std::string("\nConsent to personalised ads  ") + (!consentSet_ ? "not given yet" : hasUserConsent_ ? "yes" : "no") +
            "   age restricted  " + (ageRestricted_ ? "yes" : "no");
  // The key is a secret of the account: only its last characters are shown.
  const std::string keyTail = sdkKey_.size() >= 4 ? sdkKey_.substr(sdkKey_.size() - 4) : std::string();
  header += "\nUser  " + (userId_.size() > 12 ? userId_.substr(0, 12) + "\u2026" : userId_) + "   key  " +
            (sdkKey_.empty() ? std::string("none") : "\u2022\u2022\u2022\u2022" + keyTail) + "   verbose  " +
            (verbose_ ? "on" : "off");
  std::vector<std::string> rows;
  for (const auto& [id, u] : units_) {
    const AdUnitReport& r = u.report;
    std::string state = adUnitStateName(r.state);
    if (r.format == AdFormat::Banner) state += r.bannerShown ? ", shown" : ", hidden";
    if (r.state == AdUnitState::Failed) state.append(" (").append(errorName(r.lastError.code)).append(")");
    rows.push_back(upper(adFormatName(r.format)) + "   " + id + "\n" + state + "   loads " + std::to_string(r.loads) +
                   "   filled " + std::to_string(r.fills) + "   failed " + std::to_string(r.failures) + "   shown " +
                   std::to_string(r.impressions) + "   clicks " + std::to_string(r.clicks) + "   " + money(r.revenue).data());
  }
  if (rows.empty()) rows.push_back("No ad unit has been used yet");
  debugger_->setContent(header, rows);
}

std::vector<std::string> AdSdk::debuggerRows() const { return debugger_->shownRows(); }

// The order matters. The start comes first, then load answers and banner refreshes, then the ad on
// screen; events go out after all of these, so handlers see finished states and do not run in the
// middle of the loop over units_. The debugger comes last and includes what the handlers changed.
void AdSdk::frameStep(World&) {
  const double t = now();
  // startAt_ keeps its value after the start, so the initialized flag is what makes this run once.
  if (startAt_ >= 0.0 && !configuration_.isInitialized && t + kEpsilon >= startAt_) {
    configuration_ = AdSdkConfiguration{settings_.consentDialogState, settings_.countryCode, true};
    log("started (country ", configuration_.countryCode, ")");
    // The format and the empty name are fillers: dispatch() sends the configuration for this kind.
    queue(Queued::SdkInitialized, AdFormat::Banner, std::string());
    changed();
  }
  for (auto& [id, u] : units_) {
    if (u.report.state == AdUnitState::Loading && t + kEpsilon >= u.answerAt) answerLoad(u);
    // Banners refresh while they are shown, and retry after a failure.
    const bool bannerDue = u.report.format == AdFormat::Banner && u.created && t + kEpsilon >= u.refreshAt &&
                           (u.report.state == AdUnitState::Failed || (u.report.bannerShown && u.report.state == AdUnitState::Ready));
    // Goes straight to startLoad(), because load() turns away a unit that is Ready, which is the
    // state a shown banner refreshes from.
    if (bannerDue && isInitialized()) startLoad(u);
  }
  if (showing_.unit) {
    // Comes before the overlay's update, so the note changes to earned in the same frame in which
    // the reward is granted.
    grantRewardIfWatched();
    overlay_->update(t - showing_.startedAt, settings_.interstitialCloseDelay, settings_.rewardedDuration,
                     showing_.rewardGranted);
  }
  deliver();
  if (debuggerOpen_) refreshDebugger();
}

}  // namespace engine
