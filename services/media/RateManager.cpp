/*
 * Connects the game to the rating popup, looked up at each use instead of being stored, so a scene
 * without one is tolerated throughout. start fills in the store identifiers, and OnGameFinished
 * leads to Show.
 */
#include "services/media/RateManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/AppIdentity.h"
#include "engine/sdk/rate/RateBox.h"
#include "services/hub/PGConfig.h"

engine::RateBox* RateManager::box() { return engine::RateBox::instance(); }

void RateManager::start() {
  if (!pgConfig().RateBoxShow) return;
  engine::RateBox* rate = box();
  if (!rate) {
    engine::Log::warning("[Ludora][Rate] no rate popup in the scene; the game never asks for a rating");
    return;
  }
  rate->settings().iosAppId = pgConfig().appleId;
  rate->settings().storeBundleId = std::string(engine::AppIdentity::kIdentifier);
}

void RateManager::Show(bool force) {
  engine::RateBox* rate = box();
  if (!rate) return;
  if (force) {
    rate->Show();
  } else {
    rate->ShowIfConditionsMet();
  }
}

bool RateManager::IsShow() const {
  const engine::RateBox* rate = box();
  return rate && rate->currentPopup() != nullptr;
}

void RateManager::OnGameFinished(bool levelComplete) {
  if (!pgConfig().RateBoxShow || !levelComplete) return;
  // The win is recorded before Show(false), so the popup's conditions are tested with it already
  // counted.
  if (engine::RateBox* rate = box()) rate->RecordEvent();
  Show(false);
}
