/*
 * Runs the settings panel in two stages: awake sets button visibility from the configuration and
 * fills the version line, then start decides on the language button and attaches most click
 * handlers. A toggle click changes the choice in the data manager, lets the affected manager
 * react, and ends in UpdateIHM, which repaints from the stored values. The hub and its managers
 * are looked up at each use and may be null. Messages go through SetStatus and are cleared by
 * update.
 */
#include "services/media/SettingManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AppIdentity.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ads/AdsManager.h"
#include "services/hub/ABTestingManager.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"
#include "services/media/GameFeedback.h"
#include "services/media/I18nManager.h"
#include "services/media/SoundManager.h"
#include "services/media/VibrationManager.h"

namespace {

void showIf(engine::Button* b, bool visible) {
  if (b) b->gameObject().setActive(visible);
}

// Reads the button's own active flag, not that of its parents, so the answer does not depend on
// the panel being visible.
bool shown(const engine::Ref<engine::Button>& b) { return b && b->gameObject().activeSelf(); }

engine::Image* imageOf(engine::Button* b) { return b ? b->gameObject().getComponent<engine::Image>() : nullptr; }

}  // namespace

// With appVersion "1.2" and sample "B" the line is "v1.2  sdk", then PGConfig::VERSION, then "
// (B)"; an empty sample drops the brackets.
std::string SettingManager::VersionLine(const std::string& appVersion, const std::string& sample) {
  std::string line = "v" + appVersion + "  sdk" + PGConfig::VERSION;
  if (!sample.empty()) line += " (" + sample + ")";
  return line;
}

void SettingManager::Show() { gameObject().setActive(true); }

void SettingManager::awake() {
  BaseManager::awake();
  const PGConfig& config = pgConfig();
  showIf(bSoundEffect.get(), config.SoundEffect);
  showIf(bSoundMusic.get(), config.SoundMusic);
  showIf(bVibration.get(), config.Vibration);
  // Hidden until start has found at least two languages to switch between.
  showIf(bLang.get(), false);
  PGManager* hub = pgManager();
  ABTestingManager* ab = hub ? hub->abTestingManager() : nullptr;
  if (tVersion) tVersion->setText(VersionLine(std::string(engine::AppIdentity::kVersion), ab ? ab->GetPlayerSample() : ""));
  if (bVersion) bVersion->onClick().addListener([this] { OnVersionTap(); });
  if (tStatus) tStatus->setText("");
}

void SettingManager::start() {
  PGManager* hub = pgManager();
  I18nManager* i18n = hub ? hub->i18nManager() : nullptr;
  if (i18n && i18n->LanguageCount() >= 2 && bLang) {
    showIf(bLang.get(), true);
    ShowLanguageSprite();
    bLang->onClick().addListener([this] { OnLanguage(); });
  }
  if (panelBts) {
    // Must follow the language decision above, since bLang may be the only visible button. With
    // none of the four shown, the whole group is hidden.
    panelBts->setActive(shown(bSoundEffect) || shown(bSoundMusic) || shown(bVibration) || shown(bLang));
  }
  if (bClose) bClose->onClick().addListener([this] { gameObject().setActive(false); });
  if (bDataPrivacy) {
    bDataPrivacy->onClick().addListener([this] {
      PGManager* h = pgManager();
      if (AdsManager* ads = h ? h->adsManager() : nullptr) {
        ads->DisplayGDPR();
      } else {
        engine::Log::warning("[Ludora][Settings] the privacy choices are not available: no ad controller under the hub");
        SetStatus("Privacy settings are not available.");
      }
    });
  }
  if (bSoundEffect) {
    bSoundEffect->onClick().addListener([this] {
      if (PGManager* h = pgManager(); h && h->dataManager()) h->dataManager()->ToggleSoundEffect();
      UpdateIHM();
    });
  }
  if (bSoundMusic) {
    bSoundMusic->onClick().addListener([this] {
      PGManager* h = pgManager();
      if (h && h->dataManager()) h->dataManager()->ToggleSoundMusic();
      // The order matters: CheckStartStopMusic reads the stored toggle, so the toggle has to be
      // flipped first.
      if (h && h->soundManager()) h->soundManager()->CheckStartStopMusic();
      // Music that never started (it was off at launch) starts now rather than at the next level.
      GameFeedback::Play(GameCue::Music);
      UpdateIHM();
    });
  }
  if (bVibration) {
    bVibration->onClick().addListener([this] {
      PGManager* h = pgManager();
      if (h && h->dataManager()) h->dataManager()->ToggleVibration();
      // Requested after the toggle, when the new choice is already stored.
      if (h && h->vibrationManager()) h->vibrationManager()->LightImpact(0.03f, "");
      UpdateIHM();
    });
  }
  UpdateIHM();
}

void SettingManager::update() {
  // Zero or less means no message is pending. The frame that crosses zero clears the text, and
  // later frames stop here.
  if (_statusLeft <= 0.f) return;
  // Unscaled time lets the message expire even while the game clock is slowed or stopped.
  _statusLeft -= world().time().unscaledDeltaTime;
  if (_statusLeft <= 0.f && tStatus) tStatus->setText("");
}

void SettingManager::Paint(engine::Button* button, bool on) {
  if (engine::Image* image = imageOf(button)) image->setColor(on ? COLOR_ON : COLOR_OFF);
}

// Buttons switched off in the configuration are not repainted, and without a data manager the
// present colours stay.
void SettingManager::UpdateIHM() {
  PGManager* hub = pgManager();
  const PGDataManager* data = hub ? hub->dataManager() : nullptr;
  if (!data) return;
  const PGConfig& config = pgConfig();
  if (config.SoundEffect) Paint(bSoundEffect.get(), data->GetSoundEffect());
  if (config.SoundMusic) Paint(bSoundMusic.get(), data->GetSoundMusic());
  if (config.Vibration) Paint(bVibration.get(), data->GetVibration());
}

void SettingManager::OnVersionTap() {
  const double now = world().time().time;
  // Each tap becomes the reference for the next one: taps at 10.0, 10.2 and 10.4 s make two
  // requests, while taps at 10.0 and 10.5 s make none.
  if (now - _versionLastClick < DOUBLE_TAP_SECONDS) {
    // Counted before the ad controller is looked up, so a request that cannot be served is
    // included.
    ++_debuggerRequests;
    PGManager* hub = pgManager();
    if (AdsManager* ads = hub ? hub->adsManager() : nullptr) {
      ads->ShowMediationDebugger();
    } else {
      engine::Log::warning("[Ludora][Settings] the ad debugger is not available: no ad controller under the hub");
      SetStatus("The ad debugger is not available.");
    }
  }
  _versionLastClick = now;
}

void SettingManager::OnLanguage() {
  PGManager* hub = pgManager();
  if (I18nManager* i18n = hub ? hub->i18nManager() : nullptr) i18n->NextLanguages();
  // Comes after the switch so that the button takes the image of the new language.
  ShowLanguageSprite();
}

void SettingManager::ShowLanguageSprite() {
  PGManager* hub = pgManager();
  I18nManager* i18n = hub ? hub->i18nManager() : nullptr;
  if (engine::Image* image = imageOf(bLang.get()); image && i18n) image->setSprite(i18n->GetCurrentStrite());
}

// The message doubles as its translation key. A new message replaces the one on display and
// restarts the full STATUS_SECONDS; without a status text nothing is timed.
void SettingManager::SetStatus(const std::string& key) {
  if (!tStatus) return;
  tStatus->setText(I18nManager::Translate(key));
  _statusLeft = STATUS_SECONDS;
}
