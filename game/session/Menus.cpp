#include "game/session/Menus.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/session/Game.h"
#include "game/ui/PressableButton.h"
#include "services/ads/AdsManager.h"
#include "services/hub/PGManager.h"
#include "services/media/NoInternetManager.h"
#include "services/media/SettingManager.h"

namespace {
// The screens' buttons go through the ad controller first and change the state only when the
// interstitial attempt is over (inside the call when none is shown).
void afterInterstitial(std::function<void()> action) {
  PGManager* hub = PGBehaviour::pgManager();
  if (hub && hub->adsManager()) {
    hub->adsManager()->ShowInterstitial(std::move(action), -1, false);
  } else {
    action();
  }
}
// A screen button that changes the game state once the interstitial attempt is over.
void goToOnClick(engine::Ref<engine::Button>& button, Game::States state) {
  if (!button) return;
  button->onClick().addListener([state] { afterInterstitial([state] { PGBehaviour::game()->setState(state); }); });
}
}  // namespace

void AMenu::Display() { gameObject().setActive(true); }
void AMenu::Hide() { gameObject().setActive(false); }

void MenuHome::start() {
  goToOnClick(bPlay, Game::States::Playing);
  if (bSetting) {
    bSetting->onClick().addListener([] {
      if (pgManager() && pgManager()->settingManager()) pgManager()->settingManager()->Show();
    });
  }
}

void MenuHome::lateUpdate() {
  PGManager* hub = pgManager();
  if (!hub) return;
  if (hub->adsManager() && hub->adsManager()->IsInterstitialOrRewardedVisible()) return;
  if (hub->noInternetManager()) hub->noInternetManager()->CheckInternet();
}

void MenuGame::onEnable() {
  if (cutButton) cutButton->ShowButton(false);
}

void MenuGame::start() {
  goToOnClick(bBack, Game::States::Home);
}

void MenuLose::start() {
  goToOnClick(bRetry, Game::States::Home);
}

void MenuWin::start() {
  goToOnClick(bNext, Game::States::Home);
}

void BSkip::awake() {
  AMenu::awake();
  _bSkip = engine::Ref<engine::Button>(gameObject().getComponent<engine::Button>());
}

void BSkip::start() {
  if (!_bSkip) return;
  _bSkip->onClick().addListener([] {
    PGManager* hub = pgManager();
    if (!hub || !hub->adsManager()) return;
    hub->adsManager()->ShowRewarded([](bool rewarded) {
      if (rewarded && game()) game()->Win();
    });
  });
}
