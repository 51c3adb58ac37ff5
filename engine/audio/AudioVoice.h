#pragma once

#include "engine/audio/AudioChannel.h"
#include "engine/audio/Spatial.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

class AudioClip;
class AudioDevice;
struct AudioDeviceState;

/// A sound source: one clip played with play() plus overlapping one-shots, all sharing the
/// voice's volume, pitch and placement. Lives at a fixed address (the device keeps a pointer for
/// its per-frame update), so it is neither copied nor moved. Frame thread only.
class AudioVoice {
 public:
  static constexpr int kDefaultOneShots = 4;
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 10.f;

  /// `maxOneShots` extra sources at most carry overlapping one-shots; they are made on first use.
  explicit AudioVoice(AudioDevice& device, int maxOneShots = kDefaultOneShots);
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;
  ~AudioVoice();

  /// Stops the main clip (as a new clip would anyway); one-shots go on. Null removes the clip.
  void setClip(std::shared_ptr<const AudioClip> clip);
  const std::shared_ptr<const AudioClip>& clip() const { return main_.clip(); }

  /// 0..1; applies to the main clip and to one-shots already playing.
  void setVolume(float volume);
  float volume() const { return volume_; }
  /// Playback rate (kMinPitch..kMaxPitch); 2 plays an octave up in half the time.
  void setPitch(float pitch);
  float pitch() const { return pitch_; }
  /// Loops the main clip; one-shots never loop.
  void setLoop(bool loop);
  bool loop() const { return loop_; }

  /// Starts the clip from the beginning, also when paused or already playing.
  void play();
  /// Plays `clip` once on a pooled source, at volume × `volumeScale`, overlapping whatever plays.
  /// When every pooled source is busy the oldest one-shot is cut off.
  void playOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale = 1.f);
  /// Pauses the clip and the one-shots that are playing.
  void pause();
  /// Continues whatever pause() paused; does nothing if nothing is paused.
  void resume();
  /// Stops the clip and every one-shot.
  void stop();

  /// The main clip or a one-shot is audible (paused does not count).
  bool isPlaying() const;
  /// The main clip or a one-shot is paused.
  bool isPaused() const;
  /// Seconds into the main clip.
  double time() const;
  /// One-shots playing or paused.
  int activeOneShots() const;

  /// World position; heard from there in proportion to the spatial blend.
  void setPosition(const glm::vec3& position);
  const glm::vec3& position() const { return spatial_.position; }
  /// 0: 2D, as if at the listener; 1: fully 3D at position().
  void setSpatialBlend(float blend);
  float spatialBlend() const { return spatial_.blend; }
  /// Full loudness up to min distance; roll-off reaches its end at max distance.
  void setDistances(float minDistance, float maxDistance);
  void setMaxDistance(float maxDistance);
  float minDistance() const { return spatial_.minDistance; }
  float maxDistance() const { return spatial_.maxDistance; }
  void setRolloff(AudioRolloff rolloff);
  AudioRolloff rolloff() const { return spatial_.rolloff; }
  /// Curve used by AudioRolloff::Custom. Refused with a log line when malformed.
  bool setCustomRolloff(std::span<const RolloffKey> keys);
  const SpatialSettings& spatial() const { return spatial_; }

  /// Called by AudioDevice::update() each frame: releases finished one-shots' clips and follows a
  /// moved listener. Allocates nothing.
  void update();

 private:
  struct OneShot {
    AudioChannel channel;
    float scale = 1.f;
    std::uint64_t serial = 0;  // start order, to cut off the oldest when the pool is full
  };

  OneShot* freeOneShot();
  void applyGain();
  void applySpatial();
  bool finite(float value, const char* what) const;

  std::shared_ptr<AudioDeviceState> device_;
  AudioChannel main_;
  std::vector<OneShot> oneShots_;  // capacity reserved up front: never reallocates
  int maxOneShots_;
  std::uint64_t nextSerial_ = 1;
  std::uint64_t listenerGeneration_ = 0;
  float volume_ = 1.f;
  float pitch_ = 1.f;
  bool loop_ = false;
  SpatialSettings spatial_;
  SpatialMix mix_;
};

}  // namespace engine
