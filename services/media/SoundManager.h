#pragma once

#include "services/hub/BaseManager.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"

/// The music control that full-screen ads use: pause while the ad is up, resume afterwards
/// when music is allowed.
class SoundManager : public BaseManager {
 public:
  /// The game offers music and the player's music switch is on.
  bool CanMusic() const {
    const PGManager* hub = pgManager();
    const PGDataManager* store = hub ? hub->dataManager() : nullptr;
    return pgConfig().SoundMusic && (!store || store->GetSoundMusic());
  }
  void PauseMusic() { _musicPaused = true; }
  /// Resumes the music only when it is allowed.
  void UnPauseMusic() {
    if (CanMusic()) _musicPaused = false;
  }
  bool IsMusicPaused() const { return _musicPaused; }

 private:
  bool _musicPaused = false;
};
