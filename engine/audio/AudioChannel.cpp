/*
 * Plays one clip at a time in one of two ways. With an OpenAL source, calls go to that source and
 * state and time are read back from it. Without one, source_ is 0 and the channel keeps time
 * silently: its position is simOffset_ plus the device time since simStart_, scaled by pitch_, so
 * callers still see clips advance and end.
 */
#include "engine/audio/AudioChannel.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDeviceState.h"
#include "engine/core/Log.h"

#include <cmath>

namespace engine {

AudioChannel::AudioChannel(AudioDeviceState& device) : device_(&device) {
  if (!device_->makeCurrent()) return;
  // Clears any earlier error, so the check below speaks for alGenSources alone.
  openAl().alGetError();
  openAl().alGenSources(1, &source_);
  if (openAl().alGetError() != AL_NO_ERROR) {
    source_ = 0;
    Log::error("AudioVoice: OpenAL has no source left; this channel stays silent");
    return;
  }
  // Every source is listener-relative; Spatial.h computes direction and attenuation itself.
  openAl().alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  openAl().alSource3f(source_, AL_POSITION, 0.f, 0.f, 0.f);
  openAl().alSourcef(source_, AL_ROLLOFF_FACTOR, 0.f);
}

AudioChannel::AudioChannel(AudioChannel&& other) noexcept
    : device_(other.device_),
      source_(other.source_),
      clip_(std::move(other.clip_)),
      pitch_(other.pitch_),
      looping_(other.looping_),
      simState_(other.simState_),
      simStart_(other.simStart_),
      simOffset_(other.simOffset_) {
  other.source_ = 0;
  other.simState_ = State::Stopped;
}

AudioChannel::~AudioChannel() {
  // Deleting the source detaches its buffer before clip_ lets go of the clip.
  if (source_ != 0 && device_->makeCurrent()) openAl().alDeleteSources(1, &source_);
}

// Besides testing, this makes the device's context current, which the OpenAL calls after it rely
// on.
bool AudioChannel::al() const { return source_ != 0 && device_->makeCurrent(); }

void AudioChannel::setClip(std::shared_ptr<const AudioClip> clip) {
  stop();
  // OpenAL rejects a buffer change on a playing or paused source, hence the stop above. The old
  // clip is released after its buffer is detached.
  if (al()) openAl().alSourcei(source_, AL_BUFFER, clip ? static_cast<ALint>(clip->bufferFor(*device_)) : 0);
  clip_ = std::move(clip);
}

void AudioChannel::setGain(float gain) {
  if (al()) openAl().alSourcef(source_, AL_GAIN, gain);
}

void AudioChannel::setPitch(float pitch) {
  if (pitch == pitch_) return;
  // Banks the time played at the old pitch first. After 2 s at pitch 1, one more second at pitch 2
  // gives 2 + 2 = 4; without this it would give 3 * 2 = 6.
  rebase();
  pitch_ = pitch;
  if (al()) openAl().alSourcef(source_, AL_PITCH, pitch);
}

void AudioChannel::setLooping(bool looping) {
  if (looping == looping_) return;
  rebase();
  looping_ = looping;
  if (al()) openAl().alSourcei(source_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void AudioChannel::setPlacement(const SpatialMix& mix) {
  if (al()) openAl().alSource3f(source_, AL_POSITION, mix.direction.x, mix.direction.y, mix.direction.z);
}

void AudioChannel::play() {
  if (!clip_) return;
  if (al()) {
    // alSourcePlay on a paused source would resume it; play always starts over.
    openAl().alSourceStop(source_);
    openAl().alSourcePlay(source_);
    return;
  }
  simState_ = State::Playing;
  simStart_ = device_->now();
  simOffset_ = 0.0;
}

void AudioChannel::pause() {
  if (state() != State::Playing) return;
  if (al()) {
    openAl().alSourcePause(source_);
    return;
  }
  simOffset_ = simulatedPosition(device_->now());
  simState_ = State::Paused;
}

void AudioChannel::resume() {
  if (state() != State::Paused) return;
  if (al()) {
    openAl().alSourcePlay(source_);
    return;
  }
  // simOffset_ still holds the position from pause(), so restarting the clock here leaves the
  // paused time out.
  simStart_ = device_->now();
  simState_ = State::Playing;
}

void AudioChannel::stop() {
  if (al()) {
    openAl().alSourceStop(source_);
    return;
  }
  simState_ = State::Stopped;
}

AudioChannel::State AudioChannel::state() const {
  if (source_ != 0) {
    if (!device_->makeCurrent()) return State::Stopped;  // the device was closed
    ALint value = AL_STOPPED;
    openAl().alGetSourcei(source_, AL_SOURCE_STATE, &value);
    if (value == AL_PLAYING) return State::Playing;
    if (value == AL_PAUSED) return State::Paused;
    return State::Stopped;
  }
  // No timer ends a simulated clip; its end is worked out when asked, while simState_ may still
  // say Playing.
  if (simState_ == State::Playing && !looping_ && clip_ && simulatedPosition(device_->now()) >= clip_->duration()) {
    return State::Stopped;
  }
  return simState_;
}

double AudioChannel::time() const {
  if (!clip_) return 0.0;
  if (source_ != 0) {
    if (!device_->makeCurrent()) return 0.0;
    ALfloat seconds = 0.f;
    openAl().alGetSourcef(source_, AL_SEC_OFFSET, &seconds);
    return seconds;
  }
  if (state() == State::Stopped) return 0.0;
  const double position = simState_ == State::Paused ? simOffset_ : simulatedPosition(device_->now());
  // A looping position keeps growing, so 7 s into a 3 s clip reads as 1 s.
  return looping_ ? std::fmod(position, clip_->duration()) : position;
}

double AudioChannel::simulatedPosition(double now) const { return simOffset_ + (now - simStart_) * pitch_; }

void AudioChannel::rebase() {
  if (source_ != 0 || simState_ != State::Playing) return;
  const double now = device_->now();
  // Settles the end under the old settings. Otherwise a 3 s clip that had just finished would drop
  // to 1.5 s at pitch 0.5 and count as playing again.
  if (state() == State::Stopped) {
    simState_ = State::Stopped;  // it ran out before this change
    return;
  }
  const double position = simulatedPosition(now);
  // Wrapped while looping_ still has its old value: turning looping off 7 s into a 3 s clip goes
  // on from 1 s instead of ending at once.
  simOffset_ = looping_ && clip_ ? std::fmod(position, clip_->duration()) : position;
  simStart_ = now;
}

}  // namespace engine
