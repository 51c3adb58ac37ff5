#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioDeviceState.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

namespace engine {
namespace {

constexpr int kMinLoopbackRate = 8000;
constexpr int kMaxLoopbackRate = 192000;

// The start time is captured by value, so each returned clock counts from its own creation and,
// being steady, does not jump when the system time changes.
AudioClock steadyClockFromNow() {
  const auto start = std::chrono::steady_clock::now();
  return [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

// Reading the error also clears it, so call this once per failure and before closing the device it
// asks about.
std::string alcErrorText(ALCdevice* device) {
  const ALCenum error = openAl().alcGetError(device);
  if (error == ALC_NO_ERROR) return "no error reported";
  const ALCchar* text = openAl().alcGetString(device, error);
  return text ? text : "unknown error";
}

// Fills in the context of an opened device, or closes it. Returns an error text, empty on success.
std::string createContext(AudioDeviceState& s, const ALCint* attributes) {
  // A null attribute list leaves the context settings to OpenAL. On failure the error text is
  // built first, because it needs the device still open.
  s.context = openAl().alcCreateContext(s.device, attributes);
  if (!s.context) {
    std::string why = "cannot create a context (" + alcErrorText(s.device) + ")";
    openAl().alcCloseDevice(s.device);
    s.device = nullptr;
    return why;
  }
  // alDistanceModel below acts on the current context, so this has to succeed first. Here close()
  // releases both the context and the device.
  if (!s.makeCurrent()) {
    s.close();
    return "cannot make the context current";
  }
  ALCint rate = 0;
  // Asks the device for its actual rate, since the mixer may run at another one than requested.
  openAl().alcGetIntegerv(s.device, ALC_FREQUENCY, 1, &rate);
  s.sampleRate = rate;
  // Voices compute their own distance attenuation (see Spatial.h), so AL must not add its own.
  openAl().alDistanceModel(AL_NONE);
  return {};
}

std::string openOutput(AudioDeviceState& s, const std::string& name) {
  if (!AlApi::get()) return "OpenAL cannot be loaded";
  // A null name makes OpenAL pick the default output, which is why an empty string is not passed
  // on.
  s.device = openAl().alcOpenDevice(name.empty() ? nullptr : name.c_str());
  if (!s.device) return "cannot open output '" + (name.empty() ? std::string("default") : name) + "'";
  return createContext(s, nullptr);
}

std::string openLoopback(AudioDeviceState& s, int rate) {
  if (!AudioDevice::loopbackSupported()) return "ALC_SOFT_loopback is not available";
  // Both ends are accepted: 8000 and 192000 pass, 7999 is refused before any device is opened.
  if (rate < kMinLoopbackRate || rate > kMaxLoopbackRate) {
    return "loopback sample rate " + std::to_string(rate) + " is outside " + std::to_string(kMinLoopbackRate) + ".." +
           std::to_string(kMaxLoopbackRate);
  }
  // Extension functions are not part of the core API, so they are looked up by name at run time.
  // The render function is kept in the state for renderLoopback(); the other two are needed only
  // here.
  auto openDevice =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(openAl().alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto isFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      openAl().alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  s.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(openAl().alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openDevice || !isFormatSupported || !s.renderSamples) return "ALC_SOFT_loopback entry points are missing";

  s.device = openDevice(nullptr);
  if (!s.device) return "cannot open a loopback device (" + alcErrorText(nullptr) + ")";
  // Asked before the context is created, with the same rate, stereo layout and float type as the
  // attributes below. renderLoopback() relies on that layout.
  if (!isFormatSupported(s.device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    openAl().alcCloseDevice(s.device);
    s.device = nullptr;
    return "stereo float at " + std::to_string(rate) + " Hz is not a supported loopback format";
  }
  // Plain stereo panning with no limiter, so tests can compare levels and channel balance.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
  return createContext(s, attributes);
}

const char* modeName(AudioMode mode) {
  switch (mode) {
    case AudioMode::Device: return "output device";
    case AudioMode::Loopback: return "loopback";
    case AudioMode::None: return "none";
  }
  return "?";
}

}  // namespace

AudioDevice AudioDevice::open(const AudioDeviceSettings& settings) {
  auto state = std::make_shared<AudioDeviceState>();
  // Set in every mode, because now() calls the clock without checking that there is one.
  state->clock = settings.clock ? settings.clock : steadyClockFromNow();

  std::string failure;
  if (settings.mode == AudioMode::Device) failure = openOutput(*state, settings.deviceName);
  if (settings.mode == AudioMode::Loopback) failure = openLoopback(*state, settings.sampleRate);

  if (!failure.empty()) {
    Log::warning("AudioDevice: " + failure + "; " + modeName(settings.mode) + " falls back to silent mode");
    // Clears whatever a failed attempt left behind, such as the render function, so that a None
    // device holds no OpenAL handles.
    state->close();
    state->mode = AudioMode::None;
  } else {
    state->mode = settings.mode;
  }
  return AudioDevice(std::move(state));
}

bool AudioDevice::loopbackSupported() {
  const AlApi* api = AlApi::get();
  return api && api->alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE;
}

AudioDevice& AudioDevice::operator=(AudioDevice&& other) noexcept {
  if (this != &other) {
    // Voices and clips may still share the old state, so releasing it here would not be enough to
    // close its output.
    if (state_) state_->close();
    state_ = std::move(other.state_);
  }
  return *this;
}

AudioDevice::~AudioDevice() {
  if (state_) state_->close();
}

AudioMode AudioDevice::mode() const {
  assert(state_ && "AudioDevice used after a move");
  return state_->mode;
}

int AudioDevice::sampleRate() const {
  assert(state_ && "AudioDevice used after a move");
  return state_->hasAl() ? state_->sampleRate : 0;
}

bool AudioDevice::renderLoopback(std::span<float> out) {
  assert(state_ && "AudioDevice used after a move");
  assert(out.size() % 2 == 0 && "loopback output is interleaved stereo");
  if (state_->mode != AudioMode::Loopback || !state_->renderSamples || !state_->device) return false;
  // OpenAL counts frames, not floats: a span of 1024 floats asks for 512 stereo frames.
  state_->renderSamples(state_->device, out.data(), static_cast<ALCsizei>(out.size() / 2));
  return true;
}

bool AudioDevice::setListener(const ListenerPose& listener) {
  assert(state_ && "AudioDevice used after a move");
  const glm::vec3& p = listener.position;
  const glm::quat& q = listener.rotation;
  // A NaN or infinite rotation component makes the length non-finite too, so one check covers all
  // four. Lengths under 1e-6 are refused because the division below would blow up rounding errors;
  // a rotation of length 2 is simply halved.
  const float length = glm::length(q);
  const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(length);
  if (!finite || length < 1e-6f) {
    Log::warning("AudioDevice: listener needs a finite position and a finite, non-zero rotation; ignored");
    return false;
  }
  state_->listener = {p, q / length};
  // Raised only for accepted poses, so a refused one does not make voices place themselves again.
  ++state_->listenerGeneration;
  return true;
}

const ListenerPose& AudioDevice::listener() const {
  assert(state_ && "AudioDevice used after a move");
  return state_->listener;
}

void AudioDevice::setMasterVolume(float volume) {
  assert(state_ && "AudioDevice used after a move");
  if (!std::isfinite(volume)) {
    Log::warning("AudioDevice: master volume must be finite; ignored");
    return;
  }
  state_->masterVolume = std::clamp(volume, 0.f, 1.f);
  // The value is stored even without a context, so masterVolume() answers the same on a silent
  // device.
  if (state_->makeCurrent()) openAl().alListenerf(AL_GAIN, state_->masterVolume);
}

float AudioDevice::masterVolume() const {
  assert(state_ && "AudioDevice used after a move");
  return state_->masterVolume;
}

void AudioDevice::update() {
  assert(state_ && "AudioDevice used after a move");
  // The list holds plain pointers and is walked in place, so no voice may be added or removed
  // while this loop runs.
  for (AudioVoice* voice : state_->voices) voice->update();
}

double AudioDevice::now() const {
  assert(state_ && "AudioDevice used after a move");
  return state_->now();
}

}  // namespace engine
