/*
 * Plays effects through a pool of sources and music through one separate looping source. The
 * PlayEffect overloads pack their arguments into a SoundEffectSetup and meet in _PlayEffect, which
 * checks permission, finds the clip, applies the re-trigger guard and then configures and starts
 * the pooled source. The pool is keyed by effect name plus caller key, and the pause, stop and
 * lookup methods expect that joined key. Clips come from the catalogue created in awake, so
 * nothing can be played before it.
 */
#include "services/media/SoundManager.h"

#include <array>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"
#include "services/media/SoundResourcesManager.h"

namespace {

constexpr const char* EFFECT_NOT_FOUND = "[SOUNDMANAGER] EFFECT NOT FOUND ";

// Fetched at each use, so a missing hub or store is simply null; CanEffect and CanMusic then
// refuse to play.
PGDataManager* store() {
  PGManager* hub = BaseManager::pgManager();
  return hub ? hub->dataManager() : nullptr;
}

/// The element's source, unless it went with the object it followed (then it counts as gone
/// until it is played again).
engine::AudioSource* liveSource(const SoundElement& element) {
  engine::AudioSource* s = element.audioSource.get();
  return s && !s->lostFollowed() ? s : nullptr;
}

engine::AudioSource& newSource(engine::GameObject& parent, const std::string& name) {
  engine::AudioSource& s = PgGameObjectExtensions::AddGameObject<engine::AudioSource>(parent, name);
  // Keeps a new source silent until it is played explicitly, which matters for sources made ahead
  // of time by PrepareEffects.
  s.setPlayOnAwake(false);
  return s;
}

}  // namespace

void SoundManager::awake() {
  BaseManager::awake();
  _rc = engine::Ref<SoundResourcesManager>(&AddGameObject<SoundResourcesManager>("SoundResourcesManager"));
}

bool SoundManager::CanEffect() const {
  const PGDataManager* data = store();
  return pgConfig().SoundEffect && data && data->GetSoundEffect();
}

bool SoundManager::CanMusic() const {
  const PGDataManager* data = store();
  return pgConfig().SoundMusic && data && data->GetSoundMusic();
}

// Fields not passed keep the defaults of SoundEffectSetup: here pitch 1, no loop and no followed
// object.
void SoundManager::PlayEffect(const std::string& song, float volume, const std::string& key, float delta) {
  SoundEffectSetup setup;
  setup.volume = volume;
  setup.key = key;
  setup.delta = delta;
  _PlayEffect(song, setup);
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch, const std::string& key,
                              float delta) {
  SoundEffectSetup setup;
  setup.volume = volume;
  setup.pitch = pitch;
  setup.key = key;
  setup.delta = delta;
  _PlayEffect(song, setup);
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch, bool loop, const std::string& key,
                              float delta) {
  SoundEffectSetup setup;
  setup.volume = volume;
  setup.pitch = pitch;
  setup.loop = loop;
  setup.key = key;
  setup.delta = delta;
  _PlayEffect(song, setup);
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch, engine::GameObject* spacialParent,
                              float spacialMaxDistance, bool loop, const std::string& key, float delta) {
  SoundEffectSetup setup;
  setup.volume = volume;
  setup.pitch = pitch;
  setup.spacialParent = spacialParent;
  setup.spacialMaxDistance = spacialMaxDistance;
  setup.loop = loop;
  setup.key = key;
  setup.delta = delta;
  _PlayEffect(song, setup);
}

// Returns the pool entry with a usable source, creating either as needed. The reference stays
// valid while the pool grows, because std::map does not move its nodes. The object's name uses the
// effect name alone, without the caller's key.
SoundElement& SoundManager::Element(const std::string& poolKey, const std::string& song) {
  auto it = _effects.find(poolKey);
  if (it == _effects.end()) it = _effects.emplace(poolKey, SoundElement{}).first;
  if (!it->second.audioSource) {
    it->second.audioSource = engine::Ref<engine::AudioSource>(&newSource(gameObject(), "AudioSourceEffects-" + song));
  } else if (it->second.audioSource->lostFollowed()) {
    // Its 3D object went (with its level): it starts again as a new source would.
    it->second.audioSource->resetSettings();
  }
  return it->second;
}

void SoundManager::PrepareEffects() {
  if (!_rc) return;
  for (const auto& [song, clip] : _rc->effects) {
    // Uses the bare name as pool key, so it covers plays without a key. A play of "hit" with key
    // "a" uses "hita" and makes its own source the first time.
    if (clip) Element(song, song);
  }
}

void SoundManager::_PlayEffect(const std::string& song, const SoundEffectSetup& setup) {
  if (!CanEffect()) return;
  // Points at the catalogue's own shared pointer to avoid a copy; null means the name is unknown
  // or its clip is empty.
  const std::shared_ptr<engine::AudioClip>* clip = nullptr;
  if (_rc) {
    auto found = _rc->effects.find(song);
    if (found != _rc->effects.end() && found->second) clip = &found->second;
  }
  if (!clip) {
    engine::Log::error(EFFECT_NOT_FOUND + song);
    return;
  }
  // assign and append reuse the string's storage once it has grown large enough.
  _poolKey.assign(song).append(setup.key);
  const double now = world().time().time;
  auto existing = _effects.find(_poolKey);
  // With delta 0.03, a play accepted at 5.00 s blocks the same pool key until about 5.03: a
  // request at 5.02 is dropped, one at 5.04 plays. A source that lost its followed object is not
  // held back.
  if (existing != _effects.end() && liveSource(existing->second) && now < existing->second.time) return;

  SoundElement& element = Element(_poolKey, song);
  // The interval is set by the play just accepted, not by the request that arrives next.
  element.time = now + setup.delta;
  engine::AudioSource& source = *element.audioSource;
  // The source is shared by successive plays under this key, so volume and pitch are set again
  // each time.
  source.setVolume(setup.volume);
  source.setPitch(setup.pitch);
  if (setup.spacialParent) {
    // Heard from the object and stopped with it, as a child of it would be; the source itself
    // stays here, so the level going does not take it along.
    if (source.followed() != setup.spacialParent) source.setFollowed(setup.spacialParent);
    source.setMaxDistance(setup.spacialMaxDistance);
    source.setSpatialBlend(1.f);
    // Distances are fractions of the maximum: with the default of 10, the effect is at full
    // loudness up to 4 and falls to silence at 10.
    static constexpr std::array<engine::RolloffKey, 3> kCurve = {
        {{0.f, 1.f}, {kRolloffFullUntil, 1.f}, {1.f, 0.f}}};
    source.setCustomRolloff(kCurve);
    source.setRolloff(engine::AudioRolloff::Custom);
  }
  if (setup.loop) {
    source.setClip(*clip);
    source.setLoop(true);
    source.play();
  } else {
    source.playOneShot(*clip);
  }
}

// An unknown pool key returns quietly, since that effect has not been played or prepared; an error
// is logged when the entry exists but its source is gone or not looping.
void SoundManager::PauseEffect(const std::string& song) {
  auto it = _effects.find(song);
  if (it == _effects.end()) return;
  engine::AudioSource* s = liveSource(it->second);
  if (s && s->loop()) {
    s->pause();
  } else {
    engine::Log::error("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING " + song);
  }
}

void SoundManager::UnPauseEffect(const std::string& song) {
  auto it = _effects.find(song);
  if (it == _effects.end()) return;
  engine::AudioSource* s = liveSource(it->second);
  if (s && s->loop()) {
    s->unPause();
  } else {
    engine::Log::error("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING " + song);
  }
}

void SoundManager::StopEffect(const std::string& song) {
  auto it = _effects.find(song);
  if (it == _effects.end()) {
    engine::Log::error(EFFECT_NOT_FOUND + song);
    return;
  }
  // A source that lost its followed object counts as gone, so there is nothing to stop and no
  // error.
  if (engine::AudioSource* s = liveSource(it->second)) s->stop();
}

// Null has two causes: an unknown pool key, which is logged, and a source whose followed object
// went, which is not. Callers must test the result.
engine::AudioSource* SoundManager::GetEffectAudioSource(const std::string& song) {
  auto it = _effects.find(song);
  if (it == _effects.end()) {
    engine::Log::error(EFFECT_NOT_FOUND + song);
    return nullptr;
  }
  return liveSource(it->second);
}

void SoundManager::PlayMusic(const std::string& song, float volume) {
  if (!CanMusic()) return;
  // Made on first use and then kept. Looping is set once here, so later tracks only change the
  // clip and volume.
  if (!_audioSourceMusics) {
    engine::AudioSource& s = newSource(gameObject(), "AudioSourceMusics");
    s.setLoop(true);
    _audioSourceMusics = engine::Ref<engine::AudioSource>(&s);
  }
  std::shared_ptr<engine::AudioClip> clip;
  if (_rc) {
    auto it = _rc->musics.find(song);
    if (it != _rc->musics.end()) clip = it->second;
  }
  if (!clip) {
    engine::Log::error("[SOUNDMANAGER] MUSIC NOT FOUND " + song);
    // Leaves before the source is touched, so an unknown name does not interrupt the music already
    // playing.
    return;
  }
  _audioSourceMusics->setClip(std::move(clip));
  _audioSourceMusics->setVolume(volume);
  _audioSourceMusics->play();
}

void SoundManager::PauseMusic() {
  // Set even when no music source exists yet, so IsMusicPaused reports the request itself, not the
  // state of a source.
  _musicPaused = true;
  if (_audioSourceMusics) _audioSourceMusics->pause();
}

void SoundManager::UnPauseMusic() {
  if (!CanMusic()) return;  // music the player switched off stays off
  _musicPaused = false;
  if (_audioSourceMusics) _audioSourceMusics->unPause();
}

void SoundManager::StopMusic() {
  // Only the clip goes; the source object stays and is reused by the next PlayMusic.
  if (_audioSourceMusics) _audioSourceMusics->setClip(nullptr);
}

void SoundManager::CheckStartStopMusic() {
  // Music that was never played has no source to resume, which is why SettingManager also asks for
  // the music cue after calling this.
  if (!_audioSourceMusics) return;
  const PGDataManager* data = store();
  // A missing store is treated like a toggle that is off: the music pauses.
  if (data && data->GetSoundMusic()) {
    _audioSourceMusics->unPause();
  } else {
    _audioSourceMusics->pause();
  }
}

engine::AudioSource* SoundManager::GetMusicAudioSource() const { return _audioSourceMusics.get(); }
