#include "services/media/GameFeedback.h"

#include "engine/audio/AudioSource.h"
#include "services/hub/PGManager.h"
#include "services/media/RateManager.h"
#include "services/media/SoundManager.h"
#include "services/media/VibrationManager.h"

namespace {

// Level sounds are heard from where they happen: the camera is 30 units in front of the level,
// so the range covers the whole level at full loudness and pans by side.
constexpr float kLevelHearing = 90.f;

struct CueSound {
  const char* name;
  float volume;
};

CueSound soundOf(GameCue cue) {
  switch (cue) {
    case GameCue::Cut: return {"cut", 0.9f};
    case GameCue::RopeSnap: return {"snap", 0.9f};
    case GameCue::Switch: return {"switch", 0.8f};
    case GameCue::Door: return {"door", 0.8f};
    case GameCue::Death: return {"death", 1.0f};
    case GameCue::Win: return {"win", 0.9f};
    case GameCue::Lose: return {"lose", 0.9f};
    case GameCue::Button: return {"click", 0.7f};
    case GameCue::Music: return {"", 0.f};
  }
  return {"", 0.f};
}

}  // namespace

const char* GameFeedback::EffectName(GameCue cue) { return soundOf(cue).name; }

void GameFeedback::Play(GameCue cue, engine::GameObject* where) {
  PGManager* hub = BaseManager::pgManager();
  if (!hub) return;
  SoundManager* sound = hub->soundManager();
  if (cue == GameCue::Music) {
    engine::AudioSource* music = sound ? sound->GetMusicAudioSource() : nullptr;
    // Music that is playing goes on, and music paused by the player or an ad stays paused.
    if (sound && !(music && music->clip() && (music->isPlaying() || music->isPaused()))) sound->PlayMusic(MUSIC);
    return;
  }
  const CueSound s = soundOf(cue);
  if (sound) {
    if (where) {
      sound->PlayEffect(s.name, s.volume, 1.f, where, kLevelHearing);
    } else {
      sound->PlayEffect(s.name, s.volume);
    }
  }
  VibrationManager* vibration = hub->vibrationManager();
  if (vibration && cue == GameCue::Cut) vibration->LightImpact();
  if (vibration && cue == GameCue::Death) vibration->HeavyImpact();
  if (cue == GameCue::Win) {
    if (RateManager* rate = hub->rateManager()) rate->OnGameFinished(true);
  }
}
