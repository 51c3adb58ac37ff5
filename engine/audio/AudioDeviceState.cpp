#include "engine/audio/AudioDeviceState.h"

namespace engine {
namespace {

// The context OpenAL currently routes calls to; only this module changes it.
ALCcontext* gCurrentContext = nullptr;

}  // namespace

bool AudioDeviceState::makeCurrent() {
  if (!context) return false;
  if (gCurrentContext != context) {
    if (!openAl().alcMakeContextCurrent(context)) return false;
    gCurrentContext = context;
  }
  return true;
}

void AudioDeviceState::close() {
  if (context) {
    if (gCurrentContext == context) {
      openAl().alcMakeContextCurrent(nullptr);
      gCurrentContext = nullptr;
    }
    // Destroying the context frees its sources; closing the device frees any buffers still held
    // by clips, which from now on skip their own alDeleteBuffers.
    openAl().alcDestroyContext(context);
    context = nullptr;
  }
  if (device) {
    openAl().alcCloseDevice(device);
    device = nullptr;
  }
  renderSamples = nullptr;
}

}  // namespace engine
