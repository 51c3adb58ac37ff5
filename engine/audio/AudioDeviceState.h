#pragma once

// Internal to engine/audio: the OpenAL handles behind an AudioDevice. Only .cpp files of this
// module include it, so OpenAL headers stay out of the public ones.

#include "engine/audio/AudioDevice.h"
#include "engine/audio/ListenerPose.h"

#include "engine/audio/AlApi.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioVoice;

/// Shared by a device and every clip and voice made on it. Closing the device destroys the context
/// while clips and voices may still be alive; from then on they see `hasAl() == false` and stop
/// touching OpenAL instead of using dead handles.
struct AudioDeviceState : std::enable_shared_from_this<AudioDeviceState> {
  AudioDeviceState() = default;
  AudioDeviceState(const AudioDeviceState&) = delete;
  AudioDeviceState& operator=(const AudioDeviceState&) = delete;
  ~AudioDeviceState() { close(); }

  AudioMode mode = AudioMode::None;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  int sampleRate = 0;
  AudioClock clock;

  ListenerPose listener;
  /// Bumped on every listener change; voices compare it in update() to know when to re-place.
  std::uint64_t listenerGeneration = 0;
  float masterVolume = 1.f;

  /// Every live voice, for the per-frame update. Registration happens at voice construction only.
  std::vector<AudioVoice*> voices;

  /// True while OpenAL calls for this device make sense, with its context made current. The
  /// current context is process-wide and several devices may coexist (tests), so every AL call
  /// goes through here first; switching costs a pointer compare when nothing changes.
  bool makeCurrent();
  bool hasAl() const { return context != nullptr; }
  double now() const { return clock(); }
  void close();
};

}  // namespace engine
