/*
 * Fills both clip maps from their resource folders when the object wakes, base class first.
 */
#include "services/media/SoundResourcesManager.h"

#include "engine/audio/AudioClip.h"

void SoundResourcesManager::awake() {
  AResourcesManager::awake();
  effects = LoadDictionary<engine::AudioClip>(EFFECTS_PATH);
  musics = LoadDictionary<engine::AudioClip>(MUSICS_PATH);
}
