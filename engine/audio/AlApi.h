#pragma once

// Internal to engine/audio: OpenAL's entry points, from the library opened when the first device
// opens (after a window's first frame) rather than at program load, which would bring in OpenAL
// and its sound-server, bus and crypto libraries before anything is shown.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace engine {

#define SNIPDROP_AL_FUNCTIONS(X)                                                                            \
  X(alBufferData) X(alDeleteBuffers) X(alDeleteSources) X(alDistanceModel) X(alGenBuffers) X(alGenSources)   \
  X(alGetError) X(alGetSourcef) X(alGetSourcei) X(alGetString) X(alListenerf) X(alSource3f) X(alSourcePause) \
  X(alSourcePlay) X(alSourceStop) X(alSourcef) X(alSourcei) X(alcCloseDevice) X(alcCreateContext)            \
  X(alcDestroyContext) X(alcGetError) X(alcGetIntegerv) X(alcGetProcAddress) X(alcGetString)                 \
  X(alcIsExtensionPresent) X(alcMakeContextCurrent) X(alcOpenDevice)

struct AlApi {
#define SNIPDROP_AL_POINTER(fn) decltype(&::fn) fn = nullptr;
  SNIPDROP_AL_FUNCTIONS(SNIPDROP_AL_POINTER)
#undef SNIPDROP_AL_POINTER

  /// Opened once per process; null, after one error line naming the library or the missing
  /// function, when that fails (devices then open silent).
  static const AlApi* get();
};

/// The loaded entry points. Only for code that runs with an OpenAL device open, which implies
/// AlApi::get() succeeded.
const AlApi& openAl();

}  // namespace engine
