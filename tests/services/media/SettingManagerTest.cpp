/*
 * Drives the settings panel through its buttons and checks what each click leaves behind: stored
 * choices, button colours, sound, rumble and status text. A test builds a hub, opens the panel,
 * clicks by object name and then reads the managers or the store. Stored values that should count
 * at launch have to be set before build(), since the hub starts there. Time moves only through
 * frames(), so gaps between taps and the life of messages are exact.
 */
#include <gtest/gtest.h>

#include "MediaFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace snipdrop::test {
namespace {

// The number of tables sets the number of languages: kEn alone leaves nothing to switch to, both
// together give a cycle of two.
const std::pair<std::string, std::string> kEn{"I18n/EN", R"({"SOUND": "SOUND"})"};
const std::pair<std::string, std::string> kFr{"I18n/FR", R"({"SOUND": "SONS"})"};

class SettingManagerTest : public MediaFixture {
 protected:
  void open() {
    settings->Show();
    frames(1);  // the panel starts on its first shown frame
  }
  glm::vec4 colorOf(const char* name) { return button(name)->gameObject().getComponent<engine::Image>()->color(); }
  // Reads the button's own flag, not its parents', so a button inside a hidden group can still
  // count as visible.
  bool visible(const char* name) { return button(name)->gameObject().activeSelf(); }
  // Runs the handlers directly, past input and hit testing, so it works even on a hidden button.
  void click(const char* name) { button(name)->onClick().invoke(); }
};

TEST_F(SettingManagerTest, ThePanelIsHiddenUntilShownAndTheCloseButtonHidesIt) {
  build({.files = {kEn, kFr}});
  EXPECT_FALSE(settings->gameObject().activeSelf());
  open();
  EXPECT_TRUE(settings->gameObject().activeSelf());
  click("Close");
  EXPECT_FALSE(settings->gameObject().activeSelf());
  // A second opening catches handlers or state lost when the panel was hidden.
  open();
  EXPECT_TRUE(settings->gameObject().activeSelf()) << "the handlers stay for the life of the panel";
}

TEST_F(SettingManagerTest, SwitchedOffFeaturesAndASingleLanguageHideTheirButtons) {
  // The order of the three launches matters: files stay on disk between builds, so the one with
  // French comes last.
  build({.soundEffect = false, .soundMusic = false, .vibration = false, .files = {kEn}});
  open();
  EXPECT_FALSE(visible("SoundEffect"));
  EXPECT_FALSE(visible("SoundMusic"));
  EXPECT_FALSE(visible("Vibration"));
  EXPECT_FALSE(visible("Lang"));
  EXPECT_FALSE(settings->panelBts->activeSelf()) << "nothing left to show in the group";

  build({.soundEffect = true, .soundMusic = false, .files = {kEn}});
  open();
  EXPECT_TRUE(visible("SoundEffect"));
  EXPECT_FALSE(visible("Lang")) << "one language: nothing to switch to";
  // Sound effects and vibration, on by default, are still offered, so the group has something to
  // show.
  EXPECT_TRUE(settings->panelBts->activeSelf());

  build({.files = {kEn, kFr}});
  open();
  EXPECT_TRUE(visible("Lang"));
  const auto& sprite = button("Lang")->gameObject().getComponent<engine::Image>()->sprite();
  EXPECT_EQ(sprite, nullptr) << "no image for EN in this test's resources";
}

TEST_F(SettingManagerTest, TogglesFlipTheStoredChoicesAndRedraw) {
  build();
  open();
  EXPECT_EQ(colorOf("SoundEffect"), SettingManager::COLOR_ON);
  click("SoundEffect");
  EXPECT_FALSE(data->GetSoundEffect());
  EXPECT_EQ(colorOf("SoundEffect"), SettingManager::COLOR_OFF);
  // The neighbour keeps its colour, which shows that the click changed one choice and not the
  // whole row.
  EXPECT_EQ(colorOf("SoundMusic"), SettingManager::COLOR_ON);
  click("SoundEffect");
  EXPECT_TRUE(data->GetSoundEffect());
  EXPECT_EQ(colorOf("SoundEffect"), SettingManager::COLOR_ON);
  // Read from the store itself rather than through the data manager, to show that the choice would
  // survive a restart.
  EXPECT_EQ(prefs.getInt("SOUNDEFFECT1"), 1);
}

TEST_F(SettingManagerTest, VibrationOffIsSilentAndOnGivesOneLightImpact) {
  build();
  open();
  click("Vibration");
  EXPECT_FALSE(data->GetVibration());
  // Checked before the second click, so the single rumble found below must come from switching on.
  EXPECT_TRUE(rumbles.empty());
  frames(1, 0.1);
  click("Vibration");
  EXPECT_TRUE(data->GetVibration());
  ASSERT_EQ(rumbles.size(), 1u);
  // Compared with the pattern's own first pulse, so retuning the haptics does not break the test.
  EXPECT_EQ(rumbles[0].ms, engine::hapticPattern(engine::HapticKind::LightImpact).pulses[0].ms);
}

TEST_F(SettingManagerTest, TheMusicTogglePausesAndResumesAtOnceTheEffectToggleOnlyLaterEffects) {
  build();
  sound->PlayMusic("theme");
  engine::AudioSource* music = sound->GetMusicAudioSource();
  // Started before the switch goes off, so that one effect is in flight when it does.
  sound->PlayEffect("win");
  engine::AudioSource* win = sound->GetEffectAudioSource("win");
  open();
  click("SoundMusic");
  EXPECT_TRUE(music->isPaused());
  click("SoundMusic");
  EXPECT_TRUE(music->isPlaying());

  click("SoundEffect");
  EXPECT_EQ(win->activeOneShots(), 1) << "the effect already playing goes on";
  frames(1, 0.1);
  sound->PlayEffect("win");
  // The first shot has not ended yet, so a second one that got through would make this 2.
  EXPECT_EQ(win->activeOneShots(), 1) << "no new one";
}

TEST_F(SettingManagerTest, MusicOffAtLaunchStartsWhenSwitchedOn) {
  // Stored before build(), as a player's choice from an earlier launch would be.
  prefs.setInt("SOUNDMUSIC1", 0);
  build();
  sound->PlayMusic("theme");
  // With music off no source is made at all, yet the request is kept: the click below starts the
  // theme without another PlayMusic().
  EXPECT_EQ(sound->GetMusicAudioSource(), nullptr);
  open();
  click("SoundMusic");
  ASSERT_NE(sound->GetMusicAudioSource(), nullptr);
  EXPECT_TRUE(sound->GetMusicAudioSource()->isPlaying());
}

TEST_F(SettingManagerTest, AQuickDoubleTapOnTheVersionLineAsksForTheDebugger) {
  build();
  open();
  // Moves the clock well away from the opening, so the first tap has nothing close before it.
  frames(1, 1.0);
  // Runs a frame of the given length and then clicks, so the argument is the gap since the
  // previous tap.
  auto tap = [&](double after) {
    frames(1, after);
    click("Version");
  };
  // The gap of 0.25 s makes the first request. The third tap makes the second, because a tap that
  // completed a pair also counts as the start of the next. After 0.35 s the pair is too far apart
  // and the count stays at 2.
  tap(0.0);
  tap(0.25);
  EXPECT_EQ(settings->debuggerRequests(), 1);
  tap(0.0);  // a third tap right after the second
  EXPECT_EQ(settings->debuggerRequests(), 2);
  tap(0.35);
  EXPECT_EQ(settings->debuggerRequests(), 2) << "0.35 s is no double tap";
  // No ad controller under this hub: the panel says so rather than do nothing.
  EXPECT_TRUE(log.contains("the ad debugger is not available"));
  EXPECT_EQ(statusText->text(), "The ad debugger is not available.");
  // 300 frames of 1/60 s are five seconds, by which time the message must be gone.
  frames(300);
  EXPECT_EQ(statusText->text(), "") << "the message goes after a few seconds";
}

TEST_F(SettingManagerTest, ThePrivacyButtonSaysSoWhenThePrivacyChoicesCannotOpen) {
  build();
  open();
  // Nothing in this hub can open the choices, so the click has to end in a log line and a text the
  // player sees.
  click("Privacy");
  EXPECT_TRUE(log.contains("the privacy choices are not available"));
  EXPECT_EQ(statusText->text(), "Privacy settings are not available.");
}

TEST_F(SettingManagerTest, TheVersionLineNamesTheAppTheServiceLayerAndTheSample) {
  // VersionLine() is static and works on its arguments alone, so both forms are checked before any
  // hub exists.
  EXPECT_EQ(SettingManager::VersionLine("1.4", ""), "v1.4  sdk1.32.2");
  EXPECT_EQ(SettingManager::VersionLine("1.4", "3-blue"), "v1.4  sdk1.32.2 (3-blue)");
  build();
  open();
  EXPECT_EQ(versionText->text(), "v0.1.0  sdk1.32.2") << "no A/B samples: no parentheses";
  prefs.deleteAll();  // a new player: the sample is drawn once and kept for good
  build({.abSamples = {"blue"}});
  open();
  const std::string line = versionText->text();
  // The sample is drawn at random, so either the control group or "blue" is right; the test fixes
  // the form, not the outcome.
  EXPECT_TRUE(line == "v0.1.0  sdk1.32.2 (1-control)" || line == "v0.1.0  sdk1.32.2 (1-blue)") << line;
}

TEST_F(SettingManagerTest, TheLanguageButtonCyclesAndShowsTheLanguageImage) {
  // Written ahead of build() so it is in the folder from the start. The sprite takes its name from
  // the file, here "FR".
  write("Sprites/I18n/FR.png", "not really a picture; no renderer reads it in this test");
  build({.files = {kEn, kFr}});
  open();
  click("Lang");
  EXPECT_EQ(data->GetLanguage(), "FR");
  const auto& sprite = button("Lang")->gameObject().getComponent<engine::Image>()->sprite();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->name, "FR");
  // With two languages the second click wraps around to the first.
  click("Lang");
  EXPECT_EQ(data->GetLanguage(), "EN");
  // English has no image here, so the French one must be cleared rather than left on the button.
  EXPECT_EQ(button("Lang")->gameObject().getComponent<engine::Image>()->sprite(), nullptr);
}

}  // namespace
}  // namespace snipdrop::test
