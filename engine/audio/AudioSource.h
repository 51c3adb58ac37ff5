#pragma once

#include "engine/audio/Spatial.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>
#include <span>

namespace engine {

class AudioClip;
class AudioDevice;
class AudioSystem;
class AudioVoice;

/// A sound source on a game object, played through the world's AudioSystem. Settings may be made
/// before the component wakes (prefab fields) and apply from then on. With a spatial blend above 0
/// it is heard from its object's position, followed every frame.
///
/// Playback needs the component active and enabled: playing a disabled source logs a warning and
/// does nothing, and disabling it stops it. With playOnAwake, enabling it plays its clip.
class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  /// Replacing the clip stops the clip playing (one-shots go on).
  void setClip(std::shared_ptr<AudioClip> clip);
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  /// 0..1.
  void setVolume(float volume);
  float volume() const { return volume_; }
  /// Playback rate (AudioVoice::kMinPitch..kMaxPitch).
  void setPitch(float pitch);
  float pitch() const { return pitch_; }
  /// Loops the clip; one-shots never loop.
  void setLoop(bool loop);
  bool loop() const { return loop_; }
  /// Play the clip whenever the source becomes active and enabled.
  void setPlayOnAwake(bool play) { playOnAwake_ = play; }
  bool playOnAwake() const { return playOnAwake_; }
  /// Silences the source without stopping it.
  void setMute(bool mute);
  bool mute() const { return mute_; }
  /// 0: 2D; 1: fully 3D at the object's position.
  void setSpatialBlend(float blend);
  float spatialBlend() const { return spatial_.blend; }
  /// Full loudness up to here (default 1); must stay below the max distance.
  void setMinDistance(float distance);
  float minDistance() const { return spatial_.minDistance; }
  /// Where the roll-off ends (default 500).
  void setMaxDistance(float distance);
  float maxDistance() const { return spatial_.maxDistance; }
  /// How loudness falls between min and max distance (default logarithmic).
  void setRolloff(AudioRolloff rolloff);
  AudioRolloff rolloff() const { return spatial_.rolloff; }
  /// Curve for AudioRolloff::Custom (default: straight from 1 at the source to 0 at max distance).
  bool setCustomRolloff(std::span<const RolloffKey> keys);

  /// Heard from `target`'s position (null: from its own object's) while the target lives, and
  /// playing only while it is active, as if it were a child of it: when it is deactivated or
  /// destroyed the source stops; once destroyed, the source is heard from its own object again.
  void setFollowed(GameObject* target);
  /// The followed object, null when none or destroyed.
  GameObject* followed() const { return followed_.get(); }
  /// A followed object was set and has been destroyed since.
  bool lostFollowed() const { return lostFollowed_ || (following_ && !followed_); }
  /// Where it is heard from (with a spatial blend above 0).
  glm::vec3 heardFrom() const;
  /// Back to a new source's settings (no clip, full volume, normal pitch, no loop, not muted, 2D,
  /// nothing followed), stopped; playOnAwake is kept.
  void resetSettings();

  /// Plays the clip from its start.
  void play();
  /// Plays `clip` once over whatever this source is playing, at volume × `volumeScale`.
  void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.f);
  void pause();
  /// Continues after pause().
  void unPause();
  void stop();
  /// The clip or a one-shot is audible; false while paused.
  bool isPlaying() const;
  /// Paused by pause() and not yet resumed or stopped.
  bool isPaused() const;
  /// One-shots playing or paused on this source.
  int activeOneShots() const;
  /// Seconds into the clip.
  double time() const;

  /// Internal: called by AudioSystem each frame to follow the object.
  void followTransform();

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class AudioSystem;  // makes the voices of the sources that waited for its device

  AudioVoice* voice();
  bool canPlay(const char* what) const;
  void applyAll(AudioVoice& voice);

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.f;
  float pitch_ = 1.f;
  bool loop_ = false;
  bool playOnAwake_ = true;
  bool mute_ = false;
  SpatialSettings spatial_;

  AudioSystem* system_ = nullptr;
  std::unique_ptr<AudioDevice> ownDevice_;  // silent stand-in when the world has no AudioSystem
  std::unique_ptr<AudioVoice> voice_;       // made when first needed, on an awake component
  std::uint64_t followedVersion_ = 0;
  Ref<GameObject> followed_;
  bool following_ = false;     ///< a followed object was set (it may be gone since)
  bool lostFollowed_ = false;  ///< and it was found gone
};

}  // namespace engine
