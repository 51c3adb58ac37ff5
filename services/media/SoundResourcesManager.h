#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/levels/AResourcesManager.h"

namespace engine {
class AudioClip;
}

/// The clip catalogue of the sound manager: every clip under "Sounds/Effects" and
/// "Sounds/Musics", by resource name, loaded once when the object is created.
class SoundResourcesManager : public AResourcesManager {
 public:
  static constexpr const char* EFFECTS_PATH = "Sounds/Effects";
  static constexpr const char* MUSICS_PATH = "Sounds/Musics";

  std::map<std::string, std::shared_ptr<engine::AudioClip>> effects;
  std::map<std::string, std::shared_ptr<engine::AudioClip>> musics;

 protected:
  void awake() override;
};
