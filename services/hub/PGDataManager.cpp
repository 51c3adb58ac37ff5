/*
 * Keeps the stored play and ad counters and the first-launch time, and reports milestones. An
 * increment reads its count, stores it one higher, and lets CheckMmpEvent compare the new value
 * with a list; a match goes through SendMmpEvent to the hub's attribution manager. The elapsed
 * time relies on awake having stored the first-launch time.
 */
#include "services/hub/PGDataManager.h"

#include <charconv>

#include "engine/core/World.h"
#include "engine/platform/WallClock.h"
#include "services/analytics/MmpManager.h"
#include "services/hub/PGManager.h"

namespace {
// A milestone number and the longest ending ("_interstitials_watched").
constexpr size_t kMmpEventNameRoom = 48;
}  // namespace

PGDataManager::PGDataManager()
    : ADataManager("", 1),
      interstitialsWatchedMilestones{10, 15, 20},
      rewardedsWatchedMilestones{2, 5, 7},
      levelPlayedMilestones{1, 5, 10, 20, 50},
      _levelsReachedMilestones{3, 5, 7, 10, 15, 20, 25, 30, 40, 50} {
  _mmpEventName.reserve(kMmpEventNameRoom);
}

void PGDataManager::awake() {
  ADataManager::awake();
  engine::PrefsStore* prefs = store();
  if (!prefs) return;
  const std::string key = GetKey(TIMESTAMP);
  // Only a launch that finds no key writes the current time; later ones keep the stored value, so
  // it stays the first-launch time.
  if (!prefs->hasKey(key)) {
    prefs->setLong(key, GetTimestamp());
  } else if (const int old = prefs->getInt(key, 0); old != 0) {
    // Older builds wrote the time as a 32-bit int; the same value now takes the 64-bit form.
    prefs->setLong(key, old);
  }
}

std::map<std::string, double> PGDataManager::GetAshfallRevenue() const {
  return GetObject<std::map<std::string, double>>(ASHFALL_REVENUE, "{}");
}

void PGDataManager::SetAshfallRevenue(const std::map<std::string, double>& dict) { SetObject(ASHFALL_REVENUE, dict); }

void PGDataManager::IncrementInterstitialsNb() {
  const int n = GetInterstitialsNb() + 1;
  SetInt(INTERSTITIALS_NB, n);
  CheckMmpEvent(n, interstitialsWatchedMilestones, "_interstitials_watched");
}

void PGDataManager::IncrementRewardedsNb() {
  const int n = GetRewardedsNb() + 1;
  SetInt(REWARDEDS_NB, n);
  CheckMmpEvent(n, rewardedsWatchedMilestones, "_rewardeds_watched");
}

// A tenth game that is also the seventh win sends "10_level_played", "7_level_reached" and
// "level_finished", in that order.
void PGDataManager::IncrementLevelPlayed(bool win) {
  const int p = GetLevelPlayed() + 1;
  SetInt(LEVEL_PLAYED, p);
  CheckMmpEvent(p, levelPlayedMilestones, "_level_played");
  if (win) {
    const int w = GetLevelWon() + 1;
    SetInt(LEVEL_WON, w);
    CheckMmpEvent(w, _levelsReachedMilestones, "_level_reached");
  }
  SendMmpEvent("level_finished");
}

int64_t PGDataManager::GetTimestamp() const {
  // Milliseconds divided by 1000, rounding toward zero.
  return engine::WallClock::of(world()).nowUnixMs() / 1000;
}

int64_t PGDataManager::GetStoredTimestamp() const {
  const engine::PrefsStore* prefs = store();
  if (!prefs) return 0;
  const std::string key = GetKey(TIMESTAMP);
  return prefs->getLong(key, prefs->getInt(key, 0));
}

int64_t PGDataManager::GetDiffTimestamp() const { return GetTimestamp() - GetStoredTimestamp(); }

void PGDataManager::CheckMmpEvent(int value, const std::vector<int>& milestones, const char* endString) {
  for (int m : milestones) {
    // Equality, not a threshold: a count rising by one meets each milestone once.
    if (m == value) {
      // Written into a kept text: "<value><endString>", e.g. "10_level_played".
      char digits[16];
      // to_chars writes no terminator; its returned pointer marks the end. Sixteen characters hold
      // any 32-bit int, whose longest text is 11.
      _mmpEventName.assign(digits, std::to_chars(digits, digits + sizeof digits, value).ptr).append(endString);
      SendMmpEvent(_mmpEventName);
      return;
    }
  }
}

void PGDataManager::SendMmpEvent(const std::string& eventName) {
  PGManager* hub = pgManager();
  MmpManager* mmp = hub ? hub->mmpManager() : nullptr;
  // Without a hub or manager the event is dropped; the counter is already stored, so a milestone
  // is not tried again.
  if (mmp) mmp->SendEvent(eventName);
}
