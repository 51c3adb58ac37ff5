#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/core/System.h"

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class AudioListener;
class AudioSource;
class World;

/// Owns the audio device of a world and keeps OpenAL in step with the scene once per frame,
/// after lateUpdate: the listener follows its object, 3D sources follow theirs, finished
/// one-shots are recycled. Add it before creating audio components. Allocates nothing per frame.
class AudioSystem : public System {
 public:
  static constexpr int kOrder = 700;

  /// None mode with no clock of its own runs on the world's real time (realtimeSinceStartup), so
  /// headless runs and tests see clips end as frames advance, whatever the time scale.
  explicit AudioSystem(AudioDeviceSettings settings = {});
  /// With `openAfterFirstFrame` the device opens at the end of the second frame, or earlier when
  /// a sound needs it: a window's first frame does not wait for the sound system. Sources enabled
  /// meanwhile get their voices when it opens. A sound output (not None) is opened meanwhile on a
  /// helper thread.
  AudioSystem(AudioDeviceSettings settings, bool openAfterFirstFrame);
  ~AudioSystem() override;

  int order() const override { return kOrder; }
  void lateFrame(World& world) override;

  /// The device, opened now if it was waiting.
  AudioDevice& device();
  bool deviceOpen() const { return device_.has_value(); }
  /// The listener the device follows: the earliest enabled one still enabled; null if none.
  AudioListener* activeListener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

  /// The world's AudioSystem, binding it to the world for the real-time clock; null if it has none.
  static AudioSystem* of(World& world);

 private:
  friend class AudioListener;
  friend class AudioSource;

  void addSource(AudioSource& source);
  void removeSource(AudioSource& source);
  void addListener(AudioListener& listener);
  void removeListener(AudioListener& listener);

  // Shared with the device clock, which may be called as long as voices live; cleared on destruction.
  std::shared_ptr<World*> world_;
  AudioDeviceSettings settings_;  ///< until the device opens
  std::optional<AudioDevice> device_;
  std::future<AudioDevice> opening_;  ///< a deferred output being opened on a helper thread
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  const AudioListener* posedListener_ = nullptr;
  std::uint64_t posedVersion_ = 0;
};

}  // namespace engine
