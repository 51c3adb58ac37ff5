/*
 * Drives the sound manager through a shared media fixture and checks what reaches its pooled audio
 * sources: which plays are dropped, how sources loop, pause, follow objects and fall silent, and
 * when music may run. Each test calls build() before it uses the manager, and frames() then moves
 * the clock on between plays. Most checks read the state of a source found by effect name plus
 * key; the last test renders samples and compares their energy instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MediaFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "services/media/GameFeedback.h"
#include "services/media/SoundResourcesManager.h"

namespace snipdrop::test {
namespace {

using SoundManagerTest = MediaFixture;

TEST_F(SoundManagerTest, ClipsOfBothFoldersAreLoadedOnceByName) {
  build();
  const SoundResourcesManager* rc = sound->resources();
  ASSERT_NE(rc, nullptr);
  // count() on a map with unique names gives 0 or 1, so this proves only that the clip is there.
  // That it is not loaded again is shown by the clip's address staying the same across a play,
  // below.
  for (const char* name : {"cut", "snap", "switch", "door", "death", "win", "lose", "click"}) {
    EXPECT_EQ(rc->effects.count(name), 1u) << name;
  }
  EXPECT_EQ(rc->musics.count("theme"), 1u);
  EXPECT_EQ(sound->gameObject().child(0)->name(), "SoundResourcesManager");
  const auto* first = rc->effects.at("cut").get();
  sound->PlayEffect("cut");
  EXPECT_EQ(rc->effects.at("cut").get(), first) << "playing does not load again";
}

TEST_F(SoundManagerTest, TheRetriggerGuardIsPerNameAndKeyOnTheGameClock) {
  build();
  sound->PlayEffect("cut");
  sound->PlayEffect("cut");  // same frame, inside the 0.03 s guard
  engine::AudioSource* plain = sound->GetEffectAudioSource("cut");
  ASSERT_NE(plain, nullptr);
  // The second call in the same frame must add nothing: a count of 2 here would mean the guard let
  // it through.
  EXPECT_EQ(plain->activeOneShots(), 1);
  EXPECT_EQ(plain->gameObject().name(), "AudioSourceEffects-cut");

  // The key is appended to the name to form the pool key, so "cut" with key "a" is found as
  // "cuta". Both calls get through although "cut" itself has only just played, because each key
  // has its own guard.
  sound->PlayEffect("cut", 1.f, "a");
  sound->PlayEffect("cut", 1.f, "b");
  engine::AudioSource* a = sound->GetEffectAudioSource("cuta");
  engine::AudioSource* b = sound->GetEffectAudioSource("cutb");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b) << "two keys, two sources";
  EXPECT_EQ(a->activeOneShots() + b->activeOneShots(), 2);

  frames(1, 0.02);  // 0.02 s later: still guarded
  sound->PlayEffect("cut");
  EXPECT_EQ(plain->activeOneShots(), 1);
  // The two steps make 0.04 s since the first play, more than 0.03 s. This also shows that the
  // refused play at 0.02 s did not restart the guard: counted from there only 0.02 s would have
  // gone by and the count would stay at 1.
  frames(1, 0.02);  // past the guard: the one-shots overlap on the pooled source
  sound->PlayEffect("cut");
  EXPECT_EQ(plain->activeOneShots(), 2);

  // A delta of 0 lets the very next call of the same frame start again.
  sound->PlayEffect("click", 1.f, "", 0.f);
  sound->PlayEffect("click", 1.f, "", 0.f);
  EXPECT_EQ(sound->GetEffectAudioSource("click")->activeOneShots(), 2);
}

TEST_F(SoundManagerTest, AGuardedPlayDoesNotChangeTheSourceAndTimeScaleZeroHoldsTheGuard) {
  build();
  // The arguments are volume 0.4, pitch 1, an empty key and a guard of 0.5 s. The shorter overload
  // used above has no pitch, so its key comes third.
  sound->PlayEffect("win", 0.4f, 1.f, "", 0.5f);
  engine::AudioSource* s = sound->GetEffectAudioSource("win");
  // No game time has passed, so this call is refused, and neither its volume 0.9 nor its pitch 1.5
  // may reach the source, which would alter a sound already playing.
  sound->PlayEffect("win", 0.9f, 1.5f, "", 0.5f);
  EXPECT_FLOAT_EQ(s->volume(), 0.4f);
  EXPECT_FLOAT_EQ(s->pitch(), 1.f);
  world->time().timeScale = 0.f;  // an ad on screen: the game clock stands still
  // At a time scale of 0 these frames add nothing to the game clock, so the 0.5 s guard cannot run
  // out, however many are run.
  frames(60);
  sound->PlayEffect("win", 0.9f, 1.f, "", 0.5f);
  EXPECT_FLOAT_EQ(s->volume(), 0.4f) << "the guard runs on the game clock";
}

TEST_F(SoundManagerTest, LookupsUseThePoolKeyAndLogWhatIsMissing) {
  build();
  sound->PlayEffect("door", 1.f, "x");
  // The log is emptied before each step so that a message found afterwards can only come from the
  // call under test.
  log.clear();
  EXPECT_EQ(sound->GetEffectAudioSource("door"), nullptr);
  EXPECT_TRUE(log.contains("[SOUNDMANAGER] EFFECT NOT FOUND door"));
  EXPECT_NE(sound->GetEffectAudioSource("doorx"), nullptr);
  sound->StopEffect("doorx");
  EXPECT_FALSE(sound->GetEffectAudioSource("doorx")->isPlaying());

  log.clear();
  sound->PauseEffect("never-played");
  EXPECT_TRUE(log.lines().empty()) << "a name never played does nothing";
  // Unlike the name above, "doorx" has a source in the pool, but it was not started as a loop.
  // Only this case is logged; an unknown name is passed over without a word.
  sound->PauseEffect("doorx");
  EXPECT_TRUE(log.contains("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING doorx"));

  log.clear();
  sound->PlayEffect("no-such-clip");
  EXPECT_TRUE(log.contains("[SOUNDMANAGER] EFFECT NOT FOUND no-such-clip"));
  // The same missing name is tried with sound on and then off. The empty log in the second case
  // shows that the switch is tested before the name is looked up.
  data->SetSoundEffect(false);
  log.clear();
  sound->PlayEffect("no-such-clip");
  EXPECT_TRUE(log.lines().empty()) << "switched-off sound is silent, names unchecked";
}

TEST_F(SoundManagerTest, LoopingEffectsPauseResumeAndStop) {
  build();
  sound->PlayEffect("snap", 1.f, 1.f, true, "loop");
  engine::AudioSource* s = sound->GetEffectAudioSource("snaploop");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->loop());
  EXPECT_TRUE(s->isPlaying());
  sound->PauseEffect("snaploop");
  EXPECT_TRUE(s->isPaused());
  sound->UnPauseEffect("snaploop");
  EXPECT_TRUE(s->isPlaying());
  frames(60);
  EXPECT_TRUE(s->isPlaying()) << "a loop outlives its clip";
}

TEST_F(SoundManagerTest, ALiteralKeyIsAKeyNotTheLoopFlag) {
  build();
  // C++ prefers turning a string literal into a bool over building a std::string from it, so a
  // literal in fourth place could end up in the loop parameter of the overload used in the test
  // above. Finding "cutk" with loop off proves it was taken as a key.
  sound->PlayEffect("cut", 1.f, 1.2f, "k");
  engine::AudioSource* s = sound->GetEffectAudioSource("cutk");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->loop());
  EXPECT_FLOAT_EQ(s->pitch(), 1.2f);
}

TEST_F(SoundManagerTest, SpatialEffectsFollowTheirObjectAndComeBackAfterItIsDestroyed) {
  build();
  engine::GameObject& saw = world->createObject("Saw");
  saw.transform().setPosition({3.f, -2.f, 0.f});
  sound->PlayEffect("snap", 1.f, 1.f, &saw, 40.f);
  engine::AudioSource* s = sound->GetEffectAudioSource("snap");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->followed(), &saw);
  EXPECT_EQ(s->gameObject().parent(), &sound->gameObject()) << "the source stays with the manager";
  EXPECT_EQ(s->heardFrom(), glm::vec3(3.f, -2.f, 0.f));
  EXPECT_FLOAT_EQ(s->spatialBlend(), 1.f);
  EXPECT_FLOAT_EQ(s->maxDistance(), 40.f);
  EXPECT_EQ(s->rolloff(), engine::AudioRolloff::Custom);
  // No frame runs between the move and the check, so the new position has to show without waiting
  // for an audio update.
  saw.transform().setPosition({-1.f, 4.f, 0.f});
  EXPECT_EQ(s->heardFrom(), glm::vec3(-1.f, 4.f, 0.f)) << "it moves with the saw";

  sound->PlayEffect("snap");  // later plays stay where it was attached
  EXPECT_EQ(sound->GetEffectAudioSource("snap")->followed(), &saw);
  EXPECT_TRUE(s->isPlaying());

  world->destroy(saw);  // the level's map goes, and the sound with it
  frames(2, 0.05);  // the frame it goes and the next
  EXPECT_EQ(sound->GetEffectAudioSource("snap"), nullptr);
  // Reading s is still valid here: the source hangs under the manager's object, not under the saw,
  // so destroying the saw does not take it away.
  EXPECT_FALSE(s->isPlaying()) << "it stopped with its object";
  sound->PlayEffect("snap");
  engine::AudioSource* again = sound->GetEffectAudioSource("snap");
  ASSERT_EQ(again, s) << "the same source, played again rather than made anew";
  // Nothing of the earlier attachment may survive in the reused source: the followed object is
  // gone, the blend is back from 1 to 0 and the maximum distance from 40 to 500.
  EXPECT_EQ(again->followed(), nullptr);
  EXPECT_FLOAT_EQ(again->spatialBlend(), 0.f) << "as a new source: 2D";
  EXPECT_FLOAT_EQ(again->maxDistance(), 500.f);
  EXPECT_EQ(again->activeOneShots(), 1);
}

TEST_F(SoundManagerTest, AnEffectOnAnInactiveObjectIsNotHeard) {
  build();
  engine::GameObject& map = world->createObject("Map");
  engine::GameObject& door = world->createObject("Door", &map);
  sound->PlayEffect("snap", 1.f, 1.f, &door, 40.f);
  engine::AudioSource* s = sound->GetEffectAudioSource("snap");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isPlaying());
  // Only the parent is switched off. The door counts as inactive through it, so the check has to
  // cover the whole chain of parents.
  map.setActive(false);  // as if the source were the door's child: it stops
  // The 0.1 s step also outlasts the retrigger guard, so the refusal of the next play is due to
  // the inactive object and not to the guard.
  frames(1, 0.1);
  EXPECT_FALSE(s->isPlaying());
  sound->PlayEffect("snap", 1.f, 1.f, &door, 40.f);
  EXPECT_EQ(s->activeOneShots(), 0) << "nothing plays from an inactive object";
  map.setActive(true);
  frames(1, 0.1);
  sound->PlayEffect("snap", 1.f, 1.f, &door, 40.f);
  EXPECT_EQ(s->activeOneShots(), 1);
}

TEST_F(SoundManagerTest, MusicObeysBothGatesAndTheAdsPauseIt) {
  build({.soundMusic = false});
  sound->PlayMusic("theme");
  EXPECT_EQ(sound->GetMusicAudioSource(), nullptr) << "switched off in the configuration";

  // Building again starts over with music allowed by the configuration, which leaves the player's
  // own setting as the only gate that can refuse.
  build();
  data->SetSoundMusic(false);
  sound->PlayMusic("theme");
  EXPECT_EQ(sound->GetMusicAudioSource(), nullptr);
  sound->CheckStartStopMusic();
  EXPECT_EQ(sound->GetMusicAudioSource(), nullptr) << "nothing to start";

  data->SetSoundMusic(true);
  sound->PlayMusic("theme");
  engine::AudioSource* music = sound->GetMusicAudioSource();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->gameObject().name(), "AudioSourceMusics");
  EXPECT_TRUE(music->loop());
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->volume(), 0.5f);

  sound->PauseMusic();  // an interstitial opens
  EXPECT_TRUE(music->isPaused());
  sound->UnPauseMusic();
  EXPECT_TRUE(music->isPlaying());

  sound->PauseMusic();
  // The order matters: the setting changes while the music is paused, so the resume has to read it
  // afresh instead of relying on its value at the time of the pause.
  data->SetSoundMusic(false);  // switched off while the ad showed
  sound->UnPauseMusic();
  EXPECT_TRUE(music->isPaused()) << "resumes only while music is allowed";

  log.clear();
  sound->StopMusic();
  // Stopping takes the clip off the source but keeps the source, so the pointer fetched earlier
  // can still be read.
  EXPECT_EQ(music->clip(), nullptr);
  data->SetSoundMusic(true);
  sound->PlayMusic("no-such-music");
  EXPECT_TRUE(log.contains("[SOUNDMANAGER] MUSIC NOT FOUND no-such-music"));
}

TEST_F(SoundManagerTest, GameCuesPlayTheirEffectsAndStartTheMusicOnce) {
  build();
  const GameCue cues[] = {GameCue::Cut, GameCue::RopeSnap, GameCue::Switch, GameCue::Door,
                          GameCue::Death, GameCue::Win, GameCue::Lose, GameCue::Button};
  // All cues are played without a frame in between. Each effect has its own guard, so none of them
  // holds back the next.
  for (GameCue cue : cues) {
    GameFeedback::Play(cue);
    engine::AudioSource* s = sound->GetEffectAudioSource(GameFeedback::EffectName(cue));
    ASSERT_NE(s, nullptr) << GameFeedback::EffectName(cue);
    EXPECT_EQ(s->activeOneShots(), 1) << GameFeedback::EffectName(cue);
  }
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);

  GameFeedback::Play(GameCue::Music);
  engine::AudioSource* music = sound->GetMusicAudioSource();
  ASSERT_NE(music, nullptr);
  frames(30);
  const double at = music->time();
  // The position must be well clear of zero, otherwise a restart from the beginning could slip
  // past the comparison below.
  EXPECT_GT(at, 0.3);
  GameFeedback::Play(GameCue::Music);  // the next Home entry
  EXPECT_NEAR(music->time(), at, 1e-9) << "playing music goes on, not from the start";
  sound->PauseMusic();
  GameFeedback::Play(GameCue::Music);
  EXPECT_TRUE(music->isPaused()) << "paused music stays paused";
}

// Energy of what the mixer puts out over `seconds`.
double energy(engine::World& world, double seconds) {
  // The buffer holds two floats per sample frame: at 48000 Hz, 0.1 s would be 4800 frames and 9600
  // values. The sum is divided by that size, so the result is a mean and stretches of different
  // length can be compared; seconds must cover at least one sample frame.
  engine::AudioSystem* audio = world.system<engine::AudioSystem>();
  std::vector<float> out(2 * static_cast<size_t>(seconds * audio->device().sampleRate()));
  // A loopback device mixes only when asked, so each call also moves playback on by the time
  // rendered. That is why a call whose result is dropped can be used to let a sound run out.
  EXPECT_TRUE(audio->device().renderLoopback(out));
  double sum = 0.0;
  for (float v : out) sum += static_cast<double>(v) * v;
  return sum / static_cast<double>(out.size());
}

TEST_F(SoundManagerTest, AMutedEffectMakesNoSoundThroughTheRealMixer) {
  if (!engine::AudioDevice::loopbackSupported()) GTEST_SKIP() << "ALC_SOFT_loopback is unavailable";
  build({.audio = engine::AudioMode::Loopback});
  ASSERT_EQ(world->system<engine::AudioSystem>()->device().mode(), engine::AudioMode::Loopback);
  EXPECT_LT(energy(*world, 0.1), 1e-10) << "silence before anything plays";

  sound->PlayEffect("door");
  frames(1);
  const double heard = energy(*world, 0.3);
  EXPECT_GT(heard, 1e-4);

  energy(*world, 1.0);  // let it end
  data->ToggleSoundEffect();
  // The delta of 0 rules out the guard as the cause of the silence, leaving only the toggle.
  sound->PlayEffect("door", 1.f, "", 0.f);
  frames(1);
  // The limits are relative to the first reading, so they hold whatever the loudness of the clip:
  // with 0.01 heard, muted must stay below 0.00000001 and switched on again must exceed 0.005.
  EXPECT_LT(energy(*world, 0.3), heard * 1e-6) << "the effect toggle is off";

  data->ToggleSoundEffect();
  sound->PlayEffect("door", 1.f, "", 0.f);
  frames(1);
  EXPECT_GT(energy(*world, 0.3), heard * 0.5) << "and on again";
}

}  // namespace
}  // namespace snipdrop::test
