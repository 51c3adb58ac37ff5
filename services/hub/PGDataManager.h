#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/levels/ADataManager.h"

/// What the service layer remembers across launches: the player's sound, music and vibration
/// switches, the language, the two consent answers, the advertising identifier, the counters of
/// watched ads and finished games, the time of the first launch and the ad revenue map. A child of
/// the hub (`PGManager::dataManager()`). Keys use the empty prefix and version 1 ("VIBRATION1"),
/// in the same key space as the game's store. Three counters send attribution milestones.
class PGDataManager : public ADataManager {
 public:
  PGDataManager();

  std::string GetAdvertisingId() const { return GetString(ADVERTISING_ID, ""); }
  std::string_view AdvertisingIdView() const { return GetStringView(ADVERTISING_ID); }
  void SetAdvertisingId(const std::string& id) { SetString(ADVERTISING_ID, id); }

  bool GetVibration() const { return GetInt(VIBRATION, DEFAULT_VIBRATION) == 1; }
  void SetVibration(bool enable) { SetInt(VIBRATION, enable ? 1 : 0); }
  void ToggleVibration() { SetInt(VIBRATION, GetVibration() ? 0 : 1); }
  bool GetSoundEffect() const { return GetInt(SOUNDEFFECT, DEFAULT_SOUNDEFFECT) == 1; }
  void SetSoundEffect(bool enable) { SetInt(SOUNDEFFECT, enable ? 1 : 0); }
  void ToggleSoundEffect() { SetInt(SOUNDEFFECT, GetSoundEffect() ? 0 : 1); }
  bool GetSoundMusic() const { return GetInt(SOUNDMUSIC, DEFAULT_SOUNDMUSIC) == 1; }
  void SetSoundMusic(bool enable) { SetInt(SOUNDMUSIC, enable ? 1 : 0); }
  void ToggleSoundMusic() { SetInt(SOUNDMUSIC, GetSoundMusic() ? 0 : 1); }

  /// Accumulated ad revenue per key; an unreadable value logs one line and reads as empty.
  std::map<std::string, double> GetAshfallRevenue() const;
  void SetAshfallRevenue(const std::map<std::string, double>& dict);

  std::string GetLanguage() const { return GetString(LANGUAGE, "EN"); }
  void SetLanguage(const std::string& lang) { SetString(LANGUAGE, lang); }
  /// A language has been stored (by the player or by localisation).
  bool HasLanguage() const { return HasKey(LANGUAGE); }

  bool GetGdprAds() const { return GetBool(GDPR_ADS, true); }
  void SetGdprAds(bool consent) { SetBool(GDPR_ADS, consent); }
  bool GetGdprAnalytics() const { return GetBool(GDPR_ANALYTICS, true); }
  void SetGdprAnalytics(bool analytics) { SetBool(GDPR_ANALYTICS, analytics); }
  /// The player has answered the consent screen (the ads answer is stored).
  bool HasGdprAnswer() const { return HasKey(GDPR_ADS); }

  int GetInterstitialsNb() const { return GetInt(INTERSTITIALS_NB, 0); }
  /// One more interstitial displayed; sends "<n>_interstitials_watched" at 10, 15 and 20.
  void IncrementInterstitialsNb();
  int GetRewardedsNb() const { return GetInt(REWARDEDS_NB, 0); }
  /// One more rewarded video displayed; sends "<n>_rewardeds_watched" at 2, 5 and 7.
  void IncrementRewardedsNb();
  int GetLevelPlayed() const { return GetInt(LEVEL_PLAYED, 0); }
  int GetLevelWon() const { return GetInt(LEVEL_WON, 0); }
  /// One more finished game (and won game when `win`), then "level_finished": in that order the
  /// played milestone ("<n>_level_played"), the reached milestone ("<n>_level_reached"), and
  /// "level_finished" always.
  void IncrementLevelPlayed(bool win);

  /// Now, in whole seconds since 1970-01-01 UTC (64 bits: no overflow in 2038).
  int64_t GetTimestamp() const;
  /// Seconds since the first launch ("TIMESTAMP"; 0 when absent).
  int64_t GetDiffTimestamp() const;
  /// The stored time of the first launch, 0 when absent. Reads the 64-bit form and the 32-bit
  /// form that older builds wrote under the same key.
  int64_t GetStoredTimestamp() const;

 protected:
  void awake() override;

 private:
  static constexpr const char* ADVERTISING_ID = "ADVERTISING_ID";
  static constexpr const char* VIBRATION = "VIBRATION";
  static constexpr const char* SOUNDEFFECT = "SOUNDEFFECT";
  static constexpr const char* SOUNDMUSIC = "SOUNDMUSIC";
  static constexpr const char* ASHFALL_REVENUE = "ASHFALL_REVENUE";
  static constexpr const char* LANGUAGE = "LANGUAGE";
  static constexpr const char* GDPR_ADS = "GDPR_ADS";
  static constexpr const char* GDPR_ANALYTICS = "GDPR_ANALYTICS";
  static constexpr const char* INTERSTITIALS_NB = "INTERSTITIALS_NB";
  static constexpr const char* REWARDEDS_NB = "REWARDEDS_NB";
  static constexpr const char* TIMESTAMP = "TIMESTAMP";
  static constexpr const char* LEVEL_PLAYED = "LEVEL_PLAYED";
  static constexpr const char* LEVEL_WON = "LEVEL_WON";
  static constexpr int DEFAULT_VIBRATION = 1;
  static constexpr int DEFAULT_SOUNDEFFECT = 1;
  static constexpr int DEFAULT_SOUNDMUSIC = 1;

  /// Sends "<value><endString>" when `value` equals one of `milestones`.
  void CheckMmpEvent(int value, const std::vector<int>& milestones, const char* endString);
  /// Hands an event to the attribution manager, when there is one.
  void SendMmpEvent(const std::string& eventName);
  /// The milestone name last sent, kept with room so that building one does not allocate.
  std::string _mmpEventName;

  std::vector<int> interstitialsWatchedMilestones;
  std::vector<int> rewardedsWatchedMilestones;
  std::vector<int> levelPlayedMilestones;
  std::vector<int> _levelsReachedMilestones;
};
