/*
 * Plays one main clip and a bounded pool of one-shots, each on its own channel, and turns the
 * voice's settings into per-channel values. Numeric setters check their input, store it and push
 * it on: volume through applyGain(), placement through applySpatial(), which recomputes the shared
 * mix_ and finishes with applyGain() because the mix carries a gain factor. The device state holds
 * a raw pointer to the voice from constructor to destructor. It also holds a listener generation;
 * when that differs from the voice's own copy, mix_ belongs to an older listener state and has to
 * be recomputed.
 */
#include "engine/audio/AudioVoice.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioDeviceState.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

namespace engine {

AudioVoice::AudioVoice(AudioDevice& device, int maxOneShots)
    : device_(device.state()), main_(*device.state()), maxOneShots_(std::max(0, maxOneShots)) {
  assert(device_ && "AudioVoice made on a moved-from AudioDevice");
  assert(maxOneShots >= 0);
  oneShots_.reserve(static_cast<size_t>(maxOneShots_));
  // Starting at the current generation needs no applySpatial(): a default mix_ (gain 1, zero
  // direction) is already what a blend of 0 computes.
  listenerGeneration_ = device_->listenerGeneration;
  device_->voices.push_back(this);
}

AudioVoice::~AudioVoice() {
  // The last entry overwrites this voice's slot and is then popped, so removal does not keep the
  // list's order. It also works when this voice is the last entry.
  auto& voices = device_->voices;
  auto it = std::find(voices.begin(), voices.end(), this);
  assert(it != voices.end());
  *it = voices.back();
  voices.pop_back();
}

// Must run before any clamp: std::clamp returns NaN unchanged, since its comparisons are all
// false, and the setting would then stay NaN.
bool AudioVoice::finite(float value, const char* what) const {
  if (std::isfinite(value)) return true;
  Log::warning(std::string("AudioVoice: ") + what + " must be a finite number; ignored");
  return false;
}

void AudioVoice::setClip(std::shared_ptr<const AudioClip> clip) {
  main_.setClip(std::move(clip));
}

void AudioVoice::setVolume(float volume) {
  if (!finite(volume, "volume")) return;
  volume_ = std::clamp(volume, 0.f, 1.f);
  applyGain();
}

void AudioVoice::setPitch(float pitch) {
  if (!finite(pitch, "pitch")) return;
  pitch_ = std::clamp(pitch, kMinPitch, kMaxPitch);
  main_.setPitch(pitch_);
  for (OneShot& shot : oneShots_) shot.channel.setPitch(pitch_);
}

void AudioVoice::setLoop(bool loop) {
  loop_ = loop;
  main_.setLooping(loop);
}

void AudioVoice::play() {
  if (!main_.clip()) {
    Log::warning("AudioVoice: play() without a clip does nothing");
    return;
  }
  main_.play();
}

// Prefers a stopped channel, then a new one while the pool is below its limit, then the busy one
// with the lowest serial. Paused shots count as busy, so with a full pool holding serials 5, 3 and
// 4, the shot with serial 3 is taken even if it is paused.
AudioVoice::OneShot* AudioVoice::freeOneShot() {
  for (OneShot& shot : oneShots_) {
    if (shot.channel.state() == AudioChannel::State::Stopped) return &shot;
  }
  if (static_cast<int>(oneShots_.size()) < maxOneShots_) {
    OneShot& shot = oneShots_.emplace_back(OneShot{AudioChannel(*device_)});
    // setPitch() reaches only channels that already exist, so a new one has to be given the
    // current pitch here.
    shot.channel.setPitch(pitch_);
    return &shot;
  }
  if (oneShots_.empty()) return nullptr;
  return &*std::min_element(oneShots_.begin(), oneShots_.end(),
                            [](const OneShot& a, const OneShot& b) { return a.serial < b.serial; });
}

void AudioVoice::playOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) {
  if (!clip) {
    Log::warning("AudioVoice: playOneShot() without a clip does nothing");
    return;
  }
  if (!finite(volumeScale, "one-shot volume")) return;
  OneShot* shot = freeOneShot();
  if (!shot) return;  // a voice made with no one-shot sources
  // The listener may have changed since the last update(). Refreshing mix_ first keeps the shot
  // from starting with an outdated gain and direction.
  if (device_->listenerGeneration != listenerGeneration_) applySpatial();
  shot->channel.setClip(clip);
  shot->scale = std::clamp(volumeScale, 0.f, 1.f);
  shot->serial = nextSerial_++;
  // Needs the new scale set above. Volume 0.5, scale 0.5 and a mix gain of 0.8 give 0.2.
  shot->channel.setGain(volume_ * shot->scale * mix_.gain);
  shot->channel.setPlacement(mix_);
  shot->channel.play();
}

void AudioVoice::pause() {
  main_.pause();
  for (OneShot& shot : oneShots_) shot.channel.pause();
}

void AudioVoice::resume() {
  main_.resume();
  for (OneShot& shot : oneShots_) shot.channel.resume();
}

void AudioVoice::stop() {
  main_.stop();
  // Dropping the clip also releases it at once instead of at the next update(); the main channel
  // is only stopped.
  for (OneShot& shot : oneShots_) shot.channel.setClip(nullptr);
}

bool AudioVoice::isPlaying() const {
  if (main_.state() == AudioChannel::State::Playing) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [](const OneShot& s) { return s.channel.state() == AudioChannel::State::Playing; });
}

bool AudioVoice::isPaused() const {
  if (main_.state() == AudioChannel::State::Paused) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [](const OneShot& s) { return s.channel.state() == AudioChannel::State::Paused; });
}

double AudioVoice::time() const { return main_.time(); }

int AudioVoice::activeOneShots() const {
  return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(), [](const OneShot& s) {
    return s.channel.state() != AudioChannel::State::Stopped;
  }));
}

void AudioVoice::setPosition(const glm::vec3& position) {
  if (!finite(position.x, "position x") || !finite(position.y, "position y") || !finite(position.z, "position z")) {
    return;
  }
  // Lets a caller pass the position every frame without recomputing the mix for a source at rest.
  // Listener movement is picked up by update() instead.
  if (position == spatial_.position) return;
  spatial_.position = position;
  applySpatial();
}

void AudioVoice::setSpatialBlend(float blend) {
  if (!finite(blend, "spatial blend")) return;
  spatial_.blend = std::clamp(blend, 0.f, 1.f);
  applySpatial();
}

void AudioVoice::setDistances(float minDistance, float maxDistance) {
  if (!finite(minDistance, "min distance") || !finite(maxDistance, "max distance")) return;
  // Equal distances are refused too, because the linear roll-off divides by max - min.
  if (minDistance < 0.f || maxDistance <= minDistance) {
    Log::warning("AudioVoice: distances need 0 <= min < max, got min " + std::to_string(minDistance) + " and max " +
                 std::to_string(maxDistance) + "; ignored");
    return;
  }
  spatial_.minDistance = minDistance;
  spatial_.maxDistance = maxDistance;
  applySpatial();
}

// Checked against the current min distance: with min at 1, a max of 1 or less is ignored. To move
// the range below the current min, set both through setDistances().
void AudioVoice::setMaxDistance(float maxDistance) { setDistances(spatial_.minDistance, maxDistance); }

void AudioVoice::setRolloff(AudioRolloff rolloff) {
  spatial_.rolloff = rolloff;
  applySpatial();
}

bool AudioVoice::setCustomRolloff(std::span<const RolloffKey> keys) {
  if (!spatial_.curve.set(keys)) return false;
  applySpatial();
  return true;
}

void AudioVoice::update() {
  for (OneShot& shot : oneShots_) {
    // Finished one-shots let go of their clip, so an unloaded clip is not kept alive by a voice.
    if (shot.channel.clip() && shot.channel.state() == AudioChannel::State::Stopped) shot.channel.setClip(nullptr);
  }
  if (device_->listenerGeneration != listenerGeneration_) {
    // A 2D voice does not depend on the listener.
    if (spatial_.blend > 0.f) {
      applySpatial();
    } else {
      // Only the generation is recorded, so the comparison is equal again next frame. Raising the
      // blend later recomputes the mix against the current listener anyway.
      listenerGeneration_ = device_->listenerGeneration;
    }
  }
}

void AudioVoice::applyGain() {
  main_.setGain(volume_ * mix_.gain);
  for (OneShot& shot : oneShots_) shot.channel.setGain(volume_ * shot.scale * mix_.gain);
}

// Gain comes last because applyGain() reads the mix_ computed here.
void AudioVoice::applySpatial() {
  listenerGeneration_ = device_->listenerGeneration;
  mix_ = computeSpatialMix(device_->listener, spatial_);
  main_.setPlacement(mix_);
  for (OneShot& shot : oneShots_) shot.channel.setPlacement(mix_);
  applyGain();
}

}  // namespace engine
