#pragma once

// Internal to engine/audio: one playback channel of a voice.

#include "engine/audio/Spatial.h"

#include <memory>

namespace engine {

class AudioClip;
struct AudioDeviceState;

/// One OpenAL source, or on a silent device (or when OpenAL ran out of sources) a timeline that
/// follows the clip's duration on the device clock, so both answer state() and time() alike.
class AudioChannel {
 public:
  enum class State { Stopped, Playing, Paused };

  explicit AudioChannel(AudioDeviceState& device);
  AudioChannel(AudioChannel&& other) noexcept;
  AudioChannel& operator=(AudioChannel&&) = delete;
  AudioChannel(const AudioChannel&) = delete;
  AudioChannel& operator=(const AudioChannel&) = delete;
  ~AudioChannel();

  /// Stops the channel first: OpenAL cannot swap the buffer of a playing source.
  void setClip(std::shared_ptr<const AudioClip> clip);
  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }

  void setGain(float gain);
  void setPitch(float pitch);
  void setLooping(bool looping);
  void setPlacement(const SpatialMix& mix);

  /// From the start of the clip (also when paused or already playing).
  void play();
  void pause();
  void resume();
  void stop();

  State state() const;
  /// Seconds into the clip; 0 when stopped.
  double time() const;

 private:
  bool al() const;
  double simulatedPosition(double now) const;  // unwrapped clip seconds
  void rebase();  // restart the timeline at the current position, before a rate or loop change

  AudioDeviceState* device_;
  unsigned source_ = 0;
  std::shared_ptr<const AudioClip> clip_;
  float pitch_ = 1.f;
  bool looping_ = false;
  // Timeline (used when source_ == 0): position = offset_ + (now - start_) * pitch_.
  State simState_ = State::Stopped;
  double simStart_ = 0.0;
  double simOffset_ = 0.0;
};

}  // namespace engine
