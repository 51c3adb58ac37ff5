#pragma once

#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

/// The ears of the scene, usually on the camera: the audio device hears from this object's
/// position and rotation (right = transform().right()). With several enabled, the first stays in
/// charge and the others are ignored with a warning.
class AudioListener : public Component {
 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  AudioSystem* system_ = nullptr;
};

}  // namespace engine
