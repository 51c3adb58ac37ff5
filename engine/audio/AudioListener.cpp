/*
 * Joins the world's AudioSystem when enabled and leaves it when disabled. system_ remembers the
 * one joined, so disabling is harmless if none was found.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

void AudioListener::onEnable() {
  system_ = AudioSystem::of(world());
  if (!system_) {
    Log::warning("AudioListener on '" + gameObject().name() + "': the world has no AudioSystem; nothing hears it");
    return;
  }
  system_->addListener(*this);
}

void AudioListener::onDisable() {
  if (system_) system_->removeListener(*this);
  system_ = nullptr;
}

}  // namespace engine
