#pragma once

#include "engine/audio/ListenerPose.h"

#include <functional>
#include <memory>
#include <span>
#include <string>

namespace engine {

struct AudioDeviceState;

/// Which output an AudioDevice drives.
enum class AudioMode {
  Device,    ///< the system's sound output
  Loopback,  ///< no output; the caller pulls mixed samples with renderLoopback() (tests)
  None,      ///< silent: every call works, playback only follows clip durations on the clock
};

/// Seconds on the caller's clock; only None mode reads it (real outputs follow their own mixer).
using AudioClock = std::function<double()>;

struct AudioDeviceSettings {
  AudioMode mode = AudioMode::Device;
  std::string deviceName;  ///< Device mode: an OpenAL device name; empty for the system default
  int sampleRate = 44100;  ///< Loopback mode: frames per second that renderLoopback() produces
  AudioClock clock;        ///< None mode; empty means a steady clock starting at open()
};

/// Owns the OpenAL device and context. Clips and voices are made against it; closing it (the
/// destructor) silences them safely whatever order they are destroyed in. Frame thread only.
class AudioDevice {
 public:
  /// Never fails: a missing output or an unsupported loopback falls back to None with one log line.
  static AudioDevice open(const AudioDeviceSettings& settings = {});
  /// Whether OpenAL offers ALC_SOFT_loopback, i.e. whether Loopback mode can open.
  static bool loopbackSupported();

  AudioDevice(AudioDevice&& other) noexcept = default;
  AudioDevice& operator=(AudioDevice&& other) noexcept;
  ~AudioDevice();

  AudioMode mode() const;
  /// Output rate in Hz; 0 in None mode.
  int sampleRate() const;
  /// Loopback mode: mixes size/2 stereo frames (left, right interleaved) into `out`. Returns false
  /// and leaves `out` untouched in other modes.
  bool renderLoopback(std::span<float> out);

  /// Moves the ears. Refused with a log line when the position or rotation is not finite or the
  /// rotation has no length; the rotation is normalised.
  bool setListener(const ListenerPose& listener);
  const ListenerPose& listener() const;
  /// Scales everything this device plays (0..1).
  void setMasterVolume(float volume);
  float masterVolume() const;

  /// Once per frame: lets each voice recycle finished one-shots and follow listener moves.
  void update();
  /// The device's clock in seconds.
  double now() const;

  /// Internal: for clips and voices of this module.
  const std::shared_ptr<AudioDeviceState>& state() const { return state_; }

 private:
  explicit AudioDevice(std::shared_ptr<AudioDeviceState> state) : state_(std::move(state)) {}
  std::shared_ptr<AudioDeviceState> state_;
};

}  // namespace engine
