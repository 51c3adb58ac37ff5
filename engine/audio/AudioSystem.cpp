#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {
namespace {

AudioDeviceSettings withWorldClock(AudioDeviceSettings settings, const std::shared_ptr<World*>& world) {
  if (!settings.clock) {
    settings.clock = [world] { return *world ? (*world)->time().realtimeSinceStartup : 0.0; };
  }
  return settings;
}

template <class T>
void removeFrom(std::vector<T*>& list, T* item) {
  // Order matters for listeners (the first one is in charge), so no swap-and-pop.
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

AudioSystem::AudioSystem(AudioDeviceSettings settings) : AudioSystem(std::move(settings), false) {}

AudioSystem::AudioSystem(AudioDeviceSettings settings, bool openAfterFirstFrame)
    : world_(std::make_shared<World*>(nullptr)), settings_(withWorldClock(std::move(settings), world_)) {
  if (!openAfterFirstFrame) {
    device();
  } else if (settings_.mode != AudioMode::None) {
    // Opening a sound output loads its libraries and talks to the sound server: a helper does it
    // while the scene is built, and the device is taken from it when first needed.
    opening_ = std::async(std::launch::async, [settings = settings_] { return AudioDevice::open(settings); });
  }
}

AudioDevice& AudioSystem::device() {
  if (!device_) {
    device_.emplace(opening_.valid() ? opening_.get() : AudioDevice::open(settings_));
    // Sources enabled while it waited get their voices now, not at their first sound in play.
    for (AudioSource* source : sources_) source->voice();
  }
  return *device_;
}

AudioSystem::~AudioSystem() { *world_ = nullptr; }

AudioSystem* AudioSystem::of(World& world) {
  AudioSystem* system = world.system<AudioSystem>();
  if (system) *system->world_ = &world;
  return system;
}

void AudioSystem::lateFrame(World& world) {
  *world_ = &world;
  // Waiting to open: nothing has played yet, so there is no voice to update or listener to pose.
  if (!device_ && world.time().frameCount < 2) return;
  AudioDevice& out = device();
  if (const AudioListener* listener = activeListener()) {
    const Transform& t = listener->transform();
    const std::uint64_t version = t.version();
    if (listener != posedListener_ || version != posedVersion_) {
      out.setListener({t.position(), t.rotation()});
      posedListener_ = listener;
      posedVersion_ = version;
    }
  }
  for (AudioSource* source : sources_) source->followTransform();
  out.update();
}

void AudioSystem::addSource(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::removeSource(AudioSource& source) { removeFrom(sources_, &source); }

void AudioSystem::addListener(AudioListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) != listeners_.end()) return;
  if (!listeners_.empty()) {
    Log::warning("AudioListener on '" + listener.gameObject().name() + "': '" +
                 listeners_.front()->gameObject().name() + "' already listens; this one is ignored while it does");
  }
  listeners_.push_back(&listener);
}

void AudioSystem::removeListener(AudioListener& listener) {
  removeFrom(listeners_, &listener);
  if (posedListener_ == &listener) posedListener_ = nullptr;
}

}  // namespace engine
