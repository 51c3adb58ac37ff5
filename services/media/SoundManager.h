#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "services/hub/BaseManager.h"
#include "utils/PgGameObjectExtensions.h"

namespace engine {
class AudioSource;
class GameObject;
}
class SoundResourcesManager;

/// One play request of an effect.
struct SoundEffectSetup {
  /// Seconds during which the same effect and key cannot start again.
  float delta = 0.03f;
  /// Appended to the effect name to form the pool key.
  std::string key;
  float volume = 1.f;
  float pitch = 1.f;
  bool loop = false;
  /// When set, the source is heard from this object, in 3D, and stops with it.
  engine::GameObject* spacialParent = nullptr;
  float spacialMaxDistance = 10.f;
};

/// One pooled effect source.
struct SoundElement {
  engine::Ref<engine::AudioSource> audioSource;
  /// Game-clock second before which new plays are ignored.
  double time = 0.0;
};

/// Plays the effects under "Sounds/Effects" by name and one music of "Sounds/Musics" at a time.
/// Each effect name (with the caller's key) keeps one pooled source, so repeating an effect
/// allocates nothing after its first play, and a re-trigger guard keeps it from restarting within
/// a short interval. Every play is gated by the configuration's switch and the player's stored
/// toggle. Without an audio device everything works and nothing is heard.
class SoundManager : public BaseManager {
 public:
  void PlayEffect(const std::string& song, float volume = 1.f, const std::string& key = "", float delta = 0.03f);
  void PlayEffect(const std::string& song, float volume, float pitch, const std::string& key = "",
                  float delta = 0.03f);
  /// A literal key must not turn into the `loop` flag of the next overload.
  void PlayEffect(const std::string& song, float volume, float pitch, const char* key, float delta = 0.03f) {
    PlayEffect(song, volume, pitch, std::string(key), delta);
  }
  void PlayEffect(const std::string& song, float volume, float pitch, bool loop, const std::string& key = "",
                  float delta = 0.03f);
  void PlayEffect(const std::string& song, float volume, float pitch, engine::GameObject* spacialParent,
                  float spacialMaxDistance, bool loop = false, const std::string& key = "", float delta = 0.03f);

  /// Makes the pooled source of every effect clip ahead of its first play (called while a level
  /// loads), so that a first play makes no object.
  void PrepareEffects();
  /// Pauses (resumes) the looping pooled source under pool key `song`.
  void PauseEffect(const std::string& song);
  void UnPauseEffect(const std::string& song);
  void StopEffect(const std::string& song);
  /// The pooled source under pool key `song` (name and key joined), or null.
  engine::AudioSource* GetEffectAudioSource(const std::string& song);

  /// The configuration allows music and the player's music toggle is on.
  bool CanMusic() const;
  void PlayMusic(const std::string& song, float volume = 0.5f);
  /// Full-screen ads pause the music and resume it afterwards (only while music is allowed).
  void PauseMusic();
  void UnPauseMusic();
  /// The music is held paused (by an ad) and has not been resumed since.
  bool IsMusicPaused() const { return _musicPaused; }
  /// Removes the music's clip: silence until the next PlayMusic.
  void StopMusic();
  /// Applies the stored music toggle to the music already there (resumes or pauses it).
  void CheckStartStopMusic();
  /// The music source, null before the first music played.
  engine::AudioSource* GetMusicAudioSource() const;

  /// A new child object named `n` (the type's name when empty) carrying a new T.
  template <class T>
  T& AddGameObject(const std::string& n = "") {
    return PgGameObjectExtensions::AddGameObject<T>(gameObject(), n);
  }

  /// The clip catalogue.
  SoundResourcesManager* resources() const { return _rc.get(); }

  /// Custom roll-off of 3D effects: full loudness to 40% of the maximum distance, then down to
  /// silence at it, so sounds across the level are heard alike and far ones fade.
  static constexpr float kRolloffFullUntil = 0.4f;

 protected:
  void awake() override;

 private:
  void _PlayEffect(const std::string& song, const SoundEffectSetup& setup);
  bool CanEffect() const;
  SoundElement& Element(const std::string& poolKey, const std::string& song);

  engine::Ref<engine::AudioSource> _audioSourceMusics;
  bool _musicPaused = false;
  std::map<std::string, SoundElement> _effects;
  engine::Ref<SoundResourcesManager> _rc;
  /// Reused for pool keys, so a steady play builds no new string.
  std::string _poolKey;
};
