#pragma once

#include <memory>
#include <string>

#include "engine/core/SpareNodes.h"
#include "services/analytics/AnalyticsRecords.h"
#include "services/hub/BaseManager.h"

/// Keeps one analytics record per app session (launch or return to the foreground, until the
/// background or quit) and posts it to the backend when the session ends: the device and build,
/// the games with their outcome and duration, ad counters and revenue reports, custom events,
/// frame rates and the attribution answer. The post goes through the outbox, so a session the
/// backend has not acknowledged is sent again later instead of being lost.
class AnalyticsManager : public BaseManager {
 public:
  static constexpr bool SHOW_DEBUG = false;
  static constexpr int TIME_LOAD_NB = 10;

  void OnGameStarted(int level = 1);
  void OnGameFinished(bool win, float score = 0.0f);
  void InterstitialShow() { AddEvent("interstitial_show"); }
  void InterstitialClick() { AddEvent("interstitial_click"); }
  void RewardedShow() { AddEvent("rewarded_show"); }
  void RewardedClick() { AddEvent("rewarded_click"); }
  void BannerShow() { AddEvent("banner_show"); }
  void BannerClick() { AddEvent("banner_click"); }
  /// Counts "custom_event_<key>" for keys 0 to 15; other keys are ignored.
  void AddCustomEvent(int key, int amount = 1);

  /// Makes room, in the open session, for what a level adds to it (a game and paid-ad records),
  /// so that play does not allocate for them; called while a level loads.
  void PrepareLevelRecords();
  /// A new paid-ad record at the end of `list` (one of the open session's ad lists), taken
  /// from the room PrepareLevelRecords made when there is some. Its texts may be set (empty):
  /// the caller sets every member.
  AdData& AddAdRecord(std::vector<AdData>& list);

  /// The current session record, opened when there is none.
  SessionData& GetSession();
  void SessionStart();
  void SessionEnd();

  int GetFps() const;
  int GetFpsNoAds() const;
  int GetFpsAds() const;
  /// Milliseconds of game clock since game-clock time `t` (seconds), truncated.
  int GetPlaytime(double t) const;
  /// "ADJUST", "TENJIN" or "".
  std::string GetMMP() const;
  std::string GetAppJson() const;
  std::string GetSessionJson();
  void DebugSession();

  bool hasSession() const { return _appData && _appData->session; }
  const AppData* appData() const { return _appData.get(); }

  /// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
  static int RoundHalfEven(double v);

 protected:
  void start() override;
  void update() override;
  void onApplicationPause(bool paused) override;
  void onApplicationQuit() override;

 private:
  void AddEvent(std::string_view key, int amount = 1);
  std::string GetUrlEmpty(const std::string& path) const;
  double GameClock() const;

  bool _onStart = false;
  std::unique_ptr<AppData> _appData;
  std::shared_ptr<GameData> _gameD;
  /// The record of the next game, made ahead (see PrepareLevelRecords).
  std::shared_ptr<GameData> _nextGame;
  /// Paid-ad records made ahead, every text with room.
  std::vector<AdData> _spareAdRecords;
  /// Event counters made ahead for names the session has not counted yet.
  engine::SpareNodes<SessionData::EventCounts> _spareEvents;
  double _gamePlaytime = 0.0;
  double _sessionPlaytime = 0.0;
  double _timeLoad = 0.0;
  int _timeNb = 0;
  double _fpsNoAdsTime = 0.0;
  int _fpsNoAdsNb = 0;
  double _fpsAdsTime = 0.0;
  int _fpsAdsNb = 0;
};
