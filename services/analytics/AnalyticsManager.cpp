/*
 * Collects what happens during an app session into one record and hands it to the backend client
 * when the session ends. The session opens on first need through GetSession(), so a game or event
 * may arrive before start() fills in the device fields. Game, event and ad calls then add to it,
 * while update() sums frame times. SessionEnd() runs on pause or quit: it computes the totals,
 * posts the record and drops the session. PrepareLevelRecords() makes spare records ahead, which
 * the game, event and ad calls use up before they allocate.
 */
#include "services/analytics/AnalyticsManager.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/sdk/attribution/Uuid.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/MmpManager.h"
#include "services/analytics/RequestManager.h"
#include "services/analytics/TenjinManager.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGManager.h"
#include "services/media/PushNotificationManager.h"

// Compares the fraction above the floor with one half, which also works below zero: -2.5 has floor
// -3 and fraction 0.5, and as -3 is odd the result is -2. The rounded value must fit an int.
int AnalyticsManager::RoundHalfEven(double v) {
  const double lower = std::floor(v);
  const double diff = v - lower;
  double r = diff > 0.5 ? lower + 1.0 : diff < 0.5 ? lower : (std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0);
  return static_cast<int>(r);
}

double AnalyticsManager::GameClock() const { return world().time().time; }

// A start at 12.0 with the clock at 13.5 gives 1500. An int of milliseconds holds a little over 24
// days.
int AnalyticsManager::GetPlaytime(double t) const { return static_cast<int>((GameClock() - t) * 1000.0); }

void AnalyticsManager::start() {
  RequestManager* backend = pgManager() ? pgManager()->requestManager() : nullptr;
  const engine::DeviceInfo& device = engine::DeviceInfo::current();
  // A game or an event reported before this first frame has already opened the record.
  if (!_appData) _appData = std::make_unique<AppData>();
  AppData& a = *_appData;
  a.device_key = backend ? backend->GetDeviceKey() : pgConfig().deviceKey();
  a.device_advertising_id = backend ? backend->GetDeviceAdvertisingId() : std::string();
  a.device_model = device.model;
  a.device_os_version = device.osDescription;
  a.device_memory_size = device.memoryMb;
  a.device_processor_count = device.coreCount;
  a.device_processor_frequency = device.cpuFrequencyMhz;
  a.device_processor_type = device.cpuType;
  a.device_platform = backend ? backend->GetDevicePlatform() : 2;
  a.game_key = backend ? backend->GetGameKey() : pgConfig().gamePgId;
  a.game_version = backend ? backend->GetGameVersion() : std::string(engine::AppIdentity::kVersion);
  a.game_ab_testing = backend ? backend->GetGameAbTesting() : std::string();
  a.sdk_version = PGConfig::VERSION;
  // Does nothing when an early game or event has already opened the session, so what it counted is
  // kept.
  SessionStart();
  _onStart = true;
}

void AnalyticsManager::update() {
  // Unscaled time keeps the frame rates true when the game slows or stops its own clock.
  const double dt = world().time().unscaledDeltaTime;
  // The first TIME_LOAD_NB frames count as loading and stay out of the frame totals, where their
  // long times would pull the rates down.
  if (_timeNb < TIME_LOAD_NB) {
    _timeLoad += dt;
    ++_timeNb;
    return;
  }
  AdsManager* ads = pgManager() ? pgManager()->adsManager() : nullptr;
  if (ads && ads->IsInterstitialOrRewardedVisible()) {
    _fpsAdsTime += dt;
    ++_fpsAdsNb;
  } else {
    _fpsNoAdsTime += dt;
    ++_fpsNoAdsNb;
  }
}

void AnalyticsManager::onApplicationPause(bool paused) {
  // Pause notices before start() are ignored, as the device fields are not filled in yet.
  if (!_onStart) return;
  if (paused) SessionEnd();
  else SessionStart();
}

void AnalyticsManager::onApplicationQuit() {
  BaseManager::onApplicationQuit();
  // After a pause the session is already closed, and SessionEnd() returns at once instead of
  // posting twice.
  SessionEnd();
}

std::string AnalyticsManager::GetMMP() const {
  const PGConfig& c = pgConfig();
  // Adjust wins when both flags are set.
  return c.MmpAdjust ? "ADJUST" : c.MmpTenjin ? "TENJIN" : "";
}

SessionData& AnalyticsManager::GetSession() {
  if (!_appData) _appData = std::make_unique<AppData>();
  if (!_appData->session) {
    auto s = std::make_unique<SessionData>();
    _sessionPlaytime = GameClock();
    s->key = engine::sdk::randomUuid();
    s->bundleID = std::string(engine::AppIdentity::kIdentifier);
    s->mmp = GetMMP();
    s->mediation = "APPLOVIN";
    s->installerName = engine::AppIdentity::installerName();
    _appData->session = std::move(s);
  }
  SessionData& s = *_appData->session;
  MmpManager* mmp = pgManager() ? pgManager()->mmpManager() : nullptr;
  TenjinManager* tenjin = mmp ? mmp->tenjinManager.get() : nullptr;
  // Fetched again on each call, so attribution data that arrives after the session opened still
  // reaches it. The empty record below keeps `tenjin` non-null for callers.
  s.tenjin = tenjin ? tenjin->tenjinData : nullptr;
  if (!s.tenjin) s.tenjin = std::make_shared<TenjinData>();
  return s;
}

void AnalyticsManager::SessionStart() {
  if (_appData && _appData->session) return;
  GetSession();
  DebugSession();
}

namespace {
// Paid-ad records a level may add without allocating: a banner pays on each refresh, and an
// interstitial or a rewarded video comes between levels.
constexpr size_t kAdRecordsPerLevel = 8;
constexpr size_t kAdTextRoom = 64;
// Event names ("interstitial_show", "banner_click", ...) a level may count for the first time.
constexpr size_t kNewEventsPerLevel = 6;
constexpr size_t kEventNameRoom = 32;
}  // namespace

void AnalyticsManager::PrepareLevelRecords() {
  // Opens no session itself; with none open, nothing is prepared.
  if (!hasSession()) return;
  SessionData& s = *_appData->session;
  s.games.reserve(s.games.size() + 1);
  // A spare game left from an earlier call is kept, so repeated calls do not pile up records.
  if (!_nextGame) _nextGame = std::make_shared<GameData>();
  for (std::vector<AdData>* list : {&s.ads_banner, &s.ads_interstitial, &s.ads_rewarded}) {
    list->reserve(list->size() + kAdRecordsPerLevel);
  }
  // A level shows at most a few kinds of ad, each counted once it is shown or clicked.
  _spareEvents.fill(kNewEventsPerLevel, kEventNameRoom);
  _spareAdRecords.reserve(kAdRecordsPerLevel);
  // Only tops up: with 5 spares left, 3 are added. The spares are shared by the three ad lists,
  // though each list has room for 8 more.
  while (_spareAdRecords.size() < kAdRecordsPerLevel) {
    AdData& d = _spareAdRecords.emplace_back();
    for (NullableString* text : {&d.country_code, &d.network_name, &d.ad_unit_id, &d.network_placement, &d.placement,
                                 &d.creative_id}) {
      text->emplace().reserve(kAdTextRoom);
    }
  }
}

AdData& AnalyticsManager::AddAdRecord(std::vector<AdData>& list) {
  if (_spareAdRecords.empty()) return list.emplace_back();
  // Moving the record hands over its texts with their reserved room. The returned reference holds
  // only until the list next reallocates.
  list.push_back(std::move(_spareAdRecords.back()));
  _spareAdRecords.pop_back();
  return list.back();
}

void AnalyticsManager::OnGameStarted(int level) {
  // A game still running is closed with its duration but no outcome, and stays counted in
  // `nb_start`.
  if (_gameD) _gameD->playtime = GetPlaytime(_gamePlaytime);
  // Moving leaves `_nextGame` null, which makes the next PrepareLevelRecords() create a fresh
  // record.
  std::shared_ptr<GameData> game = _nextGame ? std::move(_nextGame) : std::make_shared<GameData>();
  game->level = level;
  // `_gameD` and the session's list share one record, so what OnGameFinished() writes shows up in
  // the list.
  _gameD = game;
  _gamePlaytime = GameClock();
  SessionData& s = GetSession();
  s.games.push_back(std::move(game));
  ++s.nb_start;
  DebugSession();
}

void AnalyticsManager::OnGameFinished(bool win, float score) {
  if (!_gameD) return;
  _gameD->score = score;
  _gameD->playtime = GetPlaytime(_gamePlaytime);
  SessionData& s = GetSession();
  // `nb_start` counts games begun but not finished: two starts and one win add 1 to `nb_start` and
  // 1 to `nb_win`.
  --s.nb_start;
  if (win) {
    _gameD->status = "WIN";
    ++s.nb_win;
  } else {
    _gameD->status = "LOSE";
    ++s.nb_lose;
  }
  _gameD.reset();
  DebugSession();
}

void AnalyticsManager::AddEvent(std::string_view key, int amount) {
  SessionData& s = GetSession();
  auto it = s.events.find(key);
  // Only a name new to this session takes a spare counter; the amount is added below in both
  // cases.
  if (it == s.events.end()) it = _spareEvents.insert(s.events, key);
  it->second += amount;
  DebugSession();
}

void AnalyticsManager::AddCustomEvent(int key, int amount) {
  if (key < 0 || key > 15) return;
  AddEvent("custom_event_" + std::to_string(key), amount);
}

int AnalyticsManager::GetFpsNoAds() const {
  // Zero frames or zero time gives 0 and avoids a division by zero; 300 frames in 5 seconds give
  // 60.
  if (_fpsNoAdsNb == 0 || _fpsNoAdsTime == 0.0) return 0;
  return RoundHalfEven(_fpsNoAdsNb / _fpsNoAdsTime);
}

int AnalyticsManager::GetFpsAds() const {
  if (_fpsAdsNb == 0 || _fpsAdsTime == 0.0) return 0;
  return RoundHalfEven(_fpsAdsNb / _fpsAdsTime);
}

int AnalyticsManager::GetFps() const {
  // Pools frames and time instead of averaging the two rates: 600 frames in 10 s plus 60 in 2 s
  // give 660 / 12 = 55, not the 45 midway between 60 and 30.
  const int frames = _fpsNoAdsNb + _fpsAdsNb;
  const double time = _fpsNoAdsTime + _fpsAdsTime;
  if (frames == 0 || time == 0.0) return 0;
  return RoundHalfEven(frames / time);
}

std::string AnalyticsManager::GetUrlEmpty(const std::string& path) const {
  RequestManager* backend = pgManager() ? pgManager()->requestManager() : nullptr;
  return backend ? backend->GetUrlEmpty("analytics/" + path) : std::string();
}

void AnalyticsManager::SessionEnd() {
  if (!_appData || !_appData->session) return;
  RequestManager* backend = pgManager() ? pgManager()->requestManager() : nullptr;
  // Read again so that the post carries the identifier as it is now, not as it was in start().
  if (backend) _appData->device_advertising_id = backend->GetDeviceAdvertisingId();
  SessionData& s = *_appData->session;
  s.is_first = pgManager() && pgManager()->IsFirstTimeAppLaunched();
  s.playtime = GetPlaytime(_sessionPlaytime);
  // These three times are whole seconds, unlike `playtime`, which is in milliseconds.
  s.time_load = RoundHalfEven(_timeLoad);
  s.time_ads = RoundHalfEven(_fpsAdsTime);
  s.time_no_ads = RoundHalfEven(_fpsNoAdsTime);
  s.fps = GetFps();
  s.fps_ads = GetFpsAds();
  s.fps_no_ads = GetFpsNoAds();
  // Each status is its manager's; a manager missing from the scene reports nothing ("").
  PGManager* hub = pgManager();
  const AdsManager* ads = hub ? hub->adsManager() : nullptr;
  const PushNotificationManager* push = hub ? hub->pushNotificationManager() : nullptr;
  s.app_tracking_status = ads ? ads->GetAppTrackingStatus() : std::string();
  s.push_notif_status = push ? push->GetStatus() : std::string();
  // A duration of 0 normally marks a last game still being played, so its time up to now is filled
  // in.
  if (!s.games.empty() && s.games.back()->playtime == 0) s.games.back()->playtime = GetPlaytime(_gamePlaytime);
  if (backend) {
    // GetAppJson() writes out the open session, so this must come before the reset below.
    backend->SendPostDurable(GetUrlEmpty("session"), GetAppJson());
  } else {
    engine::Log::warning("[Analytics] no backend client under the hub; the session is not sent");
  }
  // Must also precede the reset: with SHOW_DEBUG on, it calls GetSession(), which would open a new
  // session.
  DebugSession();
  _appData->session.reset();
  // Without this, a game finished after returning to the app would lower `nb_start` in a session
  // that never counted its start.
  _gameD.reset();
}

// Before any record exists the result is the JSON literal null, not an empty text.
std::string AnalyticsManager::GetAppJson() const { return _appData ? ToJsonText(_appData->ToJson()) : "null"; }

std::string AnalyticsManager::GetSessionJson() { return ToJsonText(GetSession().ToJson()); }

void AnalyticsManager::DebugSession() {
  if (SHOW_DEBUG) engine::Log::info("DebugSession " + GetSessionJson());
}
