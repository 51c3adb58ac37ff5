/*
 * Fans calls out to the enabled attribution adapters and logs the named events. Awake opens the
 * log and collects the adapters whose switch is on and whose reference is set; Init then starts
 * them, so it has to come after awake to reach them. Adjust is added before Tenjin, and later
 * loops keep that order.
 */
#include "services/analytics/MmpManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/WallClock.h"
#include "services/analytics/AdjustManager.h"
#include "services/analytics/SdkCallLog.h"
#include "services/analytics/TenjinManager.h"
#include "services/hub/PGConfig.h"

MmpManager::MmpManager() = default;
MmpManager::~MmpManager() = default;

void MmpManager::awake() {
  BaseManager::awake();
  OpenEventLog();
  const PGConfig& config = pgConfig();
  if (config.MmpAdjust && adjustManager) AddAdapter(*adjustManager);
  if (config.MmpTenjin && tenjinManager) AddAdapter(*tenjinManager);
}

void MmpManager::OpenEventLog() {
  if (_eventLogOpen) return;
  _eventLogOpen = true;
  _eventLog.setFolder(DataFolderOf(world()));
  _sdkCalls = std::make_unique<SdkCallLog>(_eventLog, world());
}

engine::sdk::SdkCallRecorder* MmpManager::sdkRecorder() const { return _sdkCalls.get(); }

std::vector<MmpBaseManager*> MmpManager::adapters() const {
  std::vector<MmpBaseManager*> out;
  forEachAdapter([&](MmpBaseManager& a) { out.push_back(&a); });
  return out;
}

void MmpManager::Init() {
  if (_initialized) return;
  // Set before the loop so that a call to Init from an adapter or a listener returns at once.
  _initialized = true;
  OpenEventLog();
  // adapters() returns a copy, so an adapter added during start-up does not disturb this loop.
  for (MmpBaseManager* adapter : adapters()) {
    adapter->gameObject().setActive(true);
    adapter->Init();
  }
  OnMmpsInit.invoke();
}

void MmpManager::SendEvent(const std::string& eventName) {
  OpenEventLog();  // a caller may come before this manager's own awake
  // Logged before forwarding, so the event's line comes ahead of those the adapters' calls cause.
  _eventLog.Append(engine::WallClock::of(world()).nowUnixMs(), eventName);
  forEachAdapter([&](MmpBaseManager& a) { a.SendEvent(eventName); });
}

void MmpManager::SetConsent(bool consent) {
  forEachAdapter([&](MmpBaseManager& a) { a.SetConsent(consent); });
}
