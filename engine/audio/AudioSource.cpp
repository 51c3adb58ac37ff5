/*
 * Holds a component's playback settings and passes them to one AudioVoice that is created on
 * demand. Setters store their value here and forward it only if the voice exists; applyAll() sends
 * the whole set when voice() creates it, so settings can be made before any device opens. The
 * voice plays on the AudioSystem's device, or on a private silent one if the world has no system.
 * Enabling registers the source with the system, and disabling unregisters and stops it.
 * followTransform() keeps the voice at the position of this object or of a followed one.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Defined here, where AudioVoice and AudioDevice are complete types, as the unique_ptr members
// need in order to delete them.
AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

// Returns null before the component has awoken, so callers must check. Asking the system for its
// device can re-enter this code and create voice_, hence the second test after that call; without
// it a second voice would replace the first.
AudioVoice* AudioSource::voice() {
  if (voice_) return voice_.get();
  if (!awoken()) return nullptr;
  system_ = AudioSystem::of(world());
  AudioDevice* device = system_ ? &system_->device() : nullptr;
  if (voice_) return voice_.get();  // opening the device made the voices of the sources waiting for it
  if (!device) {
    Log::warning("AudioSource on '" + gameObject().name() + "': the world has no AudioSystem; playing silently");
    // The clock keeps this plain pointer for as long as the private device lives, so the world
    // must outlive that device.
    World* w = &world();
    ownDevice_ = std::make_unique<AudioDevice>(
        AudioDevice::open({.mode = AudioMode::None, .clock = [w] { return w->time().realtimeSinceStartup; }}));
    device = ownDevice_.get();
  }
  voice_ = std::make_unique<AudioVoice>(*device);
  applyAll(*voice_);
  return voice_.get();
}

void AudioSource::applyAll(AudioVoice& v) {
  v.setClip(clip_);
  // Muting only changes what the voice receives. With volume 0.6 a muted source sends 0 and keeps
  // 0.6, which setMute(false) sends again.
  v.setVolume(mute_ ? 0.f : volume_);
  v.setPitch(pitch_);
  v.setLoop(loop_);
  v.setRolloff(spatial_.rolloff);
  v.setCustomRolloff(spatial_.curve.keys());
  v.setDistances(spatial_.minDistance, spatial_.maxDistance);
  v.setSpatialBlend(spatial_.blend);
  // Forgets the last version sent, so the new voice gets a position even if the object has not
  // moved since.
  followedVersion_ = 0;
  followTransform();
}

bool AudioSource::canPlay(const char* what) const {
  // A followed object must be active as well as this one. Null means there is none to check, and
  // then only this component counts.
  const GameObject* target = followed_.get();
  if (isActiveAndEnabled() && (target == nullptr || target->activeInHierarchy())) return true;
  Log::warning(std::string("AudioSource on '") + gameObject().name() + "': " + what +
               " on a disabled or inactive source does nothing");
  return false;
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  clip_ = std::move(clip);
  if (voice_) voice_->setClip(clip_);
}

void AudioSource::setVolume(float volume) {
  if (!std::isfinite(volume)) {
    Log::warning("AudioSource on '" + gameObject().name() + "': volume must be a finite number; ignored");
    return;
  }
  volume_ = std::clamp(volume, 0.f, 1.f);
  if (voice_) voice_->setVolume(mute_ ? 0.f : volume_);
}

void AudioSource::setPitch(float pitch) {
  if (!std::isfinite(pitch)) {
    Log::warning("AudioSource on '" + gameObject().name() + "': pitch must be a finite number; ignored");
    return;
  }
  pitch_ = std::clamp(pitch, AudioVoice::kMinPitch, AudioVoice::kMaxPitch);
  if (voice_) voice_->setPitch(pitch_);
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  if (voice_) voice_->setLoop(loop);
}

void AudioSource::setMute(bool mute) {
  mute_ = mute;
  if (voice_) voice_->setVolume(mute_ ? 0.f : volume_);
}

void AudioSource::setSpatialBlend(float blend) {
  if (!std::isfinite(blend)) {
    Log::warning("AudioSource on '" + gameObject().name() + "': spatial blend must be a finite number; ignored");
    return;
  }
  spatial_.blend = std::clamp(blend, 0.f, 1.f);
  if (voice_) {
    voice_->setSpatialBlend(spatial_.blend);
    followedVersion_ = 0;  // a source turning 3D must pick up where its object is
    followTransform();
  }
}

void AudioSource::setMinDistance(float distance) {
  // The pair must stay ordered after each single call, so the order of calls matters. Going from
  // 1..10 to 20..50, setting min to 20 first is refused because 20 is not below 10; set max to 50
  // first. When moving the range down, set min first.
  if (!std::isfinite(distance) || distance < 0.f || distance >= spatial_.maxDistance) {
    Log::warning("AudioSource on '" + gameObject().name() + "': min distance " + std::to_string(distance) +
                 " must be at least 0 and below the max distance " + std::to_string(spatial_.maxDistance) +
                 "; ignored");
    return;
  }
  spatial_.minDistance = distance;
  if (voice_) voice_->setDistances(spatial_.minDistance, spatial_.maxDistance);
}

void AudioSource::setMaxDistance(float distance) {
  if (!std::isfinite(distance) || distance <= spatial_.minDistance) {
    Log::warning("AudioSource on '" + gameObject().name() + "': max distance " + std::to_string(distance) +
                 " must be above the min distance " + std::to_string(spatial_.minDistance) + "; ignored");
    return;
  }
  spatial_.maxDistance = distance;
  if (voice_) voice_->setDistances(spatial_.minDistance, spatial_.maxDistance);
}

void AudioSource::setRolloff(AudioRolloff rolloff) {
  spatial_.rolloff = rolloff;
  if (voice_) voice_->setRolloff(rolloff);
}

bool AudioSource::setCustomRolloff(std::span<const RolloffKey> keys) {
  // The curve checks the keys, and a refusal returns before the voice is touched. The rolloff mode
  // is not changed here.
  if (!spatial_.curve.set(keys)) return false;
  if (voice_) voice_->setCustomRolloff(keys);
  return true;
}

void AudioSource::play() {
  if (!canPlay("play()")) return;
  if (AudioVoice* v = voice()) v->play();
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!canPlay("playOneShot()")) return;
  if (AudioVoice* v = voice()) v->playOneShot(clip, volumeScale);
}

void AudioSource::pause() {
  if (voice_) voice_->pause();
}

void AudioSource::unPause() {
  // Pausing is allowed at any time, but a disabled source must not start sounding again through
  // this call.
  if (voice_ && isActiveAndEnabled()) voice_->resume();
}

void AudioSource::stop() {
  if (voice_) voice_->stop();
}

bool AudioSource::isPlaying() const { return voice_ && voice_->isPlaying(); }

bool AudioSource::isPaused() const { return voice_ && voice_->isPaused(); }

int AudioSource::activeOneShots() const { return voice_ ? voice_->activeOneShots() : 0; }

double AudioSource::time() const { return voice_ ? voice_->time() : 0.0; }

void AudioSource::setFollowed(GameObject* target) {
  followed_ = target;
  // Kept apart from followed_, whose get() turns null when the target is destroyed. The flag tells
  // a lost target from one that was never set.
  following_ = target != nullptr;
  lostFollowed_ = false;
  // Version numbers of two transforms are unrelated and could match, which would leave the voice
  // at the old object's position.
  followedVersion_ = 0;
  followTransform();
}

glm::vec3 AudioSource::heardFrom() const {
  const GameObject* target = followed_.get();
  return target != nullptr ? target->transform().position() : transform().position();
}

void AudioSource::resetSettings() {
  // Stops before the settings go back to their defaults; the voice itself is kept and receives
  // them through applyAll() at the end.
  stop();
  clip_ = nullptr;
  volume_ = 1.f;
  pitch_ = 1.f;
  loop_ = false;
  mute_ = false;
  spatial_ = SpatialSettings{};
  followed_.reset();
  following_ = false;
  lostFollowed_ = false;
  if (voice_) applyAll(*voice_);
}

// Handles the followed object's fate before looking at the blend, so a purely 2D source also stops
// when its target is destroyed or deactivated. Only a source with some 3D blend goes on to compare
// versions, and an unchanged transform ends the call without touching the voice.
void AudioSource::followTransform() {
  if (!voice_) return;
  if (following_) {
    const GameObject* target = followed_.get();
    if (target == nullptr) {
      // Gone with its object, as a child would be: silent, and heard from here from now on.
      following_ = false;
      lostFollowed_ = true;
      voice_->stop();
      followedVersion_ = 0;
    } else if (!target->activeInHierarchy() && (voice_->isPlaying() || voice_->isPaused())) {
      voice_->stop();
    }
  }
  if (spatial_.blend <= 0.f) return;
  const GameObject* target = followed_.get();
  const Transform& t = target != nullptr ? target->transform() : transform();
  const std::uint64_t version = t.version();
  if (version == followedVersion_) return;
  followedVersion_ = version;
  voice_->setPosition(t.position());
}

void AudioSource::onEnable() {
  // A source with nothing to play yet leaves a device that waits to open closed (a window's first
  // frame does not wait for the sound system): it gets its voice when the device opens.
  if (!voice_ && !(playOnAwake_ && clip_) && awoken()) {
    if (AudioSystem* waiting = AudioSystem::of(world()); waiting && !waiting->deviceOpen()) {
      system_ = waiting;
      system_->addSource(*this);
      return;
    }
  }
  // Runs before the registration because voice() is what looks up system_. With a private silent
  // device system_ stays null and there is nothing to join.
  AudioVoice* v = voice();
  if (system_) system_->addSource(*this);
  if (v && playOnAwake_ && clip_) v->play();
}

void AudioSource::onDisable() {
  // system_ is kept, because on the next enable voice() returns the existing voice early and does
  // not look the system up again.
  if (system_) system_->removeSource(*this);
  if (voice_) voice_->stop();
}

void AudioSource::onDestroy() {
  if (system_) system_->removeSource(*this);
  // The voice goes before the private device it may have been made on.
  voice_.reset();
  ownDevice_.reset();
}

}  // namespace engine
