/*
 * Looks up the stored consent answer and the call recorder through the hub, falling back to true
 * and null when a manager on the way is missing.
 */
#include "services/analytics/MmpBaseManager.h"

#include "services/analytics/MmpManager.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"

bool MmpBaseManager::StoredConsent() const {
  const PGManager* hub = pgManager();
  return !hub || !hub->dataManager() || hub->dataManager()->GetGdprAnalytics();
}

engine::sdk::SdkCallRecorder* MmpBaseManager::Recorder() const {
  PGManager* hub = pgManager();
  return hub && hub->mmpManager() ? hub->mmpManager()->sdkRecorder() : nullptr;
}
